// While a window's controls are made, the application's font is the window's. Qt lays out a new
// line edit's (empty) text once in the application's font before the edit takes its own; with the
// window's font already loaded that costs nothing, where the application's would load a second
// face at every start. The application's font is back once the controls exist, so nothing made
// later, and nothing shown, sees the difference.
#pragma once

#include <QApplication>
#include <QFont>

namespace dk {

class ApplicationFontScope {
 public:
  explicit ApplicationFontScope(const QFont& font)
      : saved_(QApplication::font()), changed_(!(saved_ == font)) {
    if (changed_) QApplication::setFont(font);
  }
  ~ApplicationFontScope() {
    if (changed_) QApplication::setFont(saved_);
  }
  ApplicationFontScope(const ApplicationFontScope&) = delete;
  ApplicationFontScope& operator=(const ApplicationFontScope&) = delete;

 private:
  QFont saved_;
  bool changed_;
};

}  // namespace dk
