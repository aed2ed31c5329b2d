/*
 * Paints the icon in fractions of its side length, so the same drawing code serves each size;
 * QuellinIcon gathers three renderings into one QIcon.
 */
#include "quellin/resources/icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quellin {

QImage RenderQuellinIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels; without the fill, whatever the shapes leave uncovered
  // would be garbage.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  // A small radio module: a blue board with an antenna sending out two arcs.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 70, 170));
  p.drawRoundedRect(QRectF(s * 0.10, s * 0.45, s * 0.55, s * 0.45), s * 0.08, s * 0.08);
  p.setBrush(QColor(230, 230, 230));
  p.drawRect(QRectF(s * 0.20, s * 0.56, s * 0.16, s * 0.12));
  p.setPen(QPen(QColor(40, 40, 40), s / 16.0 + 0.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(s * 0.52, s * 0.45), QPointF(s * 0.52, s * 0.22));
  p.setPen(QPen(QColor(20, 110, 230), s / 16.0 + 0.5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  for (int i = 1; i <= 2; ++i) {
    const double r = s * 0.14 * i;
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: from -45
    // over 90 degrees the arcs open to the right. At size 48 the radii are 6.72 and 13.44.
    p.drawArc(QRectF(s * 0.52 - r, s * 0.22 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
  }
  p.end();
  return image;
}

QIcon QuellinIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(QPixmap::fromImage(RenderQuellinIcon(size)));
  return icon;
}

}  // namespace quellin
