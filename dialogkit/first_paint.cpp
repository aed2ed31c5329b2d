// Work put off until the window has been painted once: the person sees the window no later for it.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <utility>

#include "dialogkit/dialog.h"
#include "dialogkit/internal/dialog_window.h"

namespace dk {

namespace {

// Watches the window for its first paint, then goes; the work follows from the event loop, once
// the painted frame has gone out to the display.
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget* window, std::function<void()> then)
      : QObject(window), then_(std::move(then)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && then_) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, watched, std::exchange(then_, nullptr));
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> then_;
};

}  // namespace

void CDialog::AfterFirstPaint(std::function<void()> work) {
  if (!work) return;
  afterFirstPaint_.push_back(std::move(work));
  if (firstPaintDone_) RunAfterFirstPaint();
}

void CDialog::WaitForFirstPaint() {
  if (!window_) return;
  new FirstPaintWatch(window_->widget(), [this] { RunAfterFirstPaint(); });
}

void CDialog::RunAfterFirstPaint() {
  firstPaintDone_ = true;
  // Work may queue more work; each piece runs once.
  while (!afterFirstPaint_.empty() && window_) {
    auto work = std::move(afterFirstPaint_.front());
    afterFirstPaint_.erase(afterFirstPaint_.begin());
    work();
  }
}

}  // namespace dk
