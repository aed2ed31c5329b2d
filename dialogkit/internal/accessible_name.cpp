/*
 * Keeps the names that screen readers use for controls in step with the label or group box that
 * names them. LabelTextChanged is the entry point for a new text; ReadableLabel finds or makes the
 * hidden label that stands in for a group box.
 */
#include "dialogkit/internal/accessible_name.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>

namespace dk {

namespace {

// The box's address in the object name lets a later call find the same hidden label again.
QString CarrierName(const QGroupBox* group) {
  return QStringLiteral("dk-group-title-%1").arg(reinterpret_cast<quintptr>(group));
}

}  // namespace

void SetAccessibleNameFromLabel(QWidget* control, const QString& name) {
  control->setAccessibleName(name);
  if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
    combo->lineEdit()->setAccessibleName(name);
}

QLabel* ReadableLabel(QWidget* labelOrGroup, QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(labelOrGroup)) return label;
  auto* group = qobject_cast<QGroupBox*>(labelOrGroup);
  if (!group || !control->parentWidget()) return nullptr;
  QWidget* parent = control->parentWidget();
  auto* carrier = parent->findChild<QLabel*>(CarrierName(group), Qt::FindDirectChildrenOnly);
  if (!carrier) {
    // The parent owns the label. An existing one is returned with its text unchanged, so
    // LabelTextChanged sets it.
    carrier = new QLabel(group->title(), parent);
    carrier->setObjectName(CarrierName(group));
    carrier->hide();  // the box's title is already on screen
  }
  return carrier;
}

void LabelTextChanged(QWidget* labelOrGroup, QWidget* control, const QString& text) {
  if (qobject_cast<QGroupBox*>(labelOrGroup)) {
    if (QLabel* carrier = ReadableLabel(labelOrGroup, control)) carrier->setText(text);
  }
  SetAccessibleNameFromLabel(control, text);
}

}  // namespace dk
