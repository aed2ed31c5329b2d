/*
 * Draws a receipt printer with QPainter, every measure being a fraction of the requested edge
 * length, and bundles the 16, 32 and 48 pixel drawings into one QIcon.
 */
#include "tillora/resources/icon.h"

#include <QPainter>
#include <QPixmap>

namespace tillora {

QImage RenderTilloraIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // A receipt printer: dark body with a paper slip coming out of the top.
  p.setBrush(QColor(40, 60, 90));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(size * 0.08, size * 0.40, size * 0.84, size * 0.52), size * 0.08,
                    size * 0.08);
  p.setBrush(Qt::white);
  // The added half pixel keeps thin outlines visible: at size 16 the pen is 16 / 32 + 0.5 = 1
  // pixel wide, at 48 it is 2.
  p.setPen(QPen(QColor(120, 120, 120), size / 32.0 + 0.5));
  p.drawRect(QRectF(size * 0.25, size * 0.06, size * 0.50, size * 0.46));
  p.setPen(QPen(QColor(90, 90, 90), size / 24.0 + 0.5));
  for (int i = 0; i < 3; ++i) {
    double y = size * (0.16 + 0.09 * i);
    p.drawLine(QPointF(size * 0.32, y), QPointF(size * 0.68, y));
  }
  p.end();
  return image;
}

QIcon TilloraIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(QPixmap::fromImage(RenderTilloraIcon(size)));
  return icon;
}

}  // namespace tillora
