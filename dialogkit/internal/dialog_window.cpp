/*
 * Builds a dialog's window from its template and turns Qt's input into the dialog's events. Build
 * makes the controls in template order and indexes them by id, then Connect ties their signals to
 * Notify, which passes them to the dialog's Dispatch. An event filter on the whole application
 * sees key presses before the widgets do, so Tab, Enter and Escape follow the dialog's rules, and
 * it also reports edits and combos that lose the focus. Once closing_ is set, nothing more is
 * reported.
 */
#include "dialogkit/internal/dialog_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "dialogkit/internal/app_font_scope.h"
#include "dialogkit/internal/control_factory.h"
#include "dialogkit/internal/dialog_style.h"
#include "dialogkit/internal/groups.h"
#include "dialogkit/internal/key_map.h"
#include "dialogkit/ipaddress.h"

namespace dk {

DialogWidget::DialogWidget(CDialog& dlg, QWidget* owner) : QDialog(owner), dlg_(dlg) {}

void DialogWidget::closeEvent(QCloseEvent* event) {
  // The close box asks the dialog to cancel; whether the window goes is the dialog's decision.
  event->ignore();
  dlg_.OnCancel();
}

// Keeps QDialog's own handling of Enter and Escape from running; HandleKey deals with these keys
// earlier, in the event filter.
void DialogWidget::keyPressEvent(QKeyEvent* event) {
  event->ignore();
}

// Only asks the dialog; the base class is not called, so the window does not close by itself here.
// accept() works the same way.
void DialogWidget::reject() {
  dlg_.OnCancel();
}

void DialogWidget::accept() {
  dlg_.OnOK();
}

namespace {

// CustomizeWindowHint switches off Qt's default title bar buttons, so that only those the style
// asks for are added.
Qt::WindowFlags FlagsOf(std::uint32_t style) {
  Qt::WindowFlags f = (style & kWsAppWindow) ? Qt::Window : Qt::Dialog;
  f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (style & kWsSysMenu) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style & kWsMinimizeBox) f |= Qt::WindowMinimizeButtonHint;
  if (style & kWsMaximizeBox) f |= Qt::WindowMaximizeButtonHint;
  return f;
}

bool TakesFocus(ControlKind k) {
  return k != ControlKind::Label && k != ControlKind::GroupBox && k != ControlKind::Icon;
}

}  // namespace

// The style is put in place before any widget exists, and the filter goes in last, when the
// controls it looks through are built.
DialogWindow::DialogWindow(CDialog& dlg, QWidget* owner) : dlg_(dlg) {
  UseDialogStyle();
  widget_ = new DialogWidget(dlg, owner);
  Build();
  qApp->installEventFilter(this);
}

DialogWindow::~DialogWindow() {
  // Set before anything is torn down: deleting the widgets can still raise signals and focus
  // changes, and Notify must not pass them to the dialog.
  closing_ = true;
  qApp->removeEventFilter(this);
  for (auto& [id, timer] : timers) timer->stop();
  delete widget_.data();
}

