// Fitting a control's text: widen it into free room to its right, else a slightly smaller font.
#include <QWidget>
#include <algorithm>

#include "dialogkit/internal/dialog_window.h"
#include "dialogkit/internal/text_measure.h"

namespace dk {

namespace {

bool Fits(const Control& c) {
  QSize lack = TextShortfall(c);
  return lack.width() <= 0 && lack.height() <= 0;
}

// A control still at its template rectangle in the window's own font (not one set on it) is as a
// reset would leave it: setting that font again would only replay its font-change handling (a new
// text layout, a new size hint; in an address control four of each) for nothing. Combos are reset
// in any case: their font change gives the font to their list, a window of its own that does not
// inherit it.
bool AsMade(const Control& c) {
  switch (c.tmpl->kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::Label:
    case ControlKind::GroupBox:
    case ControlKind::IpAddress:
      break;
    default:
      return false;
  }
  const QWidget* w = c.widget;
  return !w->testAttribute(Qt::WA_SetFont) && w->geometry() == c.baseRect &&
         w->font() == c.baseFont;
}

bool VerticallyOverlap(const QRect& a, const QRect& b) {
  return a.top() <= b.bottom() && b.top() <= a.bottom();
}

bool Inside(const QRect& outer, const QRect& inner) {
  return outer.left() <= inner.left() && inner.right() <= outer.right() &&
         outer.top() <= inner.top() && inner.bottom() <= outer.bottom();
}

}  // namespace

void DialogWindow::EndBuilding() {
  if (!building_) return;
  building_ = false;
  for (Control& c : controls_) FitControl(c);
}

void DialogWindow::FitControl(Control& c) {
  if (building_) return;
  ControlKind kind = c.tmpl->kind;
  if (kind == ControlKind::Icon || kind == ControlKind::Edit) return;  // no caption; edits scroll
  QWidget* w = c.widget;
  if (!AsMade(c)) {
    w->setGeometry(c.baseRect);
    w->setFont(c.baseFont);
  }
  QSize lack = TextShortfall(c);
  if (lack.width() <= 0 && lack.height() <= 0) return;

  if (lack.width() > 0) {
    // Room to the right: up to the window's edge, the next control on the same band, or the
    // inner edge of the frame that holds the control.
    const QRect r = c.baseRect;
    int limit = clientSize_.width();
    for (const Control& o : controls_) {
      if (&o == &c) continue;
      QRect g = o.widget->geometry();
      if (o.tmpl->kind == ControlKind::GroupBox && Inside(g, r)) {
        limit = std::min(limit, g.right() + 1 - std::max(2, units_.cx / 2));
      } else if (VerticallyOverlap(g, r) && g.left() > r.left()) {
        limit = std::min(limit, g.left());
      }
    }
    int width = std::min(r.width() + lack.width(), limit - r.left());
    if (width > r.width()) w->resize(width, r.height());
    if (Fits(c)) return;
  }

  // A slightly smaller font, in half-point steps down to four fifths of the size.
  QFont f = c.baseFont;
  const qreal size = f.pointSizeF();
  if (size > 0) {
    for (qreal s = size - 0.5; s >= size * 0.8 - 1e-6; s -= 0.5) {
      f.setPointSizeF(s);
      w->setFont(f);
      if (Fits(c)) return;
    }
  } else if (f.pixelSize() > 0) {
    const int px = f.pixelSize();
    for (int s = px - 1; s * 5 >= px * 4; --s) {
      f.setPixelSize(s);
      w->setFont(f);
      if (Fits(c)) return;
    }
  }
  // Nothing helped: the layout check reports the control as it is.
  w->setFont(c.baseFont);
}

}  // namespace dk
