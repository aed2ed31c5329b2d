// CDialog: controls by id, their texts, states, edit selections and combo lists.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "dialogkit/dialog.h"
#include "dialogkit/internal/accessible_name.h"
#include "dialogkit/internal/dialog_window.h"
#include "dialogkit/internal/edit_text.h"
#include "dialogkit/ipaddress.h"

namespace dk {

namespace {

// Aborts when the widget is not a combo box, so callers use the result without a null check.
QComboBox* ComboOf(const Control& c) {
  auto* combo = qobject_cast<QComboBox*>(c.widget);
  if (!combo) {
    std::fprintf(stderr, "control %d is not a combo box\n", c.tmpl->id);
    std::abort();
  }
  return combo;
}

// The combo's list changes without the field changing: Qt selects or clears on its own, the
// platform's list does not.
class KeepField {
 public:
  // Takes the field's text and the selected index as they stand, so it has to be built before the
  // list is touched.
  explicit KeepField(QComboBox* c)
      : combo_(c), text_(c->currentText()), index_(c->currentIndex()) {}
  // The caller passes the index the old selection has after the change. The index goes first
  // because selecting an entry writes that entry's text into the field; the saved text is then put
  // back over it. The other way round, text the user had typed would be lost.
  void Restore(int index) {
    combo_->setCurrentIndex(index);
    if (combo_->currentText() != text_) combo_->setEditText(text_);
  }
  int index() const { return index_; }

 private:
  QComboBox* combo_;
  QString text_;
  int index_;
};

}  // namespace

QWidget* CDialog::GetDlgItem(int id) const {
  return Item(id).widget;
}

bool CDialog::HasDlgItem(int id) const {
  // Without a window there are no controls to look up, so the answer is false.
  return window_ && window_->Find(id);
}

namespace {

// The controls a label or group box names follow its new text.
void RenameLabelled(DialogWindow& window, int labelId, const QString& text) {
  // labelled holds pairs of a label's id and the id of a control it names, and one label may have
  // several. Ids that have no control are skipped.
  Control* label = window.Find(labelId);
  auto [first, last] = window.labelled.equal_range(labelId);
  for (auto it = first; it != last; ++it) {
    if (Control* named = window.Find(it->second))
      LabelTextChanged(label->widget, named->widget, text);
  }
}

}  // namespace

// The widget's type decides how the text is set; a widget of none of these types keeps what it
// shows. Controls named by a label or group box take the new text as their accessible name.
void CDialog::SetDlgItemText(int id, const std::string& text) {
  Control& c = Item(id);
  QWidget* w = c.widget;
  const QString q = QString::fromStdString(text);
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    QString plain = FromProgramText(text);
    // A multi-line edit reports no change for a text the program sets (a single-line one does).
    if (e->toPlainText() != plain) {
      // setPlainText signals the change while it runs, and the window's handler stays silent for
      // the id held in quietEdit. The former value is put back instead of a fixed one, so a nested
      // call does not end the quiet of an outer one.
      const int outer = window_->quietEdit;
      window_->quietEdit = id;
      e->setPlainText(plain);
      window_->quietEdit = outer;
    }
  } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
    // Setting an equal text would still move the caret to the end and drop the undo history, so it
    // is left out.
    if (l->text() != q) l->setText(q);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (combo->currentText() != q) combo->setEditText(q);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(q);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(q);
    RenameLabelled(*window_, id, q);
  } else if (auto* lab = qobject_cast<QLabel*>(w)) {
    lab->setText(q);
    RenameLabelled(*window_, id, q);
  } else if (auto* ip = qobject_cast<CIpAddressCtrl*>(w)) {
    // Each part fills one field, and a missing or non-numeric part empties its field. "10.1" gives
    // 10, 1, empty, empty; "10.0..7" gives 10, 0, empty, 7. Parts after the fourth are ignored.
    QStringList parts = q.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
      bool ok = false;
      int v = i < parts.size() ? parts[i].trimmed().toInt(&ok) : 0;
      ip->SetField(i, ok ? std::optional<int>(v) : std::nullopt);
    }
  }
  window_->FitControl(c);
}

