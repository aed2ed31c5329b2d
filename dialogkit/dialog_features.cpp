// CDialog: window timers, menus, the About entry, fonts, colours, accessible names and the icon.
#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "dialogkit/dialog.h"
#include "dialogkit/internal/accessible_name.h"
#include "dialogkit/internal/dialog_window.h"

namespace dk {

namespace {

// Aborts when the window does not exist, so callers can use the returned reference without a
// check. Methods for which a missing window just means nothing to do, such as KillTimer or
// DestroyMenu, test window_ themselves and return.
DialogWindow& Need(const std::unique_ptr<DialogWindow>& w, const char* what) {
  if (!w) {
    std::fprintf(stderr, "%s on a dialog whose window does not exist\n", what);
    std::abort();
  }
  return *w;
}

// Recurses once per submenu level: an item that is no separator and has command id 0 is a submenu,
// and its own items go into the new QMenu.
void AddItems(DialogWindow& dw, CDialog& dlg, QMenu* menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (item.separator) {
      menu->addSeparator();
    } else if (item.commandId == 0) {
      AddItems(dw, dlg, menu->addMenu(QString::fromStdString(item.text)), item.items);
    } else {
      QAction* a = menu->addAction(QString::fromStdString(item.text));
      // FindCommand recognises the entry by this data.
      a->setData(item.commandId);
      // The lambda takes the id by value because it can run long after the template's item is
      // gone.
      int id = item.commandId;
      QObject::connect(a, &QAction::triggered, &dw, [&dw, id] { dw.Notify(id, Event::Command); });
    }
  }
}

// Depth first, each title before its entries: File with Open and Exit, then Help, gives File,
// Open, Exit, Help.
void CollectTexts(const QList<QAction*>& actions, std::vector<std::string>& out) {
  for (QAction* a : actions) {
    if (a->isSeparator()) continue;
    out.push_back(a->text().toStdString());
    if (a->menu()) CollectTexts(a->menu()->actions(), out);
  }
}

QAction* FindCommand(const QList<QAction*>& actions, int commandId) {
  for (QAction* a : actions) {
    if (a->menu()) {
      if (QAction* found = FindCommand(a->menu()->actions(), commandId)) return found;
    } else if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == commandId) {
      return a;
    }
  }
  return nullptr;
}

}  // namespace

void CDialog::SetTimer(unsigned id, unsigned periodMs) {
  DialogWindow& dw = Need(window_, "SetTimer");
  // A reference to the map's slot, so the timer created below is stored by the assignment. A known
  // id reuses its timer, and start() then restarts it with the new period instead of adding a
  // second one.
  QTimer*& timer = dw.timers[id];
  if (!timer) {
    timer = new QTimer(&dw);
    // Qt does not queue timer ticks: one that fell due while a handler ran comes once, after it.
    QObject::connect(timer, &QTimer::timeout, &dw, [this, &dw, id] {
      if (!dw.closing()) OnTimer(id);
    });
  }
  timer->start(static_cast<int>(periodMs));
}

void CDialog::KillTimer(unsigned id) {
  if (!window_) return;
  auto it = window_->timers.find(id);
  // The stopped timer stays in the map with its connection, so SetTimer can start it again without
  // connecting twice, and a handler may kill its own timer from OnTimer.
  if (it != window_->timers.end()) it->second->stop();
}

bool CDialog::IsTimerRunning(unsigned id) const {
  if (!window_) return false;
  auto it = window_->timers.find(id);
  // Being in the map is not enough, since killed timers remain there.
  return it != window_->timers.end() && it->second->isActive();
}

void CDialog::SetMenu(const MenuTemplate& menu) {
  DialogWindow& dw = Need(window_, "SetMenu");
  delete dw.menuBar;
  dw.menuBar = new QMenuBar(dw.widget());
  // Keeps the bar inside the window on platforms that would otherwise move it to a system-wide
  // menu bar.
  dw.menuBar->setNativeMenuBar(false);
  for (const MenuItem& top : menu.items) {
    if (top.commandId == 0 && !top.separator) {
      AddItems(dw, *this, dw.menuBar->addMenu(QString::fromStdString(top.text)), top.items);
    } else if (!top.separator) {
      QAction* a = dw.menuBar->addAction(QString::fromStdString(top.text));
      a->setData(top.commandId);
      int id = top.commandId;
      QObject::connect(a, &QAction::triggered, &dw, [&dw, id] { dw.Notify(id, Event::Command); });
    }
  }
  // A child widget added to a window already on screen stays hidden until it is shown.
  dw.menuBar->show();
  menuId_ = menu.id;
  dw.UpdateWindowSize();
}

