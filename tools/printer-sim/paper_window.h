// The paper roll in a window: every item as the printer draws it, newest at the bottom, with the
// cut lines; the printer loop runs on its own thread and hands strips over.
#pragma once

#include <QImage>
#include <QScrollArea>
#include <QWidget>
#include <deque>

#include "tools/printer-sim/paper_sink.h"

namespace printersim {

class PaperRoll : public QWidget {
  Q_OBJECT
 public:
  explicit PaperRoll(int width_dots, QWidget* parent = nullptr);
  void Append(const QImage& strip);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // The roll keeps about this much paper; older strips scroll off for good.
  static constexpr int kMaxRollDots = 40000;
  int width_;
  int height_ = 0;
  std::deque<QImage> strips_;
};

class PaperWindow : public QScrollArea, public PaperSink {
  Q_OBJECT
 public:
  PaperWindow(const QString& title, int width_dots);

  // Called on the printer's thread: draws there, shows on the window's thread.
  void Printed(const JobInfo& job, const std::vector<paper::Item>& items) override;
  std::string JobDone(const JobInfo&, const std::vector<paper::Item>&, std::string*) override {
    return {};
  }

 private:
  void Show(const QImage& strip);

  int width_;
  PaperRoll* roll_;
};

}  // namespace printersim