void DialogWindow::Build() {
  const DialogTemplate& t = dlg_.dialogTemplate();
  QFont font = DialogFont(t.fontFace, t.pointSize);
  widget_->setFont(font);
  widget_->setWindowTitle(QString::fromStdString(t.caption));
  widget_->setWindowFlags(FlagsOf(t.style));
  widget_->setSizeGripEnabled(false);
  units_ = BaseUnitsOf(font);
  // The client area is the template's size in pixels; UpdateWindowSize adds the menu bar's height
  // on top of it.
  clientSize_ = MapDialogRect(units_, 0, 0, t.w, t.h).size();

  client_ = new QWidget(widget_);
  client_->setFocusPolicy(Qt::NoFocus);
  client_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(client_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupContextMenu(client_->mapToGlobal(pos)); });
  contextMenu = new QMenu(widget_);

  // Find and ControlOf hand out pointers into controls_, so nothing may be added to it after
  // Build.
  controls_.reserve(t.controls.size());
  {
    ApplicationFontScope whileMade(font);
    for (std::size_t i = 0; i < t.controls.size(); ++i) {
      const ControlTemplate& ct = t.controls[i];
      QWidget* w = CreateControlWidget(ct, client_);
      QRect r = MapDialogRect(units_, ct.x, ct.y, ct.w, ct.h);
      if (ct.kind == ControlKind::ComboDropDown) {
        // The template's height is that of the dropped list; the field itself is as high as its
        // font.
        auto* combo = static_cast<QComboBox*>(w);
        int field = combo->sizeHint().height();
        int item = QFontMetrics(font).height() + 2;
        // With a height of 120, a field of 24 and rows of 18, the list shows (120 - 24) / 18 = 5
        // rows; it shows at least one.
        combo->setMaxVisibleItems(std::max(1, (r.height() - field) / item));
        r.setHeight(field);
      } else if (ct.kind == ControlKind::Icon) {
        // Icons are 32 by 32 pixels whatever size the template gives.
        r.setSize(QSize(32, 32));
      }
      w->setGeometry(r);
      if (TakesFocus(ct.kind)) {
        // A control without the tab stop can still be focused by a click.
        w->setFocusPolicy((ct.style & kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
      } else {
        w->setFocusPolicy(Qt::NoFocus);
      }
      if (ct.style & kDisabled) w->setEnabled(false);
      if (ct.style & kHidden) w->hide();
      // Only the address of the template entry is kept, so the dialog's template must stay in
      // place as long as this window.
      controls_.push_back(Control{&ct, i, w, r, font});
      // An id of -1 cannot be looked up, and of several controls with one id the first is found.
      if (ct.id != -1 && !byId_.count(ct.id)) byId_[ct.id] = i;
    }
  }
  // The first control of the template lies on top; frames lie behind everything.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) it->widget->raise();
  for (auto& c : controls_) {
    if (c.tmpl->kind == ControlKind::GroupBox) c.widget->lower();
  }
  // Connected only now, after the template's texts are set, so those texts raise no Change events.
  for (auto& c : controls_) Connect(c);
  UpdateWindowSize();
}

void DialogWindow::Connect(Control& c) {
  const int id = c.tmpl->id;
  QWidget* w = c.widget;
  switch (c.tmpl->kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
      connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, this,
              [this, id] { Notify(id, Event::Clicked); });
      break;
    case ControlKind::RadioButton: {
      // The position is captured, since ids may repeat or be -1. The rest of the group is
      // unchecked before Notify, so the dialog's handler finds one choice.
      std::size_t index = c.index;
      connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, this, [this, id, index] {
        UncheckGroupRadios(controls_[index]);
        Notify(id, Event::Clicked);
      });
      break;
    }
    case ControlKind::Edit:
      if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        connect(e, &QPlainTextEdit::textChanged, this, [this, id] {
          // Silent while SetDlgItemText puts a text into this edit.
          if (quietEdit != id) Notify(id, Event::Change);
        });
      } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
        connect(l, &QLineEdit::textChanged, this, [this, id] { Notify(id, Event::Change); });
      }
      break;
    case ControlKind::ComboDropDown: {
      auto* combo = static_cast<QComboBox*>(w);
      connect(combo, &QComboBox::activated, this, [this, id] { Notify(id, Event::SelChange); });
      if (QLineEdit* field = combo->lineEdit()) {
        // textEdited comes from the user's typing only, so the setText in TrackTypedText does not
        // lead back here.
        connect(field, &QLineEdit::textEdited, this,
                [combo](const QString& text) { TrackTypedText(combo, text); });
      }
      break;
    }
    case ControlKind::IpAddress:
      connect(static_cast<CIpAddressCtrl*>(w), &CIpAddressCtrl::fieldChanged, this,
              [this, id] { Notify(id, Event::IpFieldChanged); });
      break;
    default:
      break;
  }
}

// What the user types into a combo's field decides its selection, as in the platform's combo: with
// the list closed an edited field means no entry is selected; with the list open the first entry
// that begins with the text (not case-sensitive) is selected, none when no entry does. The field
// keeps the typed text and the caret; no selection change is reported.
void DialogWindow::TrackTypedText(QComboBox* combo, const QString& text) {
  int index = -1;
  if (combo->view()->isVisible() && !text.isEmpty()) {
    // With "Paris", "Perth" and "Prague" in an open list, typing "pe" selects 1 and typing "px"
    // selects nothing.
    for (int i = 0; i < combo->count() && index < 0; ++i) {
      if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive)) index = i;
    }
  }
  if (combo->currentIndex() == index) return;
  QLineEdit* field = combo->lineEdit();
  // Changing the selection rewrites the field with the entry's text, or empties it for -1, and
  // moves the caret; both are put back below.
  const int caret = field->cursorPosition();
  combo->setCurrentIndex(index);
  if (field->text() != text) field->setText(text);
  field->setCursorPosition(caret);
}

