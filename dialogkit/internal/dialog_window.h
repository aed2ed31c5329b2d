// The Qt window behind a CDialog: the widgets of its template, the keyboard rules of a dialog,
// menus, timers and the context menu that carries the About entry. Private to the layer.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <map>
#include <vector>

#include "dialogkit/dialog.h"
#include "dialogkit/dialog_units.h"
#include "dialogkit/internal/control.h"

class QEventLoop;
class QMenu;
class QMenuBar;
class QTimer;
class QAction;
class QKeyEvent;
class QComboBox;

namespace dk {

// The top-level widget: the close box and Qt's own accept/reject all mean "cancel" to the dialog,
// which decides itself whether it ends.
class DialogWidget : public QDialog {
 public:
  DialogWidget(CDialog& dlg, QWidget* owner);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
  void accept() override;

 private:
  CDialog& dlg_;
};

class DialogWindow : public QObject {
 public:
  DialogWindow(CDialog& dlg, QWidget* owner);
  ~DialogWindow() override;
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  // The window of a dialog, nullptr before Create and after the end of DoModal.
  static const DialogWindow* Of(const CDialog& dlg) { return dlg.window_.get(); }
  static DialogWindow* Of(CDialog& dlg) { return dlg.window_.get(); }

  DialogWidget* widget() const { return widget_; }
  QWidget* client() const { return client_; }
  const BaseUnits& units() const { return units_; }

  Control* Find(int id);
  const Control* Find(int id) const;
  std::vector<Control>& controls() { return controls_; }
  const std::vector<Control>& controls() const { return controls_; }
  // The control that holds widget w (itself or one of its parts), nullptr when none.
  const Control* ControlOf(const QWidget* w) const;

  // Keyboard.
  void MoveFocus(bool forward);
  void Focus(const Control& c, bool selectAll);
  void PressEnter(QWidget* focus);
  void PopupContextMenu(const QPoint& globalPos);

  // Sizes the window: the client area from the template, a menu bar above it when there is one.
  void UpdateWindowSize();
  // Gives the control back its template rectangle and font, then widens or shrinks its font until
  // its text fits, where there is room. While the window is being built (its template, then the
  // dialog's OnInitDialog) every text, font and item change would fit it again: the fitting waits
  // for EndBuilding, which fits each control once, in template order, as the window is then.
  void FitControl(Control& c);
  void EndBuilding();

  // Notifications to the dialog; none once the window is going away.
  void Notify(int id, Event event);
  void Closing() { closing_ = true; }
  bool closing() const { return closing_; }

  bool ended = false;
  bool modal = false;
  int result = 0;
  QEventLoop* loop = nullptr;
  std::map<unsigned, QTimer*> timers;
  QMenuBar* menuBar = nullptr;
  QMenu* contextMenu = nullptr;
  QAction* aboutAction = nullptr;
  std::multimap<int, int> labelled;  // label id -> ids of the controls it names
  std::map<int, QColor> textColors;
  // The multi-line edit whose text the program is setting: its change is not the user's and is
  // not reported.
  int quietEdit = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void Connect(Control& c);
  void UncheckGroupRadios(const Control& clicked);
  static void TrackTypedText(QComboBox* combo, const QString& text);
  bool HandleKey(QKeyEvent* ke);
  bool OnFocusOut(Control& c, QEvent* event);

  CDialog& dlg_;
  QPointer<DialogWidget> widget_;
  QWidget* client_ = nullptr;
  BaseUnits units_{};
  QSize clientSize_;
  std::vector<Control> controls_;
  std::map<int, std::size_t> byId_;
  bool closing_ = false;
  bool building_ = true;
  // A key press that was not eaten travels up to the parents; the filter acts on its first sight.
  const QEvent* lastKey_ = nullptr;
  int lastKeyCode_ = 0;
  QPointer<QWidget> lastKeyReceiver_;
};

}  // namespace dk
