// How much room a control's text lacks, measured on the real widget with its real font and the
// style's own margins and indicators.
#pragma once

#include <QSize>
#include <QString>

#include "dialogkit/internal/control.h"

namespace dk {

// Pixels missing in width and in height for the text to be drawn whole; (0, 0) when it fits.
QSize TextShortfall(const Control& c);

// The text a check reports for the control (a combo: its widest entry).
QString ControlText(const Control& c);

}  // namespace dk
