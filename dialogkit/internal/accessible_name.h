// The name a screen reader reads for a control that a label (or a group box) names.
#pragma once

class QLabel;
class QString;
class QWidget;

namespace dk {

// Names the control. An editable combo box's text field is a control of its own to a screen
// reader (it takes the typing), so it gets the same name; the combo box itself is read through
// its label's buddy relation, its name being its current text on Linux.
void SetAccessibleNameFromLabel(QWidget* control, const QString& name);

// The label whose buddy relation names the control: the label itself, or for a group box a
// hidden label beside the control carrying the box's title (Qt reads a group box as a label only
// for the controls it holds as children, and a dialog's controls are all siblings). nullptr when
// the widget is neither a label nor a group box.
QLabel* ReadableLabel(QWidget* labelOrGroup, QWidget* control);

// After the label's or group box's text changed: the control's names follow it.
void LabelTextChanged(QWidget* labelOrGroup, QWidget* control, const QString& text);

}  // namespace dk
