// Widgets for template entries, one kind each, with the platform's look and behaviour set up.
#pragma once

#include <QCheckBox>
#include <QRadioButton>

#include "dialogkit/template.h"

namespace dk {

// An automatic radio button: a click checks it, never unchecks it (the window unchecks the others
// of its group). Qt's own exclusivity is off: groups follow the template, not the parent widget.
// A click anywhere in the control's rectangle counts, as on the platform (not only on the text).
class AutoRadioButton : public QRadioButton {
  Q_OBJECT
 public:
  explicit AutoRadioButton(const QString& text, QWidget* parent = nullptr);

 protected:
  void nextCheckState() override { setChecked(true); }
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class AutoCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The widget for one template entry, child of `parent`, geometry not yet set.
QWidget* CreateControlWidget(const ControlTemplate& t, QWidget* parent);

}  // namespace dk
