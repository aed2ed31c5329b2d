/*
 * Describes the main window and the About box as data: a frame with title, size, font and style,
 * then a list of controls with id, kind, text, rectangle and style. The dialog classes pass these
 * templates to their base class and afterwards reach the controls by id. Each template is a
 * function-local static, built on the first call and shared by later ones.
 */
#include "quellin/resources/templates.h"

#include "dialogkit/dialog.h"

namespace quellin {

using namespace dk;

namespace {

// A static starts a group of its own, as the framework's statics do.
constexpr std::uint32_t kStatic = kGroup;
constexpr std::uint32_t kCenteredStatic = kGroup | kCentered;
constexpr std::uint32_t kFlatButton = kTabStop | kFlat;
constexpr std::uint32_t kPortCombo = kTabStop | kVScroll;
// Horizontal scrolling lets a text wider than the field be typed.
constexpr std::uint32_t kTextEdit = kTabStop | kAutoHScroll | kBorder;

}  // namespace

// Controls that the window addresses carry an IDC_ id, which kMessageMap and OnInitDialog rely on;
// the group boxes and the explanation use -1. The rectangles are tightly packed: the explanation
// starts at 23 and is 172 wide, so it ends at 195, just before the query button at 197, and its
// top at 143 is where the password field ends (128 + 15). Check the neighbours before moving or
// widening one.
const DialogTemplate& MainTemplate() {
  static const DialogTemplate t{
      102,
      "Quellin",
      309,
      256,
      "宋体",
      9,
      kWsSysMenu | kWsMinimizeBox | kWsModalFrame | kWsAppWindow,
      {
          {IDC_TITLE, ControlKind::Label, "Quellin", 57, 7, 186, 25,
           kStatic | kCentered | kVCentered},
          {-1, ControlKind::GroupBox, "Interface Setting", 26, 42, 258, 34, kStatic},
          {IDC_PORT_LABEL, ControlKind::Label, "Port", 43, 57, 25, 11, kCenteredStatic},
          {IDC_PORT, ControlKind::ComboDropDown, "", 74, 56, 37, 151, kPortCombo},
          {IDC_BAUD_LABEL, ControlKind::Label, "Baud rate", 112, 55, 41, 12, kCenteredStatic},
          {IDC_BAUD, ControlKind::ComboDropDown, "", 158, 55, 43, 98, kPortCombo},
          {IDC_CONNECTION, ControlKind::PushButton, "Connection", 206, 52, 59, 18, kFlatButton},
          {-1, ControlKind::GroupBox, "Function set ", 18, 83, 275, 152, kStatic},
          {IDC_NAME_LABEL, ControlKind::Label, "Bluetooth name set", 31, 109, 76, 12,
           kCenteredStatic},
          {IDC_NAME, ControlKind::Edit, "", 115, 106, 74, 15, kTextEdit},
          {IDC_NAME_SET, ControlKind::PushButton, "Name set", 206, 102, 59, 18, kFlatButton},
          {IDC_PASSWORD_LABEL, ControlKind::Label, "Pairing password set", 29, 129, 83, 12,
           kCenteredStatic},
          {IDC_PASSWORD, ControlKind::Edit, "", 115, 128, 74, 15, kTextEdit},
          {IDC_PASSWORD_SET, ControlKind::PushButton, "Password set", 206, 125, 59, 18,
           kFlatButton},
          {IDC_PASSWORD_QUERY, ControlKind::PushButton, "Pairing password query", 197, 148, 95, 18,
           kFlatButton},
          {IDC_EXIT, ControlKind::PushButton, "Exit", 205, 173, 59, 18, kFlatButton},
          {-1, ControlKind::Label,
           "Explanation:\n"
           "The Bluetooth name must not exceed 20 bytes, and the pairing password must not be "
           "more than 10 bytes.\n"
           "Make these settings while the Bluetooth device is in the disconnected state.",
           23, 143, 172, 84, kStatic | kMultiLine},
      }};
  // The static lives until the process ends, so the reference stays valid for as long as a dialog
  // uses it.
  return t;
}

// The icon control names no picture; CAboutDlg::OnInitDialog supplies it through SetIcon.
// CAboutDlg binds no handler for IDOK, so closing the box is left to the base dialog.
const DialogTemplate& AboutTemplate() {
  static const DialogTemplate t{
      100,
      "关于 Quellin",
      170,
      70,
      "宋体",
      9,
      kWsSysMenu | kWsModalFrame,
      {
          {-1, ControlKind::Icon, "", 11, 17, 20, 20, kStatic},
          {-1, ControlKind::Label, "Quellin 1.0 版", 40, 14, 119, 8, kStatic},
          {-1, ControlKind::Label, "版权所有 (C) Quellin 开发者", 40, 28, 119, 8, kStatic},
          {IDOK, ControlKind::DefPushButton, "确定", 113, 49, 50, 14, kGroup | kTabStop},
      }};
  return t;
}

}  // namespace quellin
