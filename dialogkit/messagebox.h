// Message boxes: one OK button, a title, a text and an icon, shown through one replaceable
// presenter.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace dk {

enum class Icon { None, Stop, Exclamation, Information };

struct MessageRecord {
  std::string text;  // UTF-8; "\n" is a line break
  std::string title;
  Icon icon = Icon::None;
  std::string ownerCaption;  // caption of the owner window, empty without owner
};

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Shows the box and returns when the user has closed it (IDOK = 1).
  virtual int Show(QWidget* owner, const MessageRecord& message) = 0;
};

// The presenter in force; the default shows a real modal QMessageBox.
MessagePresenter& CurrentPresenter();
// Replaces the presenter (nullptr restores the default). The caller keeps ownership.
void SetPresenter(MessagePresenter* presenter);

// Shows a message box through the current presenter.
int ShowMessage(QWidget* owner, const std::string& text, const std::string& title, Icon icon);

// Records every box instead of showing it; tests install it.
class RecordingPresenter : public MessagePresenter {
 public:
  int Show(QWidget* owner, const MessageRecord& message) override;
  std::vector<MessageRecord> records;
  // Called while the box would be open (for example to look at the window at that moment).
  std::function<void(const MessageRecord&)> onShow;
};

// Installs a RecordingPresenter for the life of the object.
class ScopedRecorder {
 public:
  ScopedRecorder();
  ~ScopedRecorder();
  ScopedRecorder(const ScopedRecorder&) = delete;
  ScopedRecorder& operator=(const ScopedRecorder&) = delete;
  RecordingPresenter& recorder() { return recorder_; }
  const std::vector<MessageRecord>& records() const { return recorder_.records; }

 private:
  RecordingPresenter recorder_;
  MessagePresenter* previous_;
};

}  // namespace dk
