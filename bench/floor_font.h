// The font of the floors: the face the programs' dialog templates name maps to the first of these
// families that is installed, as it does for the programs themselves.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QString>

namespace bench {

inline QFont FloorFont(int points) {
  QString family = QStringLiteral("Sans Serif");
  for (const char* f : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC"}) {
    if (QFontDatabase::families().contains(QString::fromUtf8(f))) {
      family = QString::fromUtf8(f);
      break;
    }
  }
  QFont font(family, points);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace bench
