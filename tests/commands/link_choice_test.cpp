// Every printing and device command through recording links: which port each handler opens with
// which of the window's choices, that it holds the link only while it writes, and what a write
// refused in the middle of a command does. The bytes on real ports are the business of the
// other tests of this folder.
#include "tests/commands/deliver_fixture.h"
#include "tests/commands/recording_link.h"
#include "tillora/protocol/DeviceCommands.h"

using namespace tillora;

// gtest finds the printer of a scoped enum in the enum's own namespace.
void PrintTo(PortKind kind, std::ostream* os) {
  *os << PortKindName(kind);
}

namespace {

using namespace cmdtest;

constexpr std::uint32_t kPrinterAddress = 0x0A000102;  // 10.0.1.2: never connected, only recorded

struct Handler {
  const char* name;
  void (CPosDlg::*run)();
  std::size_t strings;  // byte strings of the command
};
const Handler kHandlers[] = {
    {"cutter", &CPosDlg::OnCutter, 1},
    {"drawer kick", &CPosDlg::OnOpDrawer, 1},
    {"bar height", &CPosDlg::OnKillfocusHeight, 1},
    {"barcode", &CPosDlg::OnPrintBarCode, 2},
    {"test page", &CPosDlg::OnTraditionalChineseTest, 1},
    {"text print", &CPosDlg::OnPrint, 1},
};

// A window whose choices differ from every default, with something to print in each group.
void Prepare(MainWindow& w, PortKind kind) {
  w.SetPrinterAddress(kPrinterAddress);
  w.SetContent("123456");
  w.SetRepeat("1");
  w.dlg.SetDlgItemText(IDC_HEIGHT, "80");
  w.dlg.ComboSetCurSel(IDC_BARCODE_TYPE, 3);
  w.dlg.m_portKind = kind;
  w.dlg.m_comName = "COM3";
  w.dlg.m_baudRate = 38400;
  w.dlg.m_lptName = "LPT2";
}

TEST(LinkChoice, EveryHandlerOpensOneLinkOfTheChosenKindWithTheWindowsChoices) {
  for (PortKind kind : {PortKind::Enet, PortKind::Com, PortKind::Lpt, PortKind::Usb}) {
    for (const Handler& h : kHandlers) {
      // Text printing writes through the window's own kept USB link, never a fresh one.
      if (kind == PortKind::Usb && h.run == &CPosDlg::OnPrint) continue;
      SCOPED_TRACE(std::string(PortKindName(kind)) + " " + h.name);
      ScopedVirtualClock clock;
      dk::ScopedRecorder boxes;
      ScopedRecordingLinks links;
      MainWindow w;
      Prepare(w, kind);

      (w.dlg.*h.run)();

      EXPECT_TRUE(boxes.records().empty());
      ASSERT_EQ(links.log.made.size(), 1u);
      const LinkLog::Made& link = links.log.made[0];
      EXPECT_EQ(link.kind, kind);
      ASSERT_EQ(link.opens.size(), 1u);
      const PortChoice& opened = link.opens[0];
      EXPECT_EQ(opened.kind, kind);
      EXPECT_EQ(opened.comName, "COM3");
      EXPECT_EQ(opened.baudRate, 38400u);
      EXPECT_EQ(opened.lptName, "LPT2");
      if (kind == PortKind::Enet) {
        EXPECT_EQ(opened.address, kPrinterAddress);
      }
      EXPECT_EQ(link.writes.size(), h.strings);
      EXPECT_TRUE(link.closed);  // closed before the handler returned
      EXPECT_FALSE(w.dlg.m_usbLink.IsOpen());
    }
  }
}

TEST(LinkChoice, ARefusedStringEndsTheCommandAndTheRestIsNotWritten) {
  for (PortKind kind : {PortKind::Enet, PortKind::Com, PortKind::Lpt, PortKind::Usb}) {
    SCOPED_TRACE(PortKindName(kind));
    ScopedVirtualClock clock;
    LanguageScope english(1);
    dk::ScopedRecorder boxes;
    ScopedRecordingLinks links;
    links.log.refuseWriteAt = 1;  // the barcode's command goes out, its text line is refused
    bool heldAtMessage = false;
    boxes.recorder().onShow = [&](const dk::MessageRecord&) {
      heldAtMessage = !links.log.made.empty() && !links.log.made[0].closed;
    };
    MainWindow w;
    Prepare(w, kind);

    w.dlg.OnPrintBarCode();

    ASSERT_EQ(links.log.made.size(), 1u);
    EXPECT_EQ(links.log.made[0].writes.size(), 1u);
    EXPECT_EQ(links.log.made[0].refusedWrites, 1);
    ExpectOneMessage(boxes.records(), {"Error", "Send datas failed!", dk::Icon::Stop});
    EXPECT_TRUE(heldAtMessage);  // the message is shown before the link lets go
    EXPECT_EQ(clock.sleeps(), std::vector<unsigned>{100});  // the barcode's wait still follows
  }
}

TEST(LinkChoice, ALinkThatDoesNotOpenGetsNoWriteAndEachHandlerItsOwnMessage) {
  struct Case {
    const char* name;
    void (CPosDlg::*run)();
    PortKind kind;
    const char* text;  // English interface; empty: no message at all
  };
  const Case cases[] = {
      {"cutter", &CPosDlg::OnCutter, PortKind::Enet,
       "Connect failed!Please make sure the ip address is correct!"},
      {"cutter", &CPosDlg::OnCutter, PortKind::Com, "Connect failed!"},
      {"cutter", &CPosDlg::OnCutter, PortKind::Lpt, "Connect failed!"},
      {"cutter", &CPosDlg::OnCutter, PortKind::Usb, "Connect failed!"},
      {"text print", &CPosDlg::OnPrint, PortKind::Enet, "Connect failed!"},
      {"text print", &CPosDlg::OnPrint, PortKind::Com, "Connect failed!"},
      {"test page", &CPosDlg::OnTraditionalChineseTest, PortKind::Enet, ""},
      {"test page", &CPosDlg::OnTraditionalChineseTest, PortKind::Lpt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PortKindName(c.kind)) + " " + c.name);
    ScopedVirtualClock clock;
    LanguageScope english(1);
    dk::ScopedRecorder boxes;
    ScopedRecordingLinks links;
    links.log.refuseOpen = true;
    MainWindow w;
    Prepare(w, c.kind);

    (w.dlg.*c.run)();

    ASSERT_EQ(links.log.made.size(), 1u);
    EXPECT_EQ(links.log.made[0].opens.size(), 1u);
    EXPECT_TRUE(links.log.made[0].writes.empty());
    EXPECT_EQ(links.log.made[0].refusedWrites, 0);
    if (*c.text == '\0') {
      EXPECT_TRUE(boxes.records().empty());
    } else {
      ExpectOneMessage(boxes.records(), {"Error", c.text, dk::Icon::Stop});
    }
    EXPECT_TRUE(clock.sleeps().empty());
  }
}

}  // namespace