void DialogWindow::UncheckGroupRadios(const Control& clicked) {
  // The group runs from first up to but not including last. setChecked raises no clicked signal,
  // so the buttons unchecked here report nothing.
  auto [first, last] = GroupOf(dlg_.dialogTemplate(), clicked.index);
  for (std::size_t j = first; j < last; ++j) {
    if (j != clicked.index && controls_[j].tmpl->kind == ControlKind::RadioButton) {
      static_cast<QAbstractButton*>(controls_[j].widget)->setChecked(false);
    }
  }
}

Control* DialogWindow::Find(int id) {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : &controls_[it->second];
}

const Control* DialogWindow::Find(int id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : &controls_[it->second];
}

// Also matches widgets inside a control, such as an IP control's fields. Null, or a widget outside
// the controls, gives null.
const Control* DialogWindow::ControlOf(const QWidget* w) const {
  for (const auto& c : controls_) {
    if (w && (c.widget == w || c.widget->isAncestorOf(w))) return &c;
  }
  return nullptr;
}

void DialogWindow::Notify(int id, Event event) {
  if (closing_) return;
  // Once the dialog has ended, focus leaving its controls is the window going away, not the user.
  if (event == Event::KillFocus && ended) return;
  dlg_.Dispatch(id, event);
}

// An IP control passes the focus to its first field. With selectAll the text of an edit, a combo's
// field or that field is selected as well.
void DialogWindow::Focus(const Control& c, bool selectAll) {
  QWidget* target = c.widget;
  if (auto* ip = qobject_cast<CIpAddressCtrl*>(target)) target = ip->fieldEdit(0);
  target->setFocus(Qt::OtherFocusReason);
  if (!selectAll) return;
  if (auto* l = qobject_cast<QLineEdit*>(target)) {
    l->selectAll();
  } else if (auto* e = qobject_cast<QPlainTextEdit*>(target)) {
    e->selectAll();
  } else if (auto* combo = qobject_cast<QComboBox*>(target)) {
    if (combo->lineEdit()) combo->lineEdit()->selectAll();
  }
}

void DialogWindow::MoveFocus(bool forward) {
  QWidget* focus = widget_->focusWidget();
  const Control* current = ControlOf(focus);
  const std::size_t n = controls_.size();
  if (n == 0) return;
  // With no control focused, forward starts from the last so that the first is tried first, and
  // backward starts from the first so that the last is.
  std::size_t start = current ? current->index : (forward ? n - 1 : 0);
  for (std::size_t step = 1; step <= n; ++step) {
    // Wraps at both ends: of 5 controls, forward from 4 tries 0. Adding n before taking step away
    // keeps the unsigned value from going below zero. The last step returns to the starting
    // control.
    std::size_t i = forward ? (start + step) % n : (start + n - step) % n;
    const Control& c = controls_[i];
    if ((c.tmpl->style & kTabStop) && TakesFocus(c.tmpl->kind) && c.widget->isEnabled() &&
        c.widget->isVisibleTo(client_)) {
      Focus(c, true);
      return;
    }
  }
}

// A focused, enabled push button is clicked. Otherwise the first default button of the template
// counts as clicked, or IDOK when there is none, even if no control has that id.
void DialogWindow::PressEnter(QWidget* focus) {
  const Control* c = ControlOf(focus);
  if (c &&
      (c->tmpl->kind == ControlKind::PushButton || c->tmpl->kind == ControlKind::DefPushButton) &&
      c->widget->isEnabled()) {
    static_cast<QAbstractButton*>(c->widget)->click();
    return;
  }
  int defId = IDOK;
  for (const auto& d : controls_) {
    if (d.tmpl->kind == ControlKind::DefPushButton) {
      defId = d.tmpl->id;
      break;
    }
  }
  // A disabled default button makes Enter do nothing.
  if (const Control* d = Find(defId); d && !d->widget->isEnabled()) return;
  Notify(defId, Event::Clicked);
}

void DialogWindow::PopupContextMenu(const QPoint& globalPos) {
  // A menu with nothing visible but separators is not opened.
  bool any = false;
  for (QAction* a : contextMenu->actions()) any = any || (!a->isSeparator() && a->isVisible());
  if (any) contextMenu->popup(globalPos);
}

