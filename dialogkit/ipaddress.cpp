/*
 * Joins four line edits into one control that holds a 32-bit address. User input passes the digits
 * validator and then OnEdited, which caps the value and moves the focus on, while the event filter
 * handles the keys that cross from field to field. atFocusIn_ keeps the value a field is compared
 * with when it loses focus; the setters update it together with the text, so a value set by the
 * program is not reported later as the user's. FieldSize and DotWidth feed both layout and
 * painting, which keeps the dots in the gaps.
 */
#include "dialogkit/ipaddress.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

#include "dialogkit/internal/digits_validator.h"

namespace dk {

namespace {
constexpr int kFrame = 2;
}

CIpAddressCtrl::CIpAddressCtrl(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  auto* digits = new DigitsValidator(3, this);
  for (int i = 0; i < 4; ++i) {
    auto* f = new QLineEdit(this);
    f->setFrame(false);
    f->setAlignment(Qt::AlignCenter);
    f->setMaxLength(3);
    f->setValidator(digits);
    f->setAccessibleName(QStringLiteral("field %1 of 4").arg(i + 1));
    f->installEventFilter(this);
    // textEdited fires for the user's edits and not for setText, so neither SetFieldText nor the
    // capping in OnEdited calls OnEdited again.
    connect(f, &QLineEdit::textEdited, this, [this, i] { OnEdited(i); });
    fields_[i] = f;
  }
  // Focus given to the control as a whole lands in the first field.
  setFocusProxy(fields_[0]);
  setFocusPolicy(Qt::StrongFocus);
  setBackgroundRole(QPalette::Base);
}

// Returns the number of filled fields, and value may be null. A blank field counts as 0 in the
// address: 10, 0, blank, 1 gives 0x0A000001 and returns 3, so the count is what tells a blank from
// a zero.
int CIpAddressCtrl::GetAddress(std::uint32_t* value) const {
  std::uint32_t v = 0;
  int filled = 0;
  for (int i = 0; i < 4; ++i) {
    auto f = Field(i);
    if (f) ++filled;
    v = (v << 8) | static_cast<std::uint32_t>(f.value_or(0));
  }
  if (value) *value = v;
  return filled;
}

// Sets the fields without emitting fieldChanged, unlike SetField.
void CIpAddressCtrl::SetAddress(std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    // The first field is the highest byte: 0xC0A80001 is shifted by 24, 16, 8 and 0 and gives 192,
    // 168, 0 and 1.
    int v = static_cast<int>((value >> (8 * (3 - i))) & 0xFF);
    SetFieldText(i, v);
    atFocusIn_[i] = v;
  }
}

bool CIpAddressCtrl::IsBlank() const {
  return std::all_of(fields_.begin(), fields_.end(),
                     [](QLineEdit* f) { return f->text().isEmpty(); });
}

void CIpAddressCtrl::ClearAddress() {
  for (int i = 0; i < 4; ++i) {
    SetFieldText(i, std::nullopt);
    atFocusIn_[i] = std::nullopt;
  }
}

void CIpAddressCtrl::SetField(int index, std::optional<int> value) {
  if (index < 0 || index > 3) return;
  // Clamping comes before the comparison, so setting 300 in a field that holds 255 changes nothing
  // and emits nothing.
  if (value) value = std::clamp(*value, 0, 255);
  if (Field(index) == value) return;
  SetFieldText(index, value);
  atFocusIn_[index] = value;
  // A blank field is reported as -1, which no real value can be.
  emit fieldChanged(index, value.value_or(-1));
}

std::optional<int> CIpAddressCtrl::Field(int index) const {
  if (index < 0 || index > 3 || fields_[index]->text().isEmpty()) return std::nullopt;
  return std::min(fields_[index]->text().toInt(), 255);
}

QLineEdit* CIpAddressCtrl::fieldEdit(int index) const {
  return index >= 0 && index < 4 ? fields_[index] : nullptr;
}

void CIpAddressCtrl::SetFieldText(int index, std::optional<int> value) {
  fields_[index]->setText(value ? QString::number(*value) : QString());
}

int CIpAddressCtrl::IndexOf(QObject* o) const {
  for (int i = 0; i < 4; ++i) {
    if (fields_[i] == o) return i;
  }
  return -1;
}

void CIpAddressCtrl::FocusField(int index, bool selectAll) {
  if (index < 0 || index > 3) return;
  fields_[index]->setFocus(Qt::OtherFocusReason);
  if (selectAll) {
    fields_[index]->selectAll();
  } else {
    fields_[index]->end(false);
  }
}

