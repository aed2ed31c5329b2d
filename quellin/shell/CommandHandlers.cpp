// The three module command buttons: set the Bluetooth name, set the pairing password, ask for the
// pairing password, each on the connected link with the port choice the window shows.
#include "quellin/shell/MyDlg.h"

namespace quellin {

void CMyDlg::OnNameSet() {
  UpdateData(true);
  SetModuleName(link_, ShownPortChoice(), m_name, *this);
}

void CMyDlg::OnPasswordSet() {
  UpdateData(true);
  SetPairingPassword(link_, ShownPortChoice(), m_password, *this);
}

void CMyDlg::OnPairingPasswordQuery() {
  AskPairingPassword(link_, ShownPortChoice(), *this);
}

}  // namespace quellin
