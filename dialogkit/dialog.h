// CDialog: a window built from a template, controls reached by numeric id, a message table,
// data exchange, modal run and end, timers, menus and an About entry.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogkit/messagebox.h"
#include "dialogkit/template.h"

class QWidget;
class QIcon;
class QDialog;

namespace dk {

class CDataExchange;
class CIpAddressCtrl;
struct Control;
class DialogWindow;  // the Qt window behind a CDialog (private to the layer)

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr unsigned SC_ABOUT = 16;  // command id of the About entry standing for the system menu's

// Notifications a message table can bind.
enum class Event {
  Clicked,         // BN_CLICKED of a button, check box or radio (by the user or by keyboard)
  SelChange,       // CBN_SELCHANGE of a combo: the user picked a list entry
  KillFocus,       // EN_KILLFOCUS / CBN_KILLFOCUS
  Change,          // EN_CHANGE: the user changed the edit's text; SetDlgItemText raises it for
                   // single-line edits only
  IpFieldChanged,  // IPN_FIELDCHANGED of an IP address control
  Command,         // a menu command (id = command id)
};

// The message filter's view of a key press.
struct KeyMessage {
  int virtualKey;  // 27 = Escape, 13 = Enter
};

template <class D>
struct MessageEntry {
  int id;
  Event event;
  void (D::*handler)();
};

class CDialog {
 public:
  CDialog(const DialogTemplate& tmpl, CDialog* parent = nullptr);
  virtual ~CDialog();
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Builds the window, calls OnInitDialog, runs until EndDialog and returns its result.
  int DoModal();
  void EndDialog(int result);
  bool IsRunning() const;

  // Overridables, as the framework calls them.
  virtual bool OnInitDialog();  // base: exchanges the members into the controls (UpdateData(false))
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual void OnOK();      // base: UpdateData(true) then EndDialog(IDOK) when it succeeded
  virtual void OnCancel();  // base: EndDialog(IDCANCEL); also the close box and Escape
  // Every key press on the window or one of its controls passes here first; true eats it.
  virtual bool PreTranslateMessage(const KeyMessage& msg);
  virtual void OnSysCommand(unsigned id);  // the About entry sends SC_ABOUT
  virtual void OnTimer(unsigned id);       // window timers

  // Data exchange: true takes the controls into the members, false puts the members into them.
  bool UpdateData(bool saveAndValidate = true);

  // Message table.
  void Bind(int id, Event event, std::function<void()> handler);
  template <class D, std::size_t N>
  void BindMessageMap(D* self, const MessageEntry<D> (&map)[N]) {
    for (const auto& e : map) {
      auto fn = e.handler;
      Bind(e.id, e.event, [self, fn] { (self->*fn)(); });
    }
  }

  // Controls by id. Every call on an id the template does not have is a programming error (abort).
  QWidget* GetDlgItem(int id) const;
  bool HasDlgItem(int id) const;
  void SetDlgItemText(int id, const std::string& text);  // edits: "\r\n" line breaks accepted
  std::string GetDlgItemText(int id) const;              // edits: line breaks come back as "\r\n"
  void EnableDlgItem(int id, bool enable);
  bool IsDlgItemEnabled(int id) const;
  void ShowDlgItem(int id, bool show);
  bool IsDlgItemVisible(int id) const;
  void CheckDlgButton(int id, int check);  // 0 unchecked, 1 checked
  int IsDlgButtonChecked(int id) const;
  void GotoDlgCtrl(int id);  // keyboard focus to the control (edits: whole text selected)
  void SetFocusTo(int id);   // keyboard focus to the control, selection untouched
  int GetFocusId() const;    // id of the control with the focus, 0 when none
  // Edit selection in positions of GetDlgItemText's text (a "\r\n" counts two); positions count
  // characters (code points). EditSetSel: start -1 removes the selection, end -1 runs to the end.
  void EditSetSel(int id, int start, int end);
  void EditGetSel(int id, int* start, int* end) const;

