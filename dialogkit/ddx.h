// Data exchange between controls and members, with the framework's own failure messages.
#pragma once

#include <string>

namespace dk {

class CDialog;

class CDataExchange {
 public:
  CDataExchange(CDialog* dlg, bool saveAndValidate);
  bool m_bSaveAndValidate;
  CDialog* m_pDlgWnd;

  // Remembers the edit that the next range check refers to.
  void PrepareEditCtrl(int id);
  // Gives the last prepared edit the focus with its whole text selected and stops the exchange.
  [[noreturn]] void Fail();
  int lastEditId() const { return lastEdit_; }

 private:
  int lastEdit_ = 0;
};

// Parses the integer syntax of the framework: optional blanks, an optional sign, decimal digits,
// optional blanks; a value of 0 must be written with the digit 0 first ("-0" and "+0" are not
// integers). Returns false for anything else (an empty text included).
bool ParseDdxInteger(const std::string& text, long long* value);

void DDX_Text(CDataExchange* pDX, int id, std::string& value);
// Integer edit: a text that is not an integer shows "请键入一个整数。" and keeps the member.
void DDX_Text(CDataExchange* pDX, int id, int& value);
// Range check: an out-of-range member shows "“请填入一个在%1和%2之间的整数。”" with the bounds.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
// Radio group that starts at firstId and runs to the next control that starts a group;
// only radio buttons count. -1 when none is checked.
void DDX_Radio(CDataExchange* pDX, int firstId, int& index);
// Text of a combo's edit field (what it shows or what was typed).
void DDX_CBString(CDataExchange* pDX, int id, std::string& value);

}  // namespace dk
