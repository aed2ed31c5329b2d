/*
 * Describes the layer's radio buttons to assistive tools through an accessibility interface of
 * their own. Once the factory is installed, Qt calls it with a class name and an object, and it
 * answers only for AutoRadioButton.
 */
#include "dialogkit/internal/accessible_radio.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QRegularExpression>

#include "dialogkit/internal/control_factory.h"

namespace dk {

namespace {

class AccessibleRadio : public QAccessibleWidget {
 public:
  explicit AccessibleRadio(QWidget* w) : QAccessibleWidget(w, QAccessible::RadioButton) {
    addControllingSignal(QStringLiteral("clicked(bool)"));
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      QString s = button()->text();
      // Drops the mnemonic marks but keeps a doubled one as a single character: "&Yes" reads "Yes"
      // and "A && B" reads "A & B".
      s.remove(QRegularExpression(QStringLiteral("&(?!&)")));
      return s;
    }
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = button()->isChecked();
    return s;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (widget()->isEnabled()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& name) override {
    if (name == pressAction() && widget()->isEnabled()) {
      // click() takes the same path as the mouse, so the window unchecks the group's other buttons
      // and reports Clicked.
      button()->click();
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

 private:
  // The cast holds because the factory makes this interface for AutoRadioButton alone.
  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* Factory(const QString& key, QObject* object) {
  if (key == QLatin1String(AutoRadioButton::staticMetaObject.className()) && object &&
      object->isWidgetType()) {
    return new AccessibleRadio(static_cast<QWidget*>(object));
  }
  // Null lets Qt go on to its other factories.
  return nullptr;
}

}  // namespace

void InstallAccessibleRadioFactory() {
  // The static's initializer runs on the first call only, so later radio buttons do not install
  // the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace dk