// True means the key is used up and the widget never sees it. The dialog's PreTranslateMessage has
// the first say.
bool DialogWindow::HandleKey(QKeyEvent* ke) {
  if (dlg_.PreTranslateMessage(KeyMessage{VirtualKeyOf(ke->key())})) return true;
  // The dialog may have closed in that call, so its state is checked again before the window is
  // used.
  if (closing_ || !widget_) return true;
  // Keys of the numeric pad carry an extra modifier; without it they compare equal to the main
  // ones.
  const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
  const int key = ke->key();
  if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
    dlg_.OnCancel();
    return true;
  }
  if (key == Qt::Key_F4 && mods == Qt::AltModifier) {
    // Goes through closeEvent, so Alt+F4 asks the dialog to cancel just as the close box does.
    widget_->close();
    return true;
  }
  if (key == Qt::Key_Space && mods == Qt::AltModifier) {
    PopupContextMenu(widget_->mapToGlobal(QPoint(0, 0)));
    return true;
  }
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
      !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
    // Shift+Tab may arrive as Backtab or as Tab with Shift; both go backwards. With Ctrl or Alt
    // held the key goes on to the widget.
    MoveFocus(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
    return true;
  }
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
      !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
    QWidget* focus = widget_->focusWidget();
    const Control* c = ControlOf(focus);
    if (c && c->tmpl->kind == ControlKind::Edit && (c->tmpl->style & kMultiLine) &&
        (c->tmpl->style & kWantReturn)) {
      return false;  // the edit makes the new line itself
    }
    PressEnter(focus);
    return true;
  }
  return false;
}

// Returns false in each case, so the widget still gets the event and can update its own caret and
// frame.
bool DialogWindow::OnFocusOut(Control& c, QEvent* event) {
  auto* fe = static_cast<QFocusEvent*>(event);
  // A popup (the combo's list, an edit's context menu) borrows the focus; it has not been lost.
  if (fe->reason() == Qt::PopupFocusReason) return false;
  QWidget* now = QApplication::focusWidget();
  if (now && now->window()->windowType() == Qt::Popup) return false;
  // The focus only moved within the control, for instance to a combo's own field. When no widget
  // of the application has it any more, the loss is reported.
  if (now && (now == c.widget || c.widget->isAncestorOf(now))) return false;
  Notify(c.tmpl->id, Event::KillFocus);
  return false;
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      if (closing_ || !widget_ || !watched->isWidgetType()) return false;
      auto* w = static_cast<QWidget*>(watched);
      // The filter sees the key presses of the whole application; those of other windows, popups
      // included, pass untouched.
      if (w->window() != widget_) return false;
      auto* ke = static_cast<QKeyEvent*>(event);
      // The same press travelling up from a child that did not take it: already handled.
      if (event == lastKey_ && ke->key() == lastKeyCode_ && lastKeyReceiver_ &&
          w != lastKeyReceiver_ && w->isAncestorOf(lastKeyReceiver_)) {
        return false;
      }
      // Recorded before HandleKey runs, so that the same press is recognised when Qt offers it to
      // the parent widgets. The event's address is only compared, never followed.
      lastKey_ = event;
      lastKeyCode_ = ke->key();
      lastKeyReceiver_ = w;
      if (HandleKey(ke)) {
        ke->accept();
        return true;
      }
      return false;
    }
    case QEvent::KeyRelease:
      // A later event may have the same address; clearing it here keeps the next press from being
      // taken for the old one.
      lastKey_ = nullptr;
      return false;
    case QEvent::FocusOut: {
      if (closing_ || !watched->isWidgetType()) return false;
      for (auto& c : controls_) {
        // Only edits and combos report losing the focus.
        if (c.widget == watched &&
            (c.tmpl->kind == ControlKind::Edit || c.tmpl->kind == ControlKind::ComboDropDown)) {
          return OnFocusOut(c, event);
        }
      }
      return false;
    }
    default:
      return false;
  }
}

void DialogWindow::UpdateWindowSize() {
  int menuH = 0;
  if (menuBar) {
    menuH = menuBar->heightForWidth(clientSize_.width());
    // A menu bar that gives no height for this width is asked for its preferred height instead.
    if (menuH <= 0) menuH = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, clientSize_.width(), menuH);
  }
  client_->setGeometry(0, menuH, clientSize_.width(), clientSize_.height());
  // The client area keeps its size and the window grows: 300 by 200 with a menu bar of 22 makes
  // 300 by 222. The fixed size also keeps the user from resizing it.
  widget_->setFixedSize(clientSize_.width(), clientSize_.height() + menuH);
}

}  // namespace dk
