// The Bluetooth tool's real window, built offscreen, with message boxes recorded, and the
// program-wide link put back to "nothing open" around every test.
#pragma once

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dialogkit/dialog.h"
#include "dialogkit/messagebox.h"
#include "gtest/gtest.h"
#include "quellin/links/LinkState.h"
#include "quellin/resources/templates.h"
#include "quellin/shell/MyDlg.h"
#include "quellin/shell/WindowRules.h"

namespace qtest {

using namespace quellin;

using Bytes = std::vector<unsigned char>;

// The device that a descriptor or a path refers to.
inline dev_t DeviceOf(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 ? st.st_rdev : 0;
}
inline dev_t DeviceOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_rdev : 0;
}

// Reads from a pty master until want bytes came or timeoutMs passed. Unlike a plain read loop it
// rides out the moments when the program has the slave closed (a reopen), in which the master
// reports a hang-up.
inline Bytes ReadAcrossReopen(int master, std::size_t want, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  Bytes got;
  while (got.size() < want && Clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10) != 1) continue;
    unsigned char buf[256];
    const ssize_t n = read(master, buf, std::min(sizeof buf, want - got.size()));
    if (n > 0)
      got.insert(got.end(), buf, buf + n);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // slave closed for now
  }
  return got;
}

inline void ResetLink() {
  g_hLink.Close();
  g_bConnected = false;
}

class QuellinWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLink();
    dlg.Create();
  }
  void TearDown() override { ResetLink(); }

  void Click(int id) { QTest::mouseClick(dlg.GetDlgItem(id), Qt::LeftButton); }

  // Types into the editable field of a combo, as the user would, replacing what it showed.
  void TypeInto(int comboId, const std::string& text) {
    auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(comboId));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->lineEdit(), nullptr);
    combo->lineEdit()->selectAll();
    QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(combo->lineEdit(), QString::fromStdString(text));
  }

  void TypeEdit(int editId, const std::string& text) {
    auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(editId));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(text));
  }

  // The window against one row of the state table.
  void ExpectState(LinkView view) {
    const WindowRules r = RulesFor(view);
    const bool connected = view != LinkView::Disconnected;
    EXPECT_EQ(g_bConnected, connected);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_CONNECTION), r.connectionText);
    for (int id : {IDC_NAME_SET, IDC_PASSWORD_SET, IDC_PASSWORD_QUERY})
      EXPECT_EQ(dlg.IsDlgItemEnabled(id), r.commandsEnabled) << "control " << id;
    for (int id : {IDC_PORT, IDC_BAUD})
      EXPECT_EQ(dlg.IsDlgItemEnabled(id), r.portChoiceEnabled) << "control " << id;
    for (int id : {IDC_BAUD, IDC_BAUD_LABEL})
      EXPECT_EQ(dlg.IsDlgItemVisible(id), r.baudShown) << "control " << id;
    switch (view) {
      case LinkView::Disconnected:
        EXPECT_TRUE(g_hLink.IsZero());
        break;
      case LinkView::ConnectedSerial:
      case LinkView::ConnectedUsb:
        EXPECT_TRUE(g_hLink.IsOpen());
        break;
      case LinkView::ConnectedUsbOpenFailed:
        EXPECT_TRUE(g_hLink.IsInvalid());
        break;
    }
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& r : recorder.records()) out.push_back(r.text);
    return out;
  }

  dk::ScopedRecorder recorder;
  CMyDlg dlg;
};

}  // namespace qtest
