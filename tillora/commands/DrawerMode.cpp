#include "tillora/shell/PosDlg.h"

// Placeholders until the handlers of this file are written.
void CPosDlg::OnDrawerFunctionSet() {}
