// CDialog: building the window, modal run and end, the message table and data exchange.
#include "dialogkit/dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "dialogkit/app.h"
#include "dialogkit/busy_cursor.h"
#include "dialogkit/ddx.h"
#include "dialogkit/internal/ddx_failure.h"
#include "dialogkit/internal/dialog_window.h"

namespace dk {

namespace {

ModalHook& Hook() {
  static ModalHook hook;
  return hook;
}

}  // namespace

ModalHook SetModalHook(ModalHook hook) {
  ModalHook previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

CDialog::CDialog(const DialogTemplate& tmpl, CDialog* parent) : tmpl_(tmpl), parent_(parent) {}

CDialog::~CDialog() {
  if (window_) window_->Closing();
  window_.reset();
}

QWidget* CDialog::OwnerWidget() const {
  if (parent_) return parent_->window();
  // Without a parent the application's main window owns the dialog, as the framework does.
  CWinApp* app = CWinApp::GetApp();
  if (app && app->m_pMainWnd && app->m_pMainWnd != this) return app->m_pMainWnd->window();
  return nullptr;
}

void CDialog::BuildWindow(bool modal) {
  if (window_) {
    window_->Closing();
    window_.reset();
  }
  firstPaintDone_ = false;
  window_ = std::make_unique<DialogWindow>(*this, OwnerWidget());
  window_->modal = modal;
  bool focusFirst = OnInitDialog();
  if (window_) window_->EndBuilding();
  if (!window_ || window_->ended) return;
  DialogWindow& dw = *window_;
  if (focusFirst) {
    for (const Control& c : dw.controls()) {
      if ((c.tmpl->style & kTabStop) && c.widget->focusPolicy() != Qt::NoFocus &&
          c.widget->isEnabled() && c.widget->isVisibleTo(dw.client())) {
        dw.Focus(c, true);
        break;
      }
    }
  } else if (!dw.widget()->focusWidget()) {
    // No control gets the focus: the window itself holds it, so keys still reach the dialog.
    dw.client()->setFocus(Qt::OtherFocusReason);
  }
}

void CDialog::Create() {
  BuildWindow(false);
  if (window_ && !window_->ended) {
    window_->widget()->show();
    RunAfterFirstPaint();
  }
}

int CDialog::DoModal() {
  BusyCursorPause waitsForUser;
  BuildWindow(true);
  if (!window_->ended) {
    QWidget* w = window_->widget();
    w->setWindowModality(OwnerWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    WaitForFirstPaint();
    w->show();
    w->activateWindow();
    if (ModalHook hook = Hook()) hook(*this);
  }
  if (window_ && !window_->ended) {
    QEventLoop loop;
    window_->loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (window_) window_->loop = nullptr;
  }
  if (!window_) return -1;
  int result = window_->result;
  window_->Closing();
  window_->widget()->hide();
  window_.reset();
  afterFirstPaint_.clear();  // the window went before it was painted
  return result;
}

void CDialog::EndDialog(int result) {
  if (!window_) return;
  window_->result = result;
  window_->ended = true;
  if (window_->loop) {
    window_->loop->exit(result);
  } else if (!window_->modal) {
    window_->widget()->hide();
  }
}

bool CDialog::IsRunning() const {
  return window_ && !window_->ended;
}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
  if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel() {
  EndDialog(IDCANCEL);
}

bool CDialog::PreTranslateMessage(const KeyMessage&) {
  return false;
}

void CDialog::OnSysCommand(unsigned) {}

void CDialog::OnTimer(unsigned) {}

bool CDialog::UpdateData(bool saveAndValidate) {
  if (!window_) {
    std::fprintf(stderr, "UpdateData on a dialog whose window does not exist\n");
    std::abort();
  }
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const DdxFailure&) {
    return false;
  }
  return true;
}

void CDialog::Bind(int id, Event event, std::function<void()> handler) {
  handlers_.emplace(std::make_pair(id, event), std::move(handler));
}

void CDialog::Dispatch(int id, Event event) {
  auto collect = [this, id](Event e) {
    std::vector<std::function<void()>> found;
    auto [first, last] = handlers_.equal_range({id, e});
    for (auto it = first; it != last; ++it) found.push_back(it->second);
    return found;
  };
  auto handlers = collect(event);
  // A button click and a menu command are the same command message: either binding answers both.
  const bool command = event == Event::Clicked || event == Event::Command;
  if (handlers.empty() && command)
    handlers = collect(event == Event::Clicked ? Event::Command : Event::Clicked);
  if (handlers.empty() && command) {
    if (id == IDOK) OnOK();
    if (id == IDCANCEL) OnCancel();
    return;
  }
  // Commands are what may wait (a connect, an address change, a print); typing and focus changes
  // never do, and a cursor flickering at every key would only distract.
  std::optional<BusyCursor> busy;
  if (command) busy.emplace();  // until the handler returns or asks the user something
  for (auto& h : handlers) h();
}

int CDialog::MessageBox(const std::string& text, const std::string& title, Icon icon) {
  return ShowMessage(window(), text, title, icon);
}

QDialog* CDialog::window() const {
  return window_ ? window_->widget() : nullptr;
}

Control& CDialog::Item(int id) const {
  Control* c = window_ ? window_->Find(id) : nullptr;
  if (!c) {
    std::fprintf(stderr, "dialog %d (\"%s\"): no control %d%s\n", tmpl_.id, tmpl_.caption.c_str(),
                 id, window_ ? "" : " (the window does not exist)");
    std::abort();
  }
  return *c;
}

}  // namespace dk
