/*
 * Walks a built window's controls in order and reports those that reach outside the client area or
 * lack room for their text.
 */
#include "dialogkit/layout_check.h"

#include <QWidget>

#include "dialogkit/internal/dialog_window.h"
#include "dialogkit/internal/text_measure.h"

namespace dk {

std::vector<LayoutProblem> CheckLayout(const CDialog& dlg) {
  std::vector<LayoutProblem> problems;
  const DialogWindow* dw = DialogWindow::Of(dlg);
  if (!dw) return problems;
  const QRect area = dw->client()->rect();
  for (const Control& c : dw->controls()) {
    std::string text = ControlText(c).toStdString();
    if (!area.contains(c.widget->geometry())) problems.push_back({c.tmpl->id, text, "outside"});
    QSize lack = TextShortfall(c);
    // Tested apart from the check above, so one control can give two entries.
    if (lack.width() > 0 || lack.height() > 0) problems.push_back({c.tmpl->id, text, "clipped"});
  }
  return problems;
}

}  // namespace dk
