// The module commands against ports that fail: a write that does not go out is reported, an
// answer that cannot be read is told apart from no answer, a text too long for its length byte is
// refused, and DC1/DC3 in the answer arrive as data.
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/clock.h"
#include "tests/quellin/quellin_fixture.h"
#include "tests/support/fake_usb_tree.h"
#include "tests/support/pty_pair.h"

using namespace quellin;

namespace {

using qtest::Bytes;

class QuellinFaults : public qtest::QuellinWindow {
 protected:
  void SetUp() override {
    QuellinWindow::SetUp();
    ASSERT_TRUE(pty.master.valid());
    testpty::MakeRaw(pty.master.get());
  }
  void ConnectTo(const std::string& port) {
    TypeInto(IDC_PORT, port);
    Click(IDC_CONNECTION);
  }
  bool Saw(const std::string& text) const {
    for (const auto& t : MessageTexts())
      if (t == text) return true;
    return false;
  }
  testpty::PtyPair pty = testpty::OpenPty();
};

// The module's side goes away while the port is held: every write fails (EIO), and each of the
// three commands says so instead of looking done.
TEST_F(QuellinFaults, SerialWriteThatFailsIsReportedForEveryCommand) {
  for (int id : {IDC_NAME_SET, IDC_PASSWORD_SET, IDC_PASSWORD_QUERY}) {
    SCOPED_TRACE(id);
    pty = testpty::OpenPty();
    ASSERT_TRUE(pty.master.valid());
    recorder.recorder().records.clear();
    ConnectTo(pty.slavePath);
    ExpectState(LinkView::ConnectedSerial);
    TypeEdit(IDC_NAME, "Printer");
    TypeEdit(IDC_PASSWORD, "1234");
    pty.master.reset();
    Click(id);
    EXPECT_TRUE(Saw("Send datas failed!"));
    // The reopen that follows a serial command fails too, and says so.
    EXPECT_TRUE(Saw("This port is being used or damaged"));
    if (g_bConnected) Click(IDC_CONNECTION);
  }
}

// Over USB the node is reopened before the bytes; a printer that went away leaves no device to
// write to, and each command says the bytes did not go out.
TEST_F(QuellinFaults, UsbWriteThatFailsIsReportedForEveryCommand) {
  testusb::FakeUsbTree tree;
  for (int id : {IDC_NAME_SET, IDC_PASSWORD_SET, IDC_PASSWORD_QUERY}) {
    SCOPED_TRACE(id);
    pty = testpty::OpenPty();
    ASSERT_TRUE(pty.master.valid());
    tree.Remove("1-1");
    tree.Add({.name = "1-1", .printer = "lp0", .nodeTarget = pty.slavePath});
    if (g_bConnected) Click(IDC_CONNECTION);
    ConnectTo("USB");
    ExpectState(LinkView::ConnectedUsb);
    TypeEdit(IDC_NAME, "Printer");
    TypeEdit(IDC_PASSWORD, "1234");
    recorder.recorder().records.clear();
    pty.master.reset();  // the node can no longer be opened or written
    Click(id);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Send datas failed!"});
  }
}

// A read that fails (the module's side hung up after the query) is not "no answer".
TEST_F(QuellinFaults, AnswerThatCannotBeReadIsToldApartFromNoAnswer) {
  ConnectTo(pty.slavePath);
  ExpectState(LinkView::ConnectedSerial);
  std::thread module([&] {
    const Bytes seen = qtest::ReadAcrossReopen(pty.master.get(), 3, 3000);
    if (seen.size() == 3) pty.master.reset();
  });
  Click(IDC_PASSWORD_QUERY);
  module.join();
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts()[0],
            "The answer of the Bluetooth module could not be read: the port failed.");
}

// The answer may hold DC1 and DC3: they arrive as data (a tty's software flow control would
// swallow them).
TEST_F(QuellinFaults, AnswerWithDc1AndDc3ArrivesWhole) {
  ConnectTo(pty.slavePath);
  std::thread module([&] {
    const Bytes seen = qtest::ReadAcrossReopen(pty.master.get(), 3, 3000);
    const Bytes answer = {0x13, '1', 0x11, '2'};
    if (seen.size() == 3) (void)!write(pty.master.get(), answer.data(), answer.size());
  });
  Click(IDC_PASSWORD_QUERY);
  module.join();
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_NE(MessageTexts()[0].find("Hexadecimal: 13 31 11 32"), std::string::npos)
      << MessageTexts()[0];
}

// A name or password longer than the length byte counts (255 bytes) is refused and nothing is
// sent; 255 bytes go out whole with L = FF.
TEST_F(QuellinFaults, TextsTooLongForTheLengthByteAreRefused) {
  ConnectTo(pty.slavePath);
  struct Case {
    int edit, button;
    std::string text;
    const char* refusal;  // nullptr: sent
  };
  const Case cases[] = {
      {IDC_NAME, IDC_NAME_SET, std::string(300, 'N'),
       "The Bluetooth name is longer than 255 bytes and was not sent."},
      {IDC_NAME, IDC_NAME_SET, std::string(127, 'N') + "\xE4\xB8\xAD",  // 127 + 2 GBK bytes
       nullptr},
      {IDC_PASSWORD, IDC_PASSWORD_SET, std::string(256, '1'),
       "The pairing password is longer than 255 bytes and was not sent."},
      {IDC_PASSWORD, IDC_PASSWORD_SET, std::string(255, '1'), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    recorder.recorder().records.clear();
    dlg.SetDlgItemText(c.edit, c.text);
    Click(c.button);
    const Bytes got = qtest::ReadAcrossReopen(pty.master.get(), 4 + 255, 400);
    if (c.refusal) {
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.refusal});
      EXPECT_TRUE(got.empty());
    } else {
      EXPECT_TRUE(MessageTexts().empty());
      ASSERT_GE(got.size(), 4u);
      EXPECT_EQ(got[3], c.edit == IDC_NAME ? 129u : 255u);
    }
  }
}

}  // namespace
