// Dialog units: template coordinates scaled by the dialog font's average character size.
#pragma once

#include <QFont>
#include <QRect>
#include <string>

namespace dk {

// The font a template names, mapped to an installed one: "宋体" to a CJK face, "System" to a plain
// sans face; other faces are asked for by name. The point size is kept.
QFont DialogFont(const std::string& face, int pointSize);

struct BaseUnits {
  int cx;  // average character width in pixels
  int cy;  // character height in pixels
};

// Width of "A..Za..z" halved over 26 and rounded up on the half, as the dialog manager does.
BaseUnits BaseUnitsOf(const QFont& font);

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);

QRect MapDialogRect(const BaseUnits& units, int x, int y, int w, int h);

}  // namespace dk