void CDialog::DestroyMenu() {
  if (!window_ || !window_->menuBar) return;
  delete window_->menuBar;
  // The other menu methods test this pointer, and SetMenu deletes what it points to, so it must
  // not keep the old address.
  window_->menuBar = nullptr;
  menuId_ = 0;
  window_->UpdateWindowSize();
}

int CDialog::CurrentMenuId() const {
  // menuId_ belongs to the dialog and can outlast the window, so it counts only while a menu bar
  // exists.
  return window_ && window_->menuBar ? menuId_ : 0;
}

std::vector<std::string> CDialog::MenuTexts() const {
  std::vector<std::string> out;
  if (window_ && window_->menuBar) CollectTexts(window_->menuBar->actions(), out);
  return out;
}

void CDialog::TriggerMenuCommand(int commandId) {
  if (!window_ || !window_->menuBar) return;
  QAction* a = FindCommand(window_->menuBar->actions(), commandId);
  if (a && a->isEnabled()) a->trigger();
}

void CDialog::AppendAboutEntry(const std::string& text, unsigned commandId) {
  DialogWindow& dw = Need(window_, "AppendAboutEntry");
  dw.contextMenu->addSeparator();
  QAction* a = dw.contextMenu->addAction(QString::fromStdString(text));
  QObject::connect(a, &QAction::triggered, &dw, [this, &dw, commandId] {
    if (!dw.closing()) OnSysCommand(commandId);
  });
  // With several calls every entry stays in the context menu, but TriggerAboutEntry reaches only
  // the last one.
  dw.aboutAction = a;
}

void CDialog::TriggerAboutEntry() {
  if (window_ && window_->aboutAction) window_->aboutAction->trigger();
}

void CDialog::SetIcon(const QIcon& icon) {
  DialogWindow& dw = Need(window_, "SetIcon");
  dw.widget()->setWindowIcon(icon);
  for (Control& c : dw.controls()) {
    if (c.tmpl->kind == ControlKind::Icon) {
      static_cast<QLabel*>(c.widget)->setPixmap(icon.pixmap(c.widget->size()));
    }
  }
}

void CDialog::SetDlgItemFont(int id, int pixelHeight, int weight) {
  Control& c = Item(id);
  // Starts from the control's current base font, so a height or weight of 0 or less keeps that
  // part: height 20 with weight 0 changes only the size.
  QFont f = c.baseFont;
  if (pixelHeight > 0) f.setPixelSize(pixelHeight);
  // Windows weights are the same scale as Qt's: 400 normal, 700 bold, 800 extra bold.
  if (weight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  c.baseFont = f;
  window_->FitControl(c);
}

void CDialog::SetDlgItemTextColor(int id, int r, int g, int b) {
  Control& c = Item(id);
  QPalette p = c.widget->palette();
  QColor colour(r, g, b);
  // The disabled group keeps its colours, so a disabled control still looks disabled.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::WindowText, colour);
    p.setColor(group, QPalette::Text, colour);
    p.setColor(group, QPalette::ButtonText, colour);
  }
  c.widget->setPalette(p);
  window_->textColors[id] = colour;
}

void CDialog::SetAccessibleLabel(int controlId, int labelId) {
  Control& control = Item(controlId);
  Control& label = Item(labelId);
  QLabel* l = ReadableLabel(label.widget, control.widget);
  // Checked before anything is changed: a control that yields no readable label ends the program.
  if (!l) {
    std::fprintf(stderr, "control %d is neither a label nor a group box\n", labelId);
    std::abort();
  }
  l->setBuddy(control.widget);
  SetAccessibleNameFromLabel(control.widget, l->text());
  window_->labelled.emplace(labelId, controlId);
}

}  // namespace dk