// Reads back by the same widget types that SetDlgItemText writes; a widget of another type gives
// an empty string.
std::string CDialog::GetDlgItemText(int id) const {
  QWidget* w = Item(id).widget;
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return ToProgramText(e->toPlainText());
  if (auto* l = qobject_cast<QLineEdit*>(w)) return l->text().toStdString();
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().toStdString();
  if (auto* lab = qobject_cast<QLabel*>(w)) return lab->text().toStdString();
  if (auto* ip = qobject_cast<CIpAddressCtrl*>(w)) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
      // The three dots are written even around empty fields: 10, empty, empty, 7 becomes "10...7",
      // which SetDlgItemText splits into the same four fields.
      if (i) out += '.';
      if (auto f = ip->Field(i)) out += std::to_string(*f);
    }
    return out;
  }
  return std::string();
}

void CDialog::EnableDlgItem(int id, bool enable) {
  Item(id).widget->setEnabled(enable);
}

bool CDialog::IsDlgItemEnabled(int id) const {
  return Item(id).widget->isEnabled();
}

void CDialog::ShowDlgItem(int id, bool show) {
  Item(id).widget->setVisible(show);
}

bool CDialog::IsDlgItemVisible(int id) const {
  const Control& c = Item(id);
  // Asked relative to the client area, so a control that is not hidden counts as visible even
  // before the window itself is shown.
  return c.widget->isVisibleTo(window_->client());
}

// Any value but 0 checks the button. setChecked does not raise the clicked signal the window
// listens to, so no Clicked event follows and other radio buttons of the group stay as they are.
void CDialog::CheckDlgButton(int id, int check) {
  if (auto* b = qobject_cast<QAbstractButton*>(Item(id).widget)) b->setChecked(check != 0);
}

int CDialog::IsDlgButtonChecked(int id) const {
  auto* b = qobject_cast<QAbstractButton*>(Item(id).widget);
  return b && b->isChecked() ? 1 : 0;
}

// Selects the control's whole text as well, so that typing replaces it; SetFocusTo moves only the
// focus.
void CDialog::GotoDlgCtrl(int id) {
  window_->Focus(Item(id), true);
}

void CDialog::SetFocusTo(int id) {
  window_->Focus(Item(id), false);
}

int CDialog::GetFocusId() const {
  if (!window_) return 0;
  // The window's own focus widget is asked, not the application's, so the answer holds while
  // another window is active. ControlOf leads from an inner widget, such as a combo's field, to
  // its control.
  const Control* c = window_->ControlOf(window_->widget()->focusWidget());
  return c ? c->tmpl->id : 0;
}

// start and end count positions in the program's form of the text and are converted for the
// widget. A negative end, or one past the text, means the end: with 5 characters, (2, -1) selects
// 2 to 5 and (9, 9) puts the caret at 5.
void CDialog::EditSetSel(int id, int start, int end) {
  QWidget* w = Item(id).widget;
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    const QString text = e->toPlainText();
    // Measured in program positions, because start and end are compared with it before they are
    // converted.
    const int length = WidgetToProgramPos(text, static_cast<int>(text.size()));
    QTextCursor cursor = e->textCursor();
    if (start < 0) {
      // A start of -1 takes the selection away and leaves the caret where it is.
      cursor.clearSelection();
    } else {
      if (end < 0 || end > length) end = length;
      start = std::min(start, length);
      // The first call places anchor and caret together, the second moves only the caret, which
      // therefore ends up at end.
      cursor.setPosition(ProgramToWidgetPos(text, start));
      cursor.setPosition(ProgramToWidgetPos(text, end), QTextCursor::KeepAnchor);
    }
    // textCursor() gave a copy; the edit changes only when the cursor is handed back.
    e->setTextCursor(cursor);
  } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
    const QString text = l->text();
    const int length = WidgetToProgramPos(text, static_cast<int>(text.size()));
    if (start < 0) {
      l->deselect();
      return;
    }
    if (end < 0 || end > length) end = length;
    start = std::min(start, length);
    int from = ProgramToWidgetPos(text, start);
    int to = ProgramToWidgetPos(text, end);
    // An end before start makes the length negative, which Qt accepts.
    l->setSelection(from, to - from);
  }
}

// Gives program positions, the lower one first wherever the caret is. Either pointer may be null,
// and a control that is no edit gives 0 and 0.
void CDialog::EditGetSel(int id, int* start, int* end) const {
  QWidget* w = Item(id).widget;
  int s = 0;
  int e = 0;
  if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
    const QString text = pe->toPlainText();
    QTextCursor cursor = pe->textCursor();
    s = WidgetToProgramPos(text, cursor.selectionStart());
    e = WidgetToProgramPos(text, cursor.selectionEnd());
  } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
    const QString text = l->text();
    if (l->hasSelectedText()) {
      s = WidgetToProgramPos(text, l->selectionStart());
      e = WidgetToProgramPos(text, l->selectionEnd());
    } else {
      // A line edit reports a selection start of -1 when nothing is selected, so the caret serves
      // as both ends.
      s = e = WidgetToProgramPos(text, l->cursorPosition());
    }
  }
  if (start) *start = s;
  if (end) *end = e;
}

