/*
 * Works out how many pixels a control's text lacks by comparing the font's metrics with the room
 * left for it, which mostly comes from the widget's style. TextShortfall picks the measuring
 * helper by the template's kind, and the helpers clamp at zero so that spare room never shows up
 * as a negative lack. ControlText gives the text that goes with such a result and reads it from
 * the live widget where it can.
 */
#include "dialogkit/internal/text_measure.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <climits>

#include "dialogkit/ipaddress.h"

namespace dk {

namespace {

QSize Lack(QSize need, QSize have) {
  // Width and height are clamped separately: a need of 50x10 in a room of 40x20 gives (10, 0), so
  // spare height does not offset missing width.
  return QSize(std::max(0, need.width() - have.width()),
               std::max(0, need.height() - have.height()));
}

QSize ButtonLack(QPushButton* b) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.rect = b->rect();
  opt.text = b->text();
  // The style may lay out flat, default and auto-default buttons differently, so these flags must
  // be set before it is asked for the contents rectangle.
  if (b->isFlat()) opt.features |= QStyleOptionButton::Flat;
  if (b->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
  if (b->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
  QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
  int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
  // TextShowMnemonic leaves the '&' of a shortcut out of the measured width, as it is not drawn.
  QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
  return Lack(QSize(text.width() + margin, text.height()), contents.size());
}

QSize CheckLack(QAbstractButton* b, bool radio) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.rect = b->rect();
  opt.text = b->text();
  QStyle* s = b->style();
  QRect contents = s->subElementRect(
      radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
  int indicator = s->pixelMetric(
      radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, &opt, b);
  QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
  // The width is what remains beside the indicator, while the text may use the full height of the
  // widget.
  QSize lack = Lack(text, QSize(contents.width(), b->height()));
  // The indicator can be taller than the text: with 13 px text, a 16 px indicator and a 14 px
  // widget, the height lacks 2.
  lack.setHeight(std::max(lack.height(), indicator - b->height()));
  return lack;
}

QSize LabelLack(QLabel* l) {
  if (l->text().isEmpty()) return QSize(0, 0);
  QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
  QFontMetrics fm = l->fontMetrics();
  QSize need;
  if (l->wordWrap()) {
    // The width is fixed and the height left open, so text that wraps to more lines shows up as
    // missing height. Width is lacking only when a piece that cannot be broken is wider than the
    // label.
    need = fm.boundingRect(QRect(0, 0, cr.width(), INT_MAX), Qt::TextWordWrap | l->alignment(),
                           l->text())
               .size();
  } else {
    // Without TextShowMnemonic an '&' is measured as an ordinary character.
    need = fm.size(0, l->text());
  }
  return Lack(need, cr.size());
}

QSize GroupLack(QGroupBox* g) {
  if (g->title().isEmpty()) return QSize(0, 0);
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = g->title();
  opt.lineWidth = 1;
  opt.midLineWidth = 0;
  opt.textAlignment = g->alignment();
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
  QSize text = g->fontMetrics().size(Qt::TextShowMnemonic, g->title());
  // The title keeps the same distance from the right border as from the left one.
  int need = label.left() + text.width() + label.left();
  // A title of 100 px that starts at 9 needs 118 px, so a box 110 px wide lacks 8.
  return QSize(std::max(0, need - g->width()), std::max(0, text.height() - g->height()));
}

int FrameWidth(QWidget* w) {
  return w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
}

QSize LineEditLack(QWidget* e) {
  int have = e->height() - 2 * FrameWidth(e);
  // Width is never reported as lacking, since a line edit scrolls sideways; the height must hold
  // one line inside the frame.
  return QSize(0, std::max(0, e->fontMetrics().height() - have));
}

QSize ComboLack(QComboBox* c) {
  QStyleOptionComboBox opt;
  opt.initFrom(c);
  opt.editable = true;
  opt.rect = c->rect();
  opt.subControls = QStyle::SC_All;
  QRect field =
      c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
  QFontMetrics fm = c->fontMetrics();
  // The current text is measured along with the items, as an editable combo can show text that is
  // not in its list.
  int widest = fm.horizontalAdvance(c->currentText());
  for (int i = 0; i < c->count(); ++i)
    widest = std::max(widest, fm.horizontalAdvance(c->itemText(i)));
  // The line edit inside keeps a small margin on each side of its text.
  int need = widest + 4;
  return Lack(QSize(need, fm.height()), field.size());
}

QSize IpLack(CIpAddressCtrl* ip) {
  // The fields' size as the control lays them out, whether or not it has done so yet.
  QFontMetrics fm(ip->font());
  // The room comes from FieldSize and not from the line edits' geometry, so the result does not
  // depend on a layout having run.
  return Lack(QSize(fm.horizontalAdvance(QStringLiteral("255")) + 2, fm.height()), ip->FieldSize());
}

QString StripMnemonic(const QString& s) {
  QString out;
  for (int i = 0; i < s.size(); ++i) {
    // Skipping the '&' and copying what follows turns "&Save" into "Save" and "&&" into "&"; a
    // lone '&' at the end is kept.
    if (s[i] == QLatin1Char('&') && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

}  // namespace

QSize TextShortfall(const Control& c) {
  QWidget* w = c.widget;
  // Polishing can change the font and the style's metrics, so it has to come before any measuring,
  // also for a widget not shown yet.
  w->ensurePolished();
  // The static casts below rely on the widget having been created with the class that belongs to
  // its template kind.
  switch (c.tmpl->kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
      return ButtonLack(static_cast<QPushButton*>(w));
    case ControlKind::CheckBox:
      return CheckLack(static_cast<QAbstractButton*>(w), false);
    case ControlKind::RadioButton:
      return CheckLack(static_cast<QAbstractButton*>(w), true);
    case ControlKind::Label:
      return LabelLack(static_cast<QLabel*>(w));
    case ControlKind::GroupBox:
      return GroupLack(static_cast<QGroupBox*>(w));
    case ControlKind::Edit:
      if (qobject_cast<QPlainTextEdit*>(w)) {
        auto* e = static_cast<QPlainTextEdit*>(w);
        // A multi-line edit needs room for one line of text only; the rest can be scrolled to.
        return QSize(0, std::max(0, e->fontMetrics().height() - e->viewport()->height()));
      }
      return LineEditLack(w);
    case ControlKind::ComboDropDown:
      return ComboLack(static_cast<QComboBox*>(w));
    case ControlKind::IpAddress:
      return IpLack(static_cast<CIpAddressCtrl*>(w));
    case ControlKind::Icon:
      return QSize(0, 0);
  }
  return QSize(0, 0);
}

QString ControlText(const Control& c) {
  QWidget* w = c.widget;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return StripMnemonic(b->text());
  if (auto* g = qobject_cast<QGroupBox*>(w)) return StripMnemonic(g->title());
  // A label's text is returned with any '&' in it, which matches how LabelLack measures it.
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    QString widest = combo->currentText();
    QFontMetrics fm = combo->fontMetrics();
    for (int i = 0; i < combo->count(); ++i) {
      if (fm.horizontalAdvance(combo->itemText(i)) > fm.horizontalAdvance(widest))
        widest = combo->itemText(i);
    }
    return widest;
  }
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  // Widgets without a text read above, such as a multi-line edit, fall back to the template's
  // text.
  return QString::fromStdString(c.tmpl->text);
}

}  // namespace dk
