#include "tillora/shell/PosDlg.h"

// Placeholders until the handlers of this file are written.
void CPosDlg::OnPortEnet() {}
void CPosDlg::OnPortCom() {}
void CPosDlg::OnPortLpt() {}
void CPosDlg::OnPortUsb() {}
void CPosDlg::OnSetBaudRate() {}