// Returns the index where the entry landed. Field text and selected entry stay as they were.
int CDialog::ComboAddString(int id, const std::string& text) {
  Control& c = Item(id);
  QComboBox* combo = ComboOf(c);
  const QString q = QString::fromStdString(text);
  int at = combo->count();
  if (c.tmpl->style & kSorted) {
    // Sorted lists compare without regard to case; an equal entry goes after those already there.
    at = 0;
    // Relies on the list being in order already. Adding "BETA" to "apple", "Beta", "cherry" passes
    // the first two and stops at 2.
    while (at < combo->count() &&
           QString::compare(combo->itemText(at), q, Qt::CaseInsensitive) <= 0)
      ++at;
  }
  KeepField keep(combo);
  combo->insertItem(at, q);
  int index = keep.index();
  // An entry put at or before the selected one pushes it down: selection 2 with an insert at 1
  // becomes 3. No selection (-1) stays -1, which also undoes Qt's selecting the first entry of an
  // empty combo.
  if (index >= at) ++index;
  keep.Restore(index);
  window_->FitControl(c);
  return at;
}

// Returns the number of entries left, or -1 for an index outside the list.
int CDialog::ComboDeleteString(int id, int index) {
  Control& c = Item(id);
  QComboBox* combo = ComboOf(c);
  if (index < 0 || index >= combo->count()) return -1;
  KeepField keep(combo);
  int current = keep.index();
  combo->removeItem(index);
  // Deleting the selected entry leaves no selection; the field keeps its text.
  if (current == index) {
    current = -1;
  } else if (current > index) {
    // The selected entry moved up by one: with 3 selected, deleting 1 makes it 2.
    --current;
  }
  keep.Restore(current);
  window_->FitControl(c);
  return combo->count();
}

int CDialog::ComboGetCount(int id) const {
  return ComboOf(Item(id))->count();
}

int CDialog::ComboGetCurSel(int id) const {
  return ComboOf(Item(id))->currentIndex();
}

// No SelChange event follows, since the window listens to activated, which Qt raises only for the
// user's choice.
int CDialog::ComboSetCurSel(int id, int index) {
  QComboBox* combo = ComboOf(Item(id));
  if (index < 0 || index >= combo->count()) {
    // An index outside the list clears the selection and the field.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
    return -1;
  }
  combo->setCurrentIndex(index);
  combo->setEditText(combo->itemText(index));
  return index;
}

std::string CDialog::ComboGetLBText(int id, int index) const {
  QComboBox* combo = ComboOf(Item(id));
  if (index < 0 || index >= combo->count()) return std::string();
  return combo->itemText(index).toStdString();
}

// The search is circular and ignores case. With 4 entries and startAfter 2 it looks at 3, 0, 1, 2,
// so the starting entry comes last; -1 begins at the top.
int CDialog::ComboFindString(int id, int startAfter, const std::string& prefix) const {
  QComboBox* combo = ComboOf(Item(id));
  const int n = combo->count();
  if (n == 0) return -1;
  // Keeps startAfter + step at 0 or more, as the remainder needs; an index outside the list starts
  // from the top.
  if (startAfter < -1 || startAfter >= n) startAfter = -1;
  const QString q = QString::fromStdString(prefix);
  for (int step = 1; step <= n; ++step) {
    int i = (startAfter + step) % n;
    if (combo->itemText(i).startsWith(q, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

// Empties the field too, unlike ComboDeleteString, which keeps its text.
void CDialog::ComboResetContent(int id) {
  Control& c = Item(id);
  QComboBox* combo = ComboOf(c);
  combo->clear();
  combo->setEditText(QString());
  window_->FitControl(c);
}

// Aborts when the control is of another kind, so the reference is always to a real IP control.
CIpAddressCtrl& CDialog::IpCtrl(int id) const {
  auto* ip = qobject_cast<CIpAddressCtrl*>(Item(id).widget);
  if (!ip) {
    std::fprintf(stderr, "control %d is not an IP address control\n", id);
    std::abort();
  }
  return *ip;
}

}  // namespace dk
