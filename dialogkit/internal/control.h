// One built control of a dialog: its template entry and the widget that stands for it.
#pragma once

#include <QFont>
#include <QRect>
#include <cstddef>

#include "dialogkit/template.h"

class QWidget;

namespace dk {

struct Control {
  const ControlTemplate* tmpl;
  std::size_t index;  // position in the template (tab order)
  QWidget* widget;
  QRect baseRect;  // the template's rectangle in pixels (a combo: its visible field only)
  QFont baseFont;  // the dialog font, or the font the program gave it
};

}  // namespace dk
