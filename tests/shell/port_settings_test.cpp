// The four port radios and the port settings window.
#include <QComboBox>
#include <QLineEdit>

#include "platform/clock.h"
#include "shell_fixture.h"
#include "tests/support/fd_read.h"
#include "tests/support/pty_pair.h"
#include "tillora/protocol/DeviceCommands.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/BaudRateDlg.h"

using namespace tillora;

using namespace shelltest;

namespace {

// One row ties a port radio to the kind its click must store and to the state expected of the
// connect test, set IP and set ID buttons.
struct RadioCase {
  int radio;
  PortKind kind;
  bool networkButtons;
};
const RadioCase kRadios[] = {{IDC_PORT_ENET, PortKind::Enet, true},
                             {IDC_PORT_COM, PortKind::Com, false},
                             {IDC_PORT_LPT, PortKind::Lpt, false},
                             {IDC_PORT_USB, PortKind::Usb, false}};

// The two loops cover 16 ordered pairs, including a radio followed by itself. One window serves
// them all, so the first click of each pair sets the starting state.
TEST_F(MainWindowTest, EachPortRadioChecksItselfAloneAndEnablesNetworkButtonsForEnetOnly) {
  // Every transition from every kind, each by a real click.
  for (const auto& from : kRadios) {
    for (const auto& to : kRadios) {
      SCOPED_TRACE(std::to_string(from.radio) + " -> " + std::to_string(to.radio));
      Click(*dlg, from.radio);
      // Asserted rather than expected, because a transition from the wrong starting kind would
      // prove nothing.
      ASSERT_EQ(dlg->m_portKind, from.kind);
      // Sampled between the two clicks, so the later comparison shows whether the second click
      // altered the cutter control without assuming which state it has.
      const bool cutter = dlg->IsDlgItemEnabled(IDC_CUTTER);
      Click(*dlg, to.radio);
      EXPECT_EQ(dlg->m_portKind, to.kind);
      for (const auto& r : kRadios)
        EXPECT_EQ(dlg->IsDlgButtonChecked(r.radio), r.radio == to.radio) << r.radio;
      for (int id : {IDC_CONNECT_TEST, IDC_SET_IP, IDC_SET_ID})
        EXPECT_EQ(dlg->IsDlgItemEnabled(id), to.networkButtons) << id;
      // m_portRadio is 0 for Enet and -1 for the other three, so it cannot tell Com, Lpt and Usb
      // apart; m_portKind does that.
      EXPECT_EQ(dlg->m_portRadio, to.kind == PortKind::Enet ? 0 : -1);
      // Nothing else follows the port kind.
      EXPECT_EQ(dlg->IsDlgItemEnabled(IDC_CUTTER), cutter);
      for (int id : {IDC_STATE, IDC_PRINT, IDC_OPEN_DRAWER, IDC_PRINT_BARCODE, IDC_TRADITIONAL_TEST,
                     IDC_MODEL})
        EXPECT_TRUE(dlg->IsDlgItemEnabled(id)) << id;
    }
  }
  EXPECT_TRUE(recorder.records().empty());
}

TEST_F(MainWindowTest, ClickingTheChosenRadioAgainChangesNothingEvenAfterALaterExchange) {
  for (const auto& r : kRadios) {
    SCOPED_TRACE(r.radio);
    Click(*dlg, r.radio);
    Click(*dlg, r.radio);
    EXPECT_EQ(dlg->m_portKind, r.kind);
    EXPECT_EQ(dlg->IsDlgButtonChecked(r.radio), 1);
    // Members back into the controls (as the language switch does): the radio stays checked.
    dlg->UpdateData(false);
    // For Com, Lpt and Usb the member behind the exchange is -1, so this catches an exchange that
    // clears the radio the user chose.
    for (const auto& other : kRadios)
      EXPECT_EQ(dlg->IsDlgButtonChecked(other.radio), other.radio == r.radio) << other.radio;
  }
}

TEST_F(MainWindowTest, ChoosingAPortTakesTheForm) {
  dlg->SetDlgItemText(IDC_REPEAT, "12");
  dlg->SetDlgItemText(IDC_HEIGHT, "34");
  dlg->SetDlgItemText(IDC_CONTENT, "typed");
  Click(*dlg, IDC_PORT_LPT);
  // The values were put into the controls only. Finding them in the members shows that the radio
  // click itself ran the exchange, turning "12" into the number 12.
  EXPECT_EQ(dlg->m_repeatCount, 12);
  EXPECT_EQ(dlg->m_barHeight, 34);
  EXPECT_EQ(dlg->m_content, "typed");
}

// What the port settings window showed while it ran, and how it ended.
struct BaudSeen {
  std::string caption;
  // Holds one entry per rate in ascending order, so {0, 1, 0, 0} means that 19200 alone is
  // checked.
  std::vector<int>
      checked;  // radios IDC_BAUD_9600, IDC_BAUD_19200, IDC_BAUD_38400, IDC_BAUD_115200
  std::string com, lpt;
  std::vector<std::string> comList, lptList;
  std::string contentOfMain;
};

class PortSettingsTest : public MainWindowTest {
 protected:
  // Opens the window from the menu; `act` acts in it (and ends it).
  BaudSeen Run(std::function<void(dk::CDialog&)> act) {
    BaudSeen seen;
    // The hook must be in place before the menu command, which runs the window's modal loop. `act`
    // has to end the window, or Run would not return; `seen` outlives the hook's use of it.
    ScopedHook hook(ActLater([&seen, act, this](dk::CDialog& d) {
      seen.caption = d.window()->windowTitle().toStdString();
      for (int id : {IDC_BAUD_9600, IDC_BAUD_19200, IDC_BAUD_38400, IDC_BAUD_115200})
        seen.checked.push_back(d.IsDlgButtonChecked(id));
      seen.com = d.GetDlgItemText(IDC_BAUD_COM_PORT);
      seen.lpt = d.GetDlgItemText(IDC_BAUD_LPT_PORT);
      for (int i = 0; i < d.ComboGetCount(IDC_BAUD_COM_PORT); ++i)
        seen.comList.push_back(d.ComboGetLBText(IDC_BAUD_COM_PORT, i));
      for (int i = 0; i < d.ComboGetCount(IDC_BAUD_LPT_PORT); ++i)
        seen.lptList.push_back(d.ComboGetLBText(IDC_BAUD_LPT_PORT, i));
      // Read before `act` runs, so it shows what opening the window did to the main form, not what
      // the test types afterwards.
      seen.contentOfMain = dlg->GetDlgItemText(IDC_CONTENT);
      act(d);
    }));
    dlg->TriggerMenuCommand(ID_SET_BAUD_RATE);
    return seen;
  }
  // Needs an editable combo box, since lineEdit() is null otherwise. The old text is deleted
  // separately, so that an empty `text` leaves the field empty instead of unchanged.
  static void TypeInto(dk::CDialog& d, int combo, const char* text) {
    QLineEdit* field = qobject_cast<QComboBox*>(d.GetDlgItem(combo))->lineEdit();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
  }
};

// The rates 57600 and 0 have no radio, so the window must open with all four unchecked.
TEST_F(PortSettingsTest, OpensWithTheRadioOfTheRateAndAlwaysCom1Lpt1) {
  const struct {
    std::uint32_t rate;
    std::vector<int> checked;
  } cases[] = {{9600, {1, 0, 0, 0}},   {19200, {0, 1, 0, 0}}, {38400, {0, 0, 1, 0}},
               {115200, {0, 0, 0, 1}}, {57600, {0, 0, 0, 0}}, {0, {0, 0, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    dlg->m_baudRate = c.rate;
    // These names differ from the first list entries, so seeing COM1 and LPT1 in the window proves
    // that it does not start from the stored names.
    dlg->m_comName = "COM3";
    dlg->m_lptName = "/dev/usb/lp0";
    BaudSeen seen = Run([](dk::CDialog& d) { d.window()->close(); });
    EXPECT_EQ(seen.caption, "BaudRate");
    EXPECT_EQ(seen.checked, c.checked);
    EXPECT_EQ(seen.com, "COM1");
    EXPECT_EQ(seen.lpt, "LPT1");
    EXPECT_EQ(seen.comList, (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4"}));
    EXPECT_EQ(seen.lptList, (std::vector<std::string>{"LPT1", "LPT2"}));
    // Closed by the close box: nothing changes.
    EXPECT_EQ(dlg->m_baudRate, c.rate);
    EXPECT_EQ(dlg->m_comName, "COM3");
    EXPECT_EQ(dlg->m_lptName, "/dev/usb/lp0");
  }
}

TEST_F(PortSettingsTest, OkStoresTheRateAndTheNamesAsShownOrTyped) {
  const struct {
    std::uint32_t startRate;
    int radio;        // 0: none clicked
    const char* com;  // nullptr: left as shown
    const char* lpt;
    std::uint32_t rate;
    const char* comName;
    const char* lptName;
  } cases[] = {
      {115200, IDC_BAUD_19200, nullptr, nullptr, 19200, "COM1", "LPT1"},
      {9600, IDC_BAUD_115200, "COM7", nullptr, 115200, "COM7", "LPT1"},
      {19200, IDC_BAUD_38400, "", "LPT2", 38400, "", "LPT2"},
      {38400, IDC_BAUD_9600, "ttyUSB0", "/dev/lp3", 9600, "ttyUSB0", "/dev/lp3"},
      {57600, 0, nullptr, nullptr, 57600, "COM1", "LPT1"},  // no radio checked: rate unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    dlg->m_baudRate = c.startRate;
    // OK stores even untouched fields: in the first row COM3 and LPT2 are replaced by the COM1 and
    // LPT1 the window shows.
    dlg->m_comName = "COM3";
    dlg->m_lptName = "LPT2";
    Run([&c](dk::CDialog& d) {
      if (c.radio) Click(d, c.radio);
      // A null pointer skips typing, but an empty string does not: the third row clears the field
      // and expects an empty m_comName.
      if (c.com) TypeInto(d, IDC_BAUD_COM_PORT, c.com);
      if (c.lpt) TypeInto(d, IDC_BAUD_LPT_PORT, c.lpt);
      Click(d, dk::IDOK);
    });
    EXPECT_EQ(dlg->m_baudRate, c.rate);
    EXPECT_EQ(dlg->m_comName, c.comName);
    EXPECT_EQ(dlg->m_lptName, c.lptName);
  }
  EXPECT_TRUE(recorder.records().empty());
}

TEST_F(PortSettingsTest, OpeningPutsTheStoredContentBackAndOkTakesTheForm) {
  // This text and the "9" below stay in the controls, with no exchange into the members. Opening
  // the window therefore overwrites them with the stored content and the repeat count 1.
  dlg->SetDlgItemText(IDC_CONTENT, "new text, never printed");
  dlg->SetDlgItemText(IDC_REPEAT, "9");
  BaudSeen seen = Run([this](dk::CDialog& d) {
    // While the window is open the main window's form shows the members again; what the user
    // types there now is taken when OK ends the window.
    dlg->SetDlgItemText(IDC_HEIGHT, "77");
    Click(d, dk::IDOK);
  });
  EXPECT_EQ(seen.contentOfMain, "欢迎使用专业POS票据打印机公司生产的针打，热敏系列打印机!");
  EXPECT_EQ(dlg->GetDlgItemText(IDC_REPEAT), "1");
  EXPECT_EQ(dlg->m_repeatCount, 1);
  EXPECT_EQ(dlg->m_barHeight, 77);

  // The close box takes nothing.
  Run([this](dk::CDialog& d) {
    dlg->SetDlgItemText(IDC_HEIGHT, "88");
    d.window()->close();
  });
  // The 88 was typed into the form but not exchanged, so the member keeps the 77 taken by the
  // earlier OK.
  EXPECT_EQ(dlg->m_barHeight, 77);
}

// The settings take effect at the next command: a typed port name and rate reach a real
// terminal, an emptied name makes that command fail.
TEST_F(PortSettingsTest, ATypedNameAndRateAreWhatTheNextSerialCommandUses) {
  platform::VirtualClock clock;
  platform::SetClock(&clock);
  testpty::PtyPair port = testpty::OpenPty();
  ASSERT_TRUE(port.master.valid());
  // Raw mode keeps the terminal from echoing or translating bytes, which the exact comparison with
  // the drawer command relies on.
  ASSERT_TRUE(testpty::MakeRaw(port.master.get()));

  Run([&port](dk::CDialog& d) {
    Click(d, IDC_BAUD_19200);
    TypeInto(d, IDC_BAUD_COM_PORT, port.slavePath.c_str());
    Click(d, dk::IDOK);
  });
  ASSERT_EQ(dlg->m_comName, port.slavePath);
  Click(*dlg, IDC_PORT_COM);
  Click(*dlg, IDC_OPEN_DRAWER);  // OpDrawer
  EXPECT_EQ(testio::ReadUntilQuiet(port.master.get(), kDrawerKickCommand.size(), 1000),
            kDrawerKickCommand);
  // Both ends of the pair share one set of line settings, so the speed the program set can be read
  // through the master. It is compared with the termios constant, not the plain number.
  const termios line = testpty::SlaveSettings(port.master.get());
  EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B19200));
  EXPECT_TRUE(recorder.records().empty());

  // Only the name changes here; the port kind stays Com, so the next drawer click still takes the
  // serial path.
  Run([](dk::CDialog& d) {
    TypeInto(d, IDC_BAUD_COM_PORT, "");
    Click(d, dk::IDOK);
  });
  EXPECT_EQ(dlg->m_comName, "");
  Click(*dlg, IDC_OPEN_DRAWER);
  // The recorder was empty just before, so this one message belongs to the failed command. The
  // assertion also guards the index below.
  ASSERT_EQ(recorder.records().size(), 1u);
  EXPECT_EQ(recorder.records()[0].text, "连接失败!");
  // Silence on the old terminal shows that an empty name does not fall back to the port used
  // before.
  EXPECT_TRUE(testio::ReadUntilQuiet(port.master.get(), 1, 50).empty());
  platform::SetClock(nullptr);
}

TEST(BaudRateTable, RatesAndIndexesBothWays) {
  const std::pair<std::int32_t, std::uint32_t> table[] = {
      {0, 9600}, {1, 19200}, {2, 38400}, {3, 115200}};
  for (const auto& [index, rate] : table) {
    EXPECT_EQ(CBaudRateDlg::BaudRateOf(index), rate);
    EXPECT_EQ(CBaudRateDlg::IndexOf(rate), index);
  }
  // An index outside 0 to 3 gives rate 0. The control id is included because it is not an index,
  // though it names a rate's radio.
  for (std::int32_t bad : {-1, 4, std::int32_t{IDC_BAUD_115200}})
    EXPECT_EQ(CBaudRateDlg::BaudRateOf(bad), 0u) << bad;
  // An unlisted rate gives -1, and so does 0, the value BaudRateOf returns for a bad index; a
  // failed lookup cannot turn into a valid index on the way back.
  for (std::uint32_t bad : {0u, 4800u, 57600u, 230400u})
    EXPECT_EQ(CBaudRateDlg::IndexOf(bad), -1) << bad;
}

}  // namespace
