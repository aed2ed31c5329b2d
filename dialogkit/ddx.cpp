#include "dialogkit/ddx.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <climits>
#include <string>

#include "dialogkit/dialog.h"
#include "dialogkit/internal/ddx_failure.h"
#include "dialogkit/internal/dialog_window.h"
#include "dialogkit/internal/groups.h"

namespace dk {

namespace {

const char kNotAnInteger[] = "请键入一个整数。";
const char kOutOfRange[] = "“请填入一个在%1和%2之间的整数。”";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

void Report(CDataExchange* pDX, const std::string& text) {
  ShowMessage(pDX->m_pDlgWnd->window(), text, QCoreApplication::applicationName().toStdString(),
              Icon::Exclamation);
}

std::string Replace(std::string text, const std::string& mark, const std::string& value) {
  auto pos = text.find(mark);
  if (pos != std::string::npos) text.replace(pos, mark.size(), value);
  return text;
}

}  // namespace

CDataExchange::CDataExchange(CDialog* dlg, bool saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlg) {}

void CDataExchange::PrepareEditCtrl(int id) {
  lastEdit_ = id;
}

void CDataExchange::Fail() {
  if (lastEdit_ != 0 && m_pDlgWnd->HasDlgItem(lastEdit_)) m_pDlgWnd->GotoDlgCtrl(lastEdit_);
  throw DdxFailure{};
}

bool ParseDdxInteger(const std::string& text, long long* value) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  const std::size_t first = i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digitsStart = i;
  // Beyond the range of the type the value stays at its limit, as the C library's conversion does.
  unsigned long long magnitude = 0;
  const unsigned long long cap = static_cast<unsigned long long>(LLONG_MAX) + (negative ? 1 : 0);
  while (i < n && text[i] >= '0' && text[i] <= '9') {
    unsigned digit = static_cast<unsigned>(text[i] - '0');
    magnitude = magnitude > (cap - digit) / 10 ? cap : magnitude * 10 + digit;
    ++i;
  }
  if (i == digitsStart) return false;
  // The framework reads a conversion that gave 0 as a failure unless the text starts with the
  // digit 0: "-0" and "+0" are not integers.
  if (magnitude == 0 && text[first] != '0') return false;
  while (i < n && IsBlank(text[i])) ++i;
  if (i != n) return false;
  if (value) {
    if (negative) {
      *value = magnitude == static_cast<unsigned long long>(LLONG_MAX) + 1
                   ? LLONG_MIN
                   : -static_cast<long long>(magnitude);
    } else {
      *value = static_cast<long long>(magnitude);
    }
  }
  return true;
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
  if (pDX->m_bSaveAndValidate) {
    value = pDX->m_pDlgWnd->GetDlgItemText(id);
  } else {
    pDX->m_pDlgWnd->SetDlgItemText(id, value);
  }
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
  pDX->PrepareEditCtrl(id);
  if (!pDX->m_bSaveAndValidate) {
    pDX->m_pDlgWnd->SetDlgItemText(id, std::to_string(value));
    return;
  }
  long long parsed = 0;
  if (!ParseDdxInteger(pDX->m_pDlgWnd->GetDlgItemText(id), &parsed)) {
    Report(pDX, kNotAnInteger);
    pDX->Fail();
  }
  // A 32-bit member holds at most its own limits; larger numbers stay at them.
  if (parsed > INT_MAX) parsed = INT_MAX;
  if (parsed < INT_MIN) parsed = INT_MIN;
  value = static_cast<int>(parsed);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  std::string text =
      Replace(Replace(kOutOfRange, "%1", std::to_string(minVal)), "%2", std::to_string(maxVal));
  Report(pDX, text);
  pDX->Fail();
}

void DDX_Radio(CDataExchange* pDX, int firstId, int& index) {
  CDialog* dlg = pDX->m_pDlgWnd;
  DialogWindow* dw = DialogWindow::Of(*dlg);
  dlg->GetDlgItem(firstId);  // an unknown id is a programming error
  const Control* first = dw->Find(firstId);
  // The group runs from firstId itself to the next control that starts a group.
  const std::size_t begin = first->index;
  const std::size_t end = GroupOf(dlg->dialogTemplate(), begin).second;
  int n = 0;
  if (pDX->m_bSaveAndValidate) index = -1;
  for (std::size_t i = begin; i < end; ++i) {
    const Control& c = dw->controls()[i];
    if (c.tmpl->kind != ControlKind::RadioButton) continue;
    auto* b = static_cast<QAbstractButton*>(c.widget);
    if (pDX->m_bSaveAndValidate) {
      if (b->isChecked() && index == -1) index = n;
    } else {
      b->setChecked(n == index);
    }
    ++n;
  }
}

void DDX_CBString(CDataExchange* pDX, int id, std::string& value) {
  CDialog* dlg = pDX->m_pDlgWnd;
  if (pDX->m_bSaveAndValidate) {
    value = dlg->GetDlgItemText(id);
    return;
  }
  // Select the first entry that begins with the text; when none does, the field shows the text.
  int found = dlg->ComboFindString(id, -1, value);
  if (found >= 0) {
    dlg->ComboSetCurSel(id, found);
  } else {
    dlg->SetDlgItemText(id, value);
  }
}

}  // namespace dk
