/*
 * Packs a message into a record and hands it to the presenter in force, which either opens a real
 * modal box or, when a recorder is installed, just stores the record. One global pointer picks the
 * presenter, and null there stands for the built-in one.
 */
#include "dialogkit/messagebox.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "dialogkit/busy_cursor.h"

namespace dk {

namespace {

QMessageBox::Icon QtIcon(Icon icon) {
  switch (icon) {
    case Icon::Stop:
      return QMessageBox::Critical;
    case Icon::Exclamation:
      return QMessageBox::Warning;
    case Icon::Information:
      return QMessageBox::Information;
    case Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// A real modal box: title, plain text (so "<" in a message is never read as markup), icon, OK.
class QtPresenter : public MessagePresenter {
 public:
  int Show(QWidget* owner, const MessageRecord& message) override {
    // The pointer turns null if the box is destroyed while exec runs, for instance along with its
    // owner window; the delete below then does nothing instead of freeing it twice.
    QPointer<QMessageBox> box = new QMessageBox(owner ? owner->window() : nullptr);
    box->setWindowTitle(QString::fromStdString(message.title));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(message.text));
    box->setIcon(QtIcon(message.icon));
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->exec();
    delete box.data();
    return 1;
  }
};

QtPresenter& DefaultPresenter() {
  static QtPresenter presenter;
  return presenter;
}

MessagePresenter* g_presenter = nullptr;

}  // namespace

MessagePresenter& CurrentPresenter() {
  return g_presenter ? *g_presenter : DefaultPresenter();
}

void SetPresenter(MessagePresenter* presenter) {
  g_presenter = presenter;
}

int ShowMessage(QWidget* owner, const std::string& text, const std::string& title, Icon icon) {
  MessageRecord record{text, title, icon,
                       owner ? owner->window()->windowTitle().toStdString() : std::string()};
  BusyCursorPause waitsForUser;
  return CurrentPresenter().Show(owner, record);
}

int RecordingPresenter::Show(QWidget*, const MessageRecord& message) {
  records.push_back(message);
  // The record is stored first, so the callback already finds it in records.
  if (onShow) onShow(message);
  return 1;
}

// Keeps the presenter it displaces, so recorders can nest as long as they are destroyed in reverse
// order.
ScopedRecorder::ScopedRecorder() : previous_(g_presenter) {
  SetPresenter(&recorder_);
}

ScopedRecorder::~ScopedRecorder() {
  SetPresenter(previous_);
}

}  // namespace dk