void CIpAddressCtrl::OnEdited(int index) {
  QLineEdit* f = fields_[index];
  // The control cuts a value above 255 to 255, as soon as it is typed.
  if (!f->text().isEmpty() && f->text().toInt() > 255) f->setText(QStringLiteral("255"));
  // A third digit completes the field: the caret goes on to the next one.
  if (f->text().size() == 3 && f->cursorPosition() == 3 && index < 3) FocusField(index + 1, true);
}

bool CIpAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
  int i = IndexOf(watched);
  if (i < 0) return QWidget::eventFilter(watched, event);
  QLineEdit* f = fields_[i];
  switch (event->type()) {
    case QEvent::FocusIn:
      atFocusIn_[i] = Field(i);
      break;
    case QEvent::FocusOut: {
      auto* fe = static_cast<QFocusEvent*>(event);
      if (fe->reason() != Qt::PopupFocusReason && Field(i) != atFocusIn_[i]) {
        // The new value is stored before the signal goes out, so a slot that moves the focus does
        // not cause the same change to be reported twice.
        atFocusIn_[i] = Field(i);
        emit fieldChanged(i, Field(i).value_or(-1));
      }
      break;
    }
    case QEvent::KeyPress: {
      auto* ke = static_cast<QKeyEvent*>(event);
      // Combinations with Ctrl or Alt are left to the line edit.
      bool plain = !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
      if (plain && (ke->key() == Qt::Key_Period || ke->text() == QLatin1String("."))) {
        // '.' ends a field that holds digits; in an empty field it does nothing.
        if (!f->text().isEmpty() && !f->hasSelectedText() && i < 3) FocusField(i + 1, true);
        // The dot is eaten even when it moves nothing, as in the last field or over a selection.
        return true;
      }
      if (plain && ke->key() == Qt::Key_Backspace && f->cursorPosition() == 0 &&
          !f->hasSelectedText() && i > 0) {
        // Nothing is deleted by this key press; the caret lands at the end of the previous field,
        // where the next Backspace takes a digit.
        FocusField(i - 1, false);
        return true;
      }
      if (plain && ke->key() == Qt::Key_Left && f->cursorPosition() == 0 && i > 0) {
        FocusField(i - 1, false);
        return true;
      }
      if (plain && ke->key() == Qt::Key_Right && f->cursorPosition() == f->text().size() && i < 3) {
        FocusField(i + 1, false);
        // FocusField leaves the caret at the end, but moving right has to enter the next field
        // before its first digit.
        fields_[i + 1]->home(false);
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

int CIpAddressCtrl::DotWidth() const {
  return fontMetrics().horizontalAdvance(QLatin1Char('.')) + 4;
}

void CIpAddressCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutFields();
}

QSize CIpAddressCtrl::FieldSize() const {
  QRect inner = rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
  // Two frames and three dots come off the width before it is divided: 200 px with 8 px dots
  // leaves 196 - 24 = 172, or 43 per field. The lower bound of 1 keeps the width positive in a
  // very narrow control.
  return QSize(std::max(1, (inner.width() - 3 * DotWidth()) / 4), inner.height());
}

void CIpAddressCtrl::LayoutFields() {
  const QSize field = FieldSize();
  const int dot = DotWidth();
  int x = kFrame;
  for (auto* f : fields_) {
    f->setGeometry(QRect(QPoint(x, kFrame), field));
    x += field.width() + dot;
  }
}

void CIpAddressCtrl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    for (auto* f : fields_) f->setFont(font());
    // The dot's width depends on the font, so the fields must be placed again even though the
    // control's size has not changed.
    LayoutFields();
  }
}

void CIpAddressCtrl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionFrame opt;
  opt.initFrom(this);
  opt.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
  opt.midLineWidth = 0;
  opt.state |= QStyle::State_Sunken;
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
  // The dots stand between the fields; they are drawn, not widgets, so the four fields are the
  // control's only children for assistive tools.
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  for (int i = 0; i < 3; ++i) {
    QRect g = fields_[i]->geometry();
    // QRect::right() is the last pixel inside the field, so the dot's box starts one further and
    // fills exactly the gap that LayoutFields left.
    QRect dotRect(g.right() + 1, g.top(), DotWidth(), g.height());
    p.drawText(dotRect, Qt::AlignCenter, QStringLiteral("."));
  }
}

}  // namespace dk
