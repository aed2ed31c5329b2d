/*
 * Draws printed items into image strips and stacks them on a scrolling roll. Printed draws each
 * item on the caller's thread and posts the strip to the window's own thread, where Show appends
 * it and scrolls down. The strips and their total height are thus changed on the window's thread,
 * the same one that paints them, and need no lock.
 */
#include "tools/printer-sim/paper_window.h"

#include <QMetaObject>
#include <QPainter>
#include <QScrollBar>

#include "tools/printer-sim/paper/paper_render.h"

namespace printersim {

namespace {
constexpr int kRim = 12;  // the paper's edge beyond the printable width, in dots
}

PaperRoll::PaperRoll(int width_dots, QWidget* parent) : QWidget(parent), width_(width_dots) {
  setAccessibleName("Paper roll");
  setFixedWidth(width_ + 2 * kRim);
  setMinimumHeight(1);
}

QSize PaperRoll::sizeHint() const {
  return QSize(width_ + 2 * kRim, std::max(1, height_));
}

// Keeps height_ equal to the sum of the strip heights. With 39900 dots held, a strip of 300 makes
// 40200, so strips leave from the front until 40000 or fewer remain. The newest strip stays even
// if it alone is taller than that.
void PaperRoll::Append(const QImage& strip) {
  strips_.push_back(strip);
  height_ += strip.height();
  while (height_ > kMaxRollDots && strips_.size() > 1) {
    height_ -= strips_.front().height();
    strips_.pop_front();
  }
  setFixedHeight(std::max(1, height_));
  update();
}

void PaperRoll::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  int y = 0;
  for (const QImage& s : strips_) {
    p.drawImage(kRim, y, s);
    y += s.height();
  }
}

PaperWindow::PaperWindow(const QString& title, int width_dots)
    : width_(width_dots), roll_(new PaperRoll(width_dots)) {
  setWindowTitle(title);
  setAccessibleName("Paper");
  setBackgroundRole(QPalette::Dark);
  setWidget(roll_);
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  resize(width_dots + 2 * kRim + 40, 720);
}

void PaperWindow::Printed(const JobInfo&, const std::vector<paper::Item>& items) {
  for (const paper::Item& item : items) {
    QImage strip = paper::RenderItem(item, width_);
    if (strip.isNull()) continue;
    QMetaObject::invokeMethod(
        this, [this, strip] { Show(strip); }, Qt::QueuedConnection);
  }
}

void PaperWindow::Show(const QImage& strip) {
  roll_->Append(strip);
  // Newest at the bottom, in view.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  // The scroll range may still belong to the old height at this point, so the jump to the end is
  // repeated once the events already queued have been handled.
  QMetaObject::invokeMethod(
      this, [this] { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); },
      Qt::QueuedConnection);
}

}  // namespace printersim
