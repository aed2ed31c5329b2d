// End to end with the virtual printer serving a pty as its serial port: every byte of a run of
// commands arrives, across the reopen after each one, at the line settings the tool asked for.
#include "platform/clock.h"
#include "tests/quellin/quellin_fixture.h"
#include "tests/support/sim_process.h"

using namespace quellin;

namespace {

using qtest::QuellinWindow;
using testbytes::Bytes;

TEST_F(QuellinWindow, VirtualPrinterReceivesEveryCommandWholeAtTheChosenLine) {
  testsim::SimProcess sim({"--pty", "--refuse"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  TypeInto(IDC_PORT, sim.ptyPath());
  TypeInto(IDC_BAUD, "38400");
  Click(IDC_CONNECTION);
  ExpectState(LinkView::ConnectedSerial);
  ASSERT_TRUE(sim.WaitFor([](const testsim::SimEvent& l) {
    return l.kind == "line" && l.Get("baud") == "38400" && l.Get("data") == "8" &&
           l.Get("parity") == "none" && l.Get("stop") == "1" && l.Get("crtscts") == "1";
  }));

  Bytes expected;
  for (int round = 0; round < 3; ++round) {
    dlg.SetDlgItemText(IDC_NAME, "Counter-" + std::to_string(round));
    Click(IDC_NAME_SET);
    dlg.SetDlgItemText(IDC_PASSWORD, "123" + std::to_string(round));
    Click(IDC_PASSWORD_SET);
    const std::string name = "Counter-" + std::to_string(round);
    const std::string password = "123" + std::to_string(round);
    expected.insert(expected.end(), {0x1F, 0x11, 0x08, static_cast<std::uint8_t>(name.size())});
    expected.insert(expected.end(), name.begin(), name.end());
    expected.insert(expected.end(), {0x1F, 0x11, 0x09, 0x04});
    expected.insert(expected.end(), password.begin(), password.end());
  }
  // The printer does not know the query: no answer comes, on the program's clock.
  platform::VirtualClock clock;
  platform::SetClock(&clock);
  Click(IDC_PASSWORD_QUERY);
  platform::SetClock(nullptr);
  expected.insert(expected.end(), {0x1F, 0x11, 0x0A});

  auto receivedAll = [&] { return sim.Received("pty", 0).size() >= expected.size(); };
  EXPECT_TRUE(QTest::qWaitFor(receivedAll, 2000));
  EXPECT_EQ(testbytes::ToHex(sim.Received("pty", 0)), testbytes::ToHex(expected));
  ExpectState(LinkView::ConnectedSerial);
  ASSERT_EQ(recorder.records().size(), 1u);
  EXPECT_EQ(recorder.records()[0].text, "The Bluetooth module did not answer within 1 second.");
}

}  // namespace
