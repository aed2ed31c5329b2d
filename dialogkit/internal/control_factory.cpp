/*
 * Makes the Qt widget for each template entry and sets the options that depend on its kind and
 * style bits. CreateControlWidget chooses by kind and hands the larger cases to a helper.
 * Geometry, focus policy, enabled state and signal connections are left to the window, which calls
 * this for each entry while it is being built.
 */
#include "dialogkit/internal/control_factory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "dialogkit/internal/accessible_radio.h"
#include "dialogkit/internal/edit_text.h"
#include "dialogkit/ipaddress.h"

namespace dk {

AutoRadioButton::AutoRadioButton(const QString& text, QWidget* parent)
    : QRadioButton(text, parent) {
  // Done here so that the factory is in place before any tool can ask about the first radio
  // button.
  InstallAccessibleRadioFactory();
}

namespace {

QString Text(const ControlTemplate& t) {
  return QString::fromStdString(t.text);
}

QWidget* MakeButton(const ControlTemplate& t, QWidget* parent) {
  auto* b = new QPushButton(Text(t), parent);
  // Enter is routed by the window itself; Qt's own default-button logic stays out of the way.
  b->setAutoDefault(false);
  b->setDefault(t.kind == ControlKind::DefPushButton);
  b->setFlat(t.style & kFlat);
  return b;
}

QWidget* MakeLabel(const ControlTemplate& t, QWidget* parent) {
  auto* l = new QLabel(Text(t), parent);
  // Without this Qt guesses the format, and a text that looks like markup would be rendered
  // instead of shown as written.
  l->setTextFormat(Qt::PlainText);
  Qt::Alignment a = (t.style & kCentered) ? Qt::AlignHCenter : Qt::AlignLeft;
  a |= (t.style & kVCentered) ? Qt::AlignVCenter : Qt::AlignTop;
  l->setAlignment(a);
  l->setWordWrap(t.style & kMultiLine);
  return l;
}

// The multi-line style decides the widget class: QPlainTextEdit with it, QLineEdit without. Other
// code tells the two apart by qobject_cast.
QWidget* MakeEdit(const ControlTemplate& t, QWidget* parent) {
  if (t.style & kMultiLine) {
    auto* e = new QPlainTextEdit(parent);
    e->setPlainText(FromProgramText(t.text));
    // Tab moves on to the next control instead of entering a tab character.
    e->setTabChangesFocus(true);
    // An edit that scrolls sideways keeps long lines whole; otherwise they wrap at its width.
    e->setLineWrapMode((t.style & kAutoHScroll) ? QPlainTextEdit::NoWrap
                                                : QPlainTextEdit::WidgetWidth);
    e->setVerticalScrollBarPolicy((t.style & kVScroll) ? Qt::ScrollBarAlwaysOn
                                                       : Qt::ScrollBarAlwaysOff);
    return e;
  }
  auto* e = new QLineEdit(Text(t), parent);
  if (t.style & kCentered) e->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  return e;
}

QWidget* MakeCombo(const ControlTemplate& t, QWidget* parent) {
  auto* c = new QComboBox(parent);
  // Has to come first: the completer and the edit text belong to the line edit that this call
  // creates.
  c->setEditable(true);
  // A drop-down list adds nothing on Enter and does not complete what is typed.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setCompleter(nullptr);
  c->setDuplicatesEnabled(true);
  c->setEditText(Text(t));
  return c;
}

}  // namespace

// The parent owns the widget returned, which is never null: a kind with no case of its own gets a
// plain QWidget.
QWidget* CreateControlWidget(const ControlTemplate& t, QWidget* parent) {
  switch (t.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
      return MakeButton(t, parent);
    case ControlKind::CheckBox:
      return new AutoCheckBox(Text(t), parent);
    case ControlKind::RadioButton: {
      auto* r = new AutoRadioButton(Text(t), parent);
      // The dialog's controls share one parent, so Qt would treat its radio buttons as a single
      // group. The window unchecks the others by template group.
      r->setAutoExclusive(false);
      return r;
    }
    case ControlKind::Label:
      return MakeLabel(t, parent);
    case ControlKind::GroupBox: {
      auto* g = new QGroupBox(Text(t), parent);
      // A frame is drawn behind the controls it surrounds and never takes their clicks.
      g->setAttribute(Qt::WA_TransparentForMouseEvents);
      return g;
    }
    case ControlKind::Edit:
      return MakeEdit(t, parent);
    case ControlKind::ComboDropDown:
      return MakeCombo(t, parent);
    case ControlKind::IpAddress:
      return new CIpAddressCtrl(parent);
    case ControlKind::Icon: {
      auto* l = new QLabel(parent);
      // Keeps a picture smaller than the control in its upper left corner.
      l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return l;
    }
  }
  return new QWidget(parent);
}

}  // namespace dk