  // Combo boxes (CB_* messages).
  int ComboAddString(int id,
                     const std::string& text);  // sorted combos insert in order; returns index
  int ComboDeleteString(int id, int index);     // returns the remaining count, -1 when bad
  int ComboGetCount(int id) const;
  int ComboGetCurSel(int id) const;       // -1 when none
  int ComboSetCurSel(int id, int index);  // -1 clears the selection; returns index or -1
  std::string ComboGetLBText(int id, int index) const;
  // CB_FINDSTRING: first entry after startAfter (-1: whole list) that begins with prefix,
  // not case-sensitive, wrapping to the start; -1 when none.
  int ComboFindString(int id, int startAfter, const std::string& prefix) const;
  void ComboResetContent(int id);

  CIpAddressCtrl& IpCtrl(int id) const;

  // Fonts and colours.
  void SetDlgItemFont(int id, int pixelHeight,
                      int weight);  // weight as on Windows: 400 normal, 800 extra bold
  void SetDlgItemTextColor(int id, int r, int g, int b);

  // The edit or combo whose accessible name is the text of the label, kept current when the label's
  // text changes; the label also becomes its buddy (label-for relation).
  void SetAccessibleLabel(int controlId, int labelId);

  // Window timers (WM_TIMER): a tick that falls due while a handler runs is delivered once after
  // it.
  void SetTimer(unsigned id, unsigned periodMs);
  void KillTimer(unsigned id);
  bool IsTimerRunning(unsigned id) const;

  // Menus.
  void SetMenu(const MenuTemplate& menu);  // replaces the window's menu bar
  void DestroyMenu();                      // takes the menu off the window
  int CurrentMenuId() const;               // id of the menu on the window, 0 when none
  // Texts of the menu bar: drop-down titles and their entries, in order (for tests and checks).
  std::vector<std::string> MenuTexts() const;
  void TriggerMenuCommand(int commandId);  // as if the user picked the entry
  // The About entry standing in for the system menu's: an entry of the window's context menu,
  // which the user opens with a right click on the window's background (not on a control) or
  // with Alt+Space, the system menu's own key.
  void AppendAboutEntry(const std::string& text, unsigned commandId = SC_ABOUT);
  void TriggerAboutEntry();

  void SetIcon(const QIcon& icon);

  // Message box owned by this window.
  int MessageBox(const std::string& text, const std::string& title, Icon icon);

  QDialog* window() const;  // the Qt window, created by DoModal (or Create)
  CDialog* parent() const { return parent_; }
  const DialogTemplate& dialogTemplate() const { return tmpl_; }

  // Creates the window without running it (tests; DoModal calls it too). Runs OnInitDialog.
  void Create();

  // Work the window's first appearance need not wait for (reading the computer's adapter,
  // watching for devices), in the order given: DoModal runs it right after the window's first
  // paint, Create (whose caller uses the window at once) right after showing it, and either runs
  // it at once when the window is already up. Dropped when the window goes before that.
  void AfterFirstPaint(std::function<void()> work);

 private:
  friend class DialogWindow;
  friend class CDataExchange;
  void Dispatch(int id, Event event);
  void BuildWindow(bool modal);
  QWidget* OwnerWidget() const;
  Control& Item(int id) const;  // aborts on an id the template does not have
  void WaitForFirstPaint();
  void RunAfterFirstPaint();

  DialogTemplate tmpl_;
  CDialog* parent_;
  std::unique_ptr<DialogWindow> window_;
  std::multimap<std::pair<int, Event>, std::function<void()>> handlers_;
  int menuId_ = 0;
  std::vector<std::function<void()>> afterFirstPaint_;
  bool firstPaintDone_ = false;
};

// Called for every modal dialog once its OnInitDialog has run and before its loop starts; tests
// install one to act in the dialog (and end it). Returns the previous hook.
using ModalHook = std::function<void(CDialog&)>;
ModalHook SetModalHook(ModalHook hook);

}  // namespace dk
