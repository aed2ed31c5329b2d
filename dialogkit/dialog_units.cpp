/*
 * Turns a template's font and its coordinates into pixels. DialogFont picks the font, BaseUnitsOf
 * measures its average character, and MapDialogRect scales by that measure: a horizontal unit is a
 * quarter of the width, a vertical one an eighth of the height.
 */
#include "dialogkit/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <cstdlib>

namespace dk {

namespace {

bool Installed(const QString& family) {
  return QFontDatabase::families().contains(family);
}

// The first installed family in the list wins; with none installed a generic name is left for Qt
// to match.
QString CjkFamily() {
  for (const char* f : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC"}) {
    if (Installed(QString::fromUtf8(f))) return QString::fromUtf8(f);
  }
  return QStringLiteral("Sans Serif");
}

QString SansFamily() {
  for (const char* f : {"DejaVu Sans", "Liberation Sans", "Noto Sans"}) {
    if (Installed(QString::fromUtf8(f))) return QString::fromUtf8(f);
  }
  return QStringLiteral("Sans Serif");
}

}  // namespace

QFont DialogFont(const std::string& face, int pointSize) {
  QFont font;
  if (face == "宋体" || face == "SimSun" || face == "新宋体") {
    font.setFamily(CjkFamily());
  } else if (face.empty() || face == "System" || face == "MS Shell Dlg" ||
             face == "MS Sans Serif") {
    font.setFamily(SansFamily());
  } else {
    font.setFamily(QString::fromStdString(face));
  }
  font.setStyleHint(QFont::SansSerif);
  // A size of 0 or less becomes 9 points.
  font.setPointSize(pointSize > 0 ? pointSize : 9);
  return font;
}

BaseUnits BaseUnitsOf(const QFont& font) {
  QFontMetrics fm(font);
  int width =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // A width of 390 for the 52 letters gives 390 / 26 = 15, then (15 + 1) / 2 = 8.
  return BaseUnits{(width / 26 + 1) / 2, fm.height()};
}

// The product is 64 bits wide, so it cannot overflow; c must not be 0. 7 * 6 / 4 is (42 + 2) / 4 =
// 11, and -7 * 6 / 4 is -11.
int MulDiv(int a, int b, int c) {
  long long p = static_cast<long long>(a) * b;
  long long half = std::llabs(static_cast<long long>(c)) / 2;
  long long q = (p >= 0) == (c > 0)
                    ? (std::llabs(p) + half) / std::llabs(static_cast<long long>(c))
                    : -((std::llabs(p) + half) / std::llabs(static_cast<long long>(c)));
  return static_cast<int>(q);
}

QRect MapDialogRect(const BaseUnits& units, int x, int y, int w, int h) {
  return QRect(MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(w, units.cx, 4),
               MulDiv(h, units.cy, 8));
}

}  // namespace dk
