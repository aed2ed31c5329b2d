// Dialog templates held as data: what a window contains, in dialog units, before any widget exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dk {

enum class ControlKind {
  PushButton,     // BS_PUSHBUTTON
  DefPushButton,  // BS_DEFPUSHBUTTON: Enter presses it when no other button has the focus
  CheckBox,       // BS_AUTOCHECKBOX
  RadioButton,    // BS_AUTORADIOBUTTON: checks itself and unchecks the radios of its group
  Label,          // static text
  GroupBox,       // frame, with or without text
  Edit,           // single- or multi-line edit (see style flags)
  ComboDropDown,  // CBS_DROPDOWN: editable field plus list
  IpAddress,      // four 0-255 fields
  Icon,           // static icon
};

// Style bits; several apply to one kind only.
enum Style : std::uint32_t {
  kNone = 0,
  kGroup = 1u << 0,        // WS_GROUP: starts a group (radio groups, tab groups)
  kTabStop = 1u << 1,      // WS_TABSTOP
  kHidden = 1u << 2,       // created without WS_VISIBLE
  kDisabled = 1u << 3,     // WS_DISABLED
  kCentered = 1u << 4,     // SS_CENTER / ES_CENTER
  kVCentered = 1u << 5,    // SS_CENTERIMAGE: text centred vertically
  kMultiLine = 1u << 6,    // ES_MULTILINE / static that wraps
  kVScroll = 1u << 7,      // WS_VSCROLL
  kWantReturn = 1u << 8,   // ES_WANTRETURN: Enter makes a new line in a multi-line edit
  kAutoHScroll = 1u << 9,  // ES_AUTOHSCROLL
  kBorder = 1u << 10,      // WS_BORDER / WS_EX_CLIENTEDGE
  kSorted = 1u << 11,      // CBS_SORT: the list keeps its entries sorted
  kFlat = 1u << 12,        // BS_FLAT
};

struct ControlTemplate {
  int id;  // -1 for controls without an id (IDC_STATIC)
  ControlKind kind;
  std::string text;  // UTF-8
  int x, y, w, h;    // dialog units
  std::uint32_t style = kNone;
};

enum WindowStyle : std::uint32_t {
  kWsNone = 0,
  kWsSysMenu = 1u << 0,
  kWsMinimizeBox = 1u << 1,
  kWsMaximizeBox = 1u << 2,
  kWsModalFrame = 1u << 3,
  kWsAppWindow = 1u << 4,  // shown in the task bar
};

struct DialogTemplate {
  int id;
  std::string caption;
  int w, h;              // dialog units
  std::string fontFace;  // "宋体" and "System" are mapped to installed fonts
  int pointSize;
  std::uint32_t style;
  std::vector<ControlTemplate> controls;  // in tab order
};

struct MenuItem {
  std::string text;
  int commandId = 0;            // 0 for a drop-down
  std::vector<MenuItem> items;  // entries of a drop-down
  bool separator = false;
};

struct MenuTemplate {
  int id;
  std::vector<MenuItem> items;  // the drop-downs of the menu bar
};

}  // namespace dk
