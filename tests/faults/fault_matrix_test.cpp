// Every command that talks to a printer, driven through every fault of every port kind it can
// meet: the message it ends with (or its silence) in both languages, the time it takes against
// its bound, and nothing left behind — no descriptor, thread, Qt timer or timerfd, and the
// computer's addresses, routes and static neighbour rows as before.
//
// One table, one row per cell; each row runs once per language, as a test of its own (and so,
// under ctest, as a process of its own: the rows run side by side and each starts clean).
// With FAULT_MATRIX_TABLE set, every run appends its line of a markdown table to that file.
#include <fcntl.h>
#include <linux/capability.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialogkit/dialog.h"
#include "dialogkit/messagebox.h"
#include "gtest/gtest.h"
#include "tests/commands/deliver_fixture.h"
#include "tests/faults/fault_parts.h"
#include "tests/faults/process_probe.h"
#include "tests/faults/result_table.h"
#include "tests/status/status_fixture.h"
#include "tests/support/modal_hook.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tillora/hostnet/HostAdapter.h"
#include "tillora/links/NetLink.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/templates.h"

using namespace tillora;

namespace {

using namespace cmdtest;
using faulttest::ProcessSnapshot;
using Clock = std::chrono::steady_clock;

// ---- What the user sees ----------------------------------------------------------------------

struct Box {
  const char* title;
  const char* zh;
  const char* en;
  dk::Icon icon;
  // The text only starts with zh/en and holds this too (the rest names an operating system error).
  const char* alsoHolds = nullptr;
};

const Box kNetConnectFailed{"Error", "连接失败!请检查IP是否正确!",
                            "Connect failed!Please make sure the ip address is correct!",
                            dk::Icon::Stop};
const Box kPrintNetConnectFailed{"Error", "连接失败,请检查IP是否正确!", "Connect failed!",
                                 dk::Icon::Stop};
const Box kPortConnectFailed{"Error", "连接失败!", "Connect failed!", dk::Icon::Stop};
const Box kSendFailed{"Error", "发送数据失败!", "Send datas failed!", dk::Icon::Stop};
const Box kConnectTestFailed{
    "Error", "连接失败!\n如果您确认IP正确，请将打印机重启后再尝试连接!",
    "Connect failed!\nIf the IP address is correct ,restart the printer and retry!",
    dk::Icon::Stop};
const Box kConnectTestFlushRefused{
    "SUCCESS", "连接成功!\n\n(未能清除计算机的ARP表: ",
    "Connect successfully !\n\n(The computer's ARP table could not be flushed: ",
    dk::Icon::Information, "CAP_NET_ADMIN"};
const Box kStatusFailed{"Error", "获取数据失败!", "Get data failed!", dk::Icon::Stop};
const Box kSetIpConnectFailed{"Error", "连接失败!请检查打印机IP或者型号选择是否正确!",
                              "Connect failed!Make sure the printer's IP and type is correct!",
                              dk::Icon::Stop};
const Box kSetIdConnectFailed{"ERROR", "连接打印机失败!\n请检查打印机IP或者类型是否正确!",
                              "Connect failed!\nMake sure the IP and type of printer is correct!",
                              dk::Icon::Stop};
const Box kSetIpNotConfirmed{"Error", "重设IP失败!\n\n请检查打印机型号是否选择正确!",
                             "Reset IP failed!\n\nCheck the  printer's type is correct or not!",
                             dk::Icon::Stop};
const Box kSetIdNotConfirmed{"Error", "重设ID失败!\n\n请检查打印机类型是否正确!",
                             "Reset ID failed!\n\nMake sure the printer's type is correct!",
                             dk::Icon::Stop};
const Box kNoNetworkRight{
    "Error",
    "更改网络配置需要 CAP_NET_ADMIN 权限, 而 Tillora 没有该权限。未做任何更改, 也未向打印机发送任何"
    "内容。\n\n如何授予该权限, 请参阅 README 中的 \"Rights for the network configuration\" 一节。",
    "Changing the network configuration needs the right CAP_NET_ADMIN, which Tillora does not "
    "have. Nothing was changed and nothing was sent to the printer.\n\nThe README section "
    "\"Rights for the network configuration\" tells how to grant it.",
    dk::Icon::Stop};

// ---- The table ---------------------------------------------------------------------------------

enum class Handler {
  Cutter,
  OpDrawer,
  Barcode,
  TextPrint,
  TestPage,
  DrawerMode,
  ConnectTest,
  State,
  SetIp,
  SetId
};

// Net: the printer on the private loopback. Cable: the computer at 10.1.2.30/24 on a veth pair
// whose far end, in a namespace of its own, is the printer at 10.1.2.40.
enum class Port { Net, Com, Lpt, Usb, Cable };

enum class Fault {
  Refused,         // nothing listens
  BlackHole,       // SYNs go unanswered
  NeverReads,      // accepts, never reads
  ResetMidSend,    // resets the connection after 64 KiB
  CloseAfterN,     // closes after 64 KiB
  ReplyShort,      // answers the status query with 3 of its 4 bytes
  ReplyLate,       // answers 3 s late
  ReplyNever,      // never answers
  Absent,          // no such device
  Busy,            // held by another process
  NotCharDevice,   // a regular file
  VanishMidWrite,  // the pty's far side closes while a write waits
  NeverDrains,     // the line takes no byte
  UnplugBetween,   // the USB printer goes between a text print and the command
  UnplugMidWrite,  // the USB printer goes while a write waits
  NoRight,         // the program lacks CAP_NET_ADMIN
  AdapterDown,     // the computer's adapter is down
  NoIpv4,          // the computer's adapter has no IPv4 address
  WrongPort,       // the printer listens on other ports
};

enum Languages { kBoth, kChineseOnly, kEnglishOnly };

struct Cell {
  const char* id;
  Handler handler;
  Port port;
  Fault fault;
  const Box* box;  // nullptr: no message at all
  int boundMs;     // the longest the command may take (its own waits run on a virtual clock)
  int atLeastMs;   // a time-out that must really be waited for
  Languages languages = kBoth;
};

// Write deadlines of a port: 1000 ms per byte plus 1000 ms, at most 60 s.
constexpr int Deadline(int bytes) {
  return bytes * 1000 + 1000 < 60000 ? bytes * 1000 + 1000 : 60000;
}
// The bytes of the first string each command writes (the barcode: CODE39 with one data byte).
constexpr int kCutBytes = 6;
constexpr int kKickBytes = 7;
constexpr int kBarcodeBytes = 7;
constexpr int kModeBytes = 4;
constexpr int kTextABytes = 4;  // ESC @ "A" LF

// How long a write waits on a full line before the far side of the port goes away.
constexpr int kFarSideGoesAfterMs = 200;

const Cell kCells[] = {
    // The network printer on the private loopback.
    {"net_refused_cutter", Handler::Cutter, Port::Net, Fault::Refused, &kNetConnectFailed, 1000, 0},
    {"net_refused_opdrawer", Handler::OpDrawer, Port::Net, Fault::Refused, &kNetConnectFailed, 1000,
     0},
    {"net_refused_barcode", Handler::Barcode, Port::Net, Fault::Refused, &kNetConnectFailed, 1000,
     0},
    {"net_refused_textprint", Handler::TextPrint, Port::Net, Fault::Refused,
     &kPrintNetConnectFailed, 1000, 0},
    {"net_refused_testpage", Handler::TestPage, Port::Net, Fault::Refused, nullptr, 1000, 0},
    {"net_refused_drawermode", Handler::DrawerMode, Port::Net, Fault::Refused, &kNetConnectFailed,
     1000, 0},
    {"net_refused_connecttest", Handler::ConnectTest, Port::Net, Fault::Refused,
     &kConnectTestFailed, 1000, 0},
    {"net_refused_state", Handler::State, Port::Net, Fault::Refused, &kStatusFailed, 1000, 0},
    {"net_blackhole_cutter", Handler::Cutter, Port::Net, Fault::BlackHole, &kNetConnectFailed, 1000,
     950},
    {"net_blackhole_opdrawer", Handler::OpDrawer, Port::Net, Fault::BlackHole, &kNetConnectFailed,
     1000, 950},
    {"net_blackhole_barcode", Handler::Barcode, Port::Net, Fault::BlackHole, &kNetConnectFailed,
     1000, 950},
    {"net_blackhole_textprint", Handler::TextPrint, Port::Net, Fault::BlackHole,
     &kPrintNetConnectFailed, 1000, 950},
    {"net_blackhole_testpage", Handler::TestPage, Port::Net, Fault::BlackHole, nullptr, 1000, 950},
    {"net_blackhole_drawermode", Handler::DrawerMode, Port::Net, Fault::BlackHole,
     &kNetConnectFailed, 1000, 950},
    {"net_blackhole_connecttest", Handler::ConnectTest, Port::Net, Fault::BlackHole,
     &kConnectTestFailed, 1000, 950},
    {"net_blackhole_state", Handler::State, Port::Net, Fault::BlackHole, &kStatusFailed, 1000, 950},
    // A command of a few bytes fits the socket's buffers: it is sent, and nothing is said.
    {"net_neverreads_cutter", Handler::Cutter, Port::Net, Fault::NeverReads, nullptr, 300, 0},
    {"net_neverreads_opdrawer", Handler::OpDrawer, Port::Net, Fault::NeverReads, nullptr, 300, 0},
    {"net_neverreads_barcode", Handler::Barcode, Port::Net, Fault::NeverReads, nullptr, 300, 0},
    {"net_neverreads_testpage", Handler::TestPage, Port::Net, Fault::NeverReads, nullptr, 300, 0},
    {"net_neverreads_drawermode", Handler::DrawerMode, Port::Net, Fault::NeverReads, nullptr, 300,
     0},
    // 16 MiB of text (64 repeats of 256 KiB) cannot all go: the send gives up after 5 s without
    // progress.
    {"net_neverreads_textprint", Handler::TextPrint, Port::Net, Fault::NeverReads, &kSendFailed,
     5000, 4900},
    {"net_resetmidsend_textprint", Handler::TextPrint, Port::Net, Fault::ResetMidSend, &kSendFailed,
     1000, 0},
    {"net_closeaftern_textprint", Handler::TextPrint, Port::Net, Fault::CloseAfterN, &kSendFailed,
     1000, 0},
    // The monitor goes on polling in silence; its boxes grey about a second after the last answer.
    {"net_replyshort_state", Handler::State, Port::Net, Fault::ReplyShort, nullptr, 1000, 950},
    {"net_replylate_state", Handler::State, Port::Net, Fault::ReplyLate, nullptr, 1000, 950},
    {"net_replynever_state", Handler::State, Port::Net, Fault::ReplyNever, nullptr, 1000, 950},

    // Serial and parallel ports.
    {"com_absent_cutter", Handler::Cutter, Port::Com, Fault::Absent, &kPortConnectFailed, 200, 0},
    {"com_absent_opdrawer", Handler::OpDrawer, Port::Com, Fault::Absent, &kPortConnectFailed, 200,
     0},
    {"com_absent_barcode", Handler::Barcode, Port::Com, Fault::Absent, &kPortConnectFailed, 200, 0},
    {"com_absent_textprint", Handler::TextPrint, Port::Com, Fault::Absent, &kPortConnectFailed, 200,
     0},
    {"com_absent_testpage", Handler::TestPage, Port::Com, Fault::Absent, nullptr, 200, 0},
    {"com_absent_drawermode", Handler::DrawerMode, Port::Com, Fault::Absent, &kPortConnectFailed,
     200, 0},
    {"com_busy_cutter", Handler::Cutter, Port::Com, Fault::Busy, &kPortConnectFailed, 200, 0},
    {"com_busy_opdrawer", Handler::OpDrawer, Port::Com, Fault::Busy, &kPortConnectFailed, 200, 0},
    {"com_busy_barcode", Handler::Barcode, Port::Com, Fault::Busy, &kPortConnectFailed, 200, 0},
    {"com_busy_textprint", Handler::TextPrint, Port::Com, Fault::Busy, &kPortConnectFailed, 200, 0},
    {"com_busy_testpage", Handler::TestPage, Port::Com, Fault::Busy, nullptr, 200, 0},
    {"com_busy_drawermode", Handler::DrawerMode, Port::Com, Fault::Busy, &kPortConnectFailed, 200,
     0},
    {"com_notchardev_cutter", Handler::Cutter, Port::Com, Fault::NotCharDevice, &kPortConnectFailed,
     200, 0},
    {"com_notchardev_opdrawer", Handler::OpDrawer, Port::Com, Fault::NotCharDevice,
     &kPortConnectFailed, 200, 0},
    {"com_notchardev_barcode", Handler::Barcode, Port::Com, Fault::NotCharDevice,
     &kPortConnectFailed, 200, 0},
    {"com_notchardev_textprint", Handler::TextPrint, Port::Com, Fault::NotCharDevice,
     &kPortConnectFailed, 200, 0},
    {"com_notchardev_testpage", Handler::TestPage, Port::Com, Fault::NotCharDevice, nullptr, 200,
     0},
    {"com_notchardev_drawermode", Handler::DrawerMode, Port::Com, Fault::NotCharDevice,
     &kPortConnectFailed, 200, 0},
    {"com_vanish_cutter", Handler::Cutter, Port::Com, Fault::VanishMidWrite, &kSendFailed, 1000,
     kFarSideGoesAfterMs},
    {"com_vanish_opdrawer", Handler::OpDrawer, Port::Com, Fault::VanishMidWrite, &kSendFailed, 1000,
     kFarSideGoesAfterMs},
    {"com_vanish_barcode", Handler::Barcode, Port::Com, Fault::VanishMidWrite, &kSendFailed, 1000,
     kFarSideGoesAfterMs},
    {"com_vanish_textprint", Handler::TextPrint, Port::Com, Fault::VanishMidWrite, &kSendFailed,
     1000, kFarSideGoesAfterMs},
    {"com_vanish_testpage", Handler::TestPage, Port::Com, Fault::VanishMidWrite, &kSendFailed, 1000,
     kFarSideGoesAfterMs},
    {"com_vanish_drawermode", Handler::DrawerMode, Port::Com, Fault::VanishMidWrite, &kSendFailed,
     1000, kFarSideGoesAfterMs},
    {"com_neverdrains_cutter", Handler::Cutter, Port::Com, Fault::NeverDrains, &kSendFailed,
     Deadline(kCutBytes), Deadline(kCutBytes) - 50},
    {"com_neverdrains_opdrawer", Handler::OpDrawer, Port::Com, Fault::NeverDrains, &kSendFailed,
     Deadline(kKickBytes), Deadline(kKickBytes) - 50},
    {"com_neverdrains_barcode", Handler::Barcode, Port::Com, Fault::NeverDrains, &kSendFailed,
     Deadline(kBarcodeBytes), Deadline(kBarcodeBytes) - 50},
    {"com_neverdrains_textprint", Handler::TextPrint, Port::Com, Fault::NeverDrains, &kSendFailed,
     Deadline(kTextABytes), Deadline(kTextABytes) - 50},
    // The page is several kilobytes: its write has the longest deadline, 60 s. One language per
    // port kind; the other language's text is the same box as in the rows above.
    {"com_neverdrains_testpage", Handler::TestPage, Port::Com, Fault::NeverDrains, &kSendFailed,
     60000, 59950, kChineseOnly},
    {"com_neverdrains_drawermode", Handler::DrawerMode, Port::Com, Fault::NeverDrains, &kSendFailed,
     Deadline(kModeBytes), Deadline(kModeBytes) - 50},

    {"lpt_absent_cutter", Handler::Cutter, Port::Lpt, Fault::Absent, &kPortConnectFailed, 200, 0},
    {"lpt_absent_opdrawer", Handler::OpDrawer, Port::Lpt, Fault::Absent, &kPortConnectFailed, 200,
     0},
    {"lpt_absent_barcode", Handler::Barcode, Port::Lpt, Fault::Absent, &kPortConnectFailed, 200, 0},
    {"lpt_absent_textprint", Handler::TextPrint, Port::Lpt, Fault::Absent, &kPortConnectFailed, 200,
     0},
    {"lpt_absent_testpage", Handler::TestPage, Port::Lpt, Fault::Absent, nullptr, 200, 0},
    {"lpt_absent_drawermode", Handler::DrawerMode, Port::Lpt, Fault::Absent, &kPortConnectFailed,
     200, 0},
    {"lpt_busy_cutter", Handler::Cutter, Port::Lpt, Fault::Busy, &kPortConnectFailed, 200, 0},
    {"lpt_busy_opdrawer", Handler::OpDrawer, Port::Lpt, Fault::Busy, &kPortConnectFailed, 200, 0},
    {"lpt_busy_barcode", Handler::Barcode, Port::Lpt, Fault::Busy, &kPortConnectFailed, 200, 0},
    {"lpt_busy_textprint", Handler::TextPrint, Port::Lpt, Fault::Busy, &kPortConnectFailed, 200, 0},
    {"lpt_busy_testpage", Handler::TestPage, Port::Lpt, Fault::Busy, nullptr, 200, 0},
    {"lpt_busy_drawermode", Handler::DrawerMode, Port::Lpt, Fault::Busy, &kPortConnectFailed, 200,
     0},
    {"lpt_notchardev_cutter", Handler::Cutter, Port::Lpt, Fault::NotCharDevice, &kPortConnectFailed,
     200, 0},
    {"lpt_notchardev_opdrawer", Handler::OpDrawer, Port::Lpt, Fault::NotCharDevice,
     &kPortConnectFailed, 200, 0},
    {"lpt_notchardev_barcode", Handler::Barcode, Port::Lpt, Fault::NotCharDevice,
     &kPortConnectFailed, 200, 0},
    {"lpt_notchardev_textprint", Handler::TextPrint, Port::Lpt, Fault::NotCharDevice,
     &kPortConnectFailed, 200, 0},
    {"lpt_notchardev_testpage", Handler::TestPage, Port::Lpt, Fault::NotCharDevice, nullptr, 200,
     0},
    {"lpt_notchardev_drawermode", Handler::DrawerMode, Port::Lpt, Fault::NotCharDevice,
     &kPortConnectFailed, 200, 0},
    {"lpt_vanish_cutter", Handler::Cutter, Port::Lpt, Fault::VanishMidWrite, &kSendFailed, 1000,
     kFarSideGoesAfterMs},
    {"lpt_vanish_opdrawer", Handler::OpDrawer, Port::Lpt, Fault::VanishMidWrite, &kSendFailed, 1000,
     kFarSideGoesAfterMs},
    {"lpt_vanish_barcode", Handler::Barcode, Port::Lpt, Fault::VanishMidWrite, &kSendFailed, 1000,
     kFarSideGoesAfterMs},
    {"lpt_vanish_textprint", Handler::TextPrint, Port::Lpt, Fault::VanishMidWrite, &kSendFailed,
     1000, kFarSideGoesAfterMs},
    {"lpt_vanish_testpage", Handler::TestPage, Port::Lpt, Fault::VanishMidWrite, &kSendFailed, 1000,
     kFarSideGoesAfterMs},
    {"lpt_vanish_drawermode", Handler::DrawerMode, Port::Lpt, Fault::VanishMidWrite, &kSendFailed,
     1000, kFarSideGoesAfterMs},
    {"lpt_neverdrains_cutter", Handler::Cutter, Port::Lpt, Fault::NeverDrains, &kSendFailed,
     Deadline(kCutBytes), Deadline(kCutBytes) - 50},
    {"lpt_neverdrains_opdrawer", Handler::OpDrawer, Port::Lpt, Fault::NeverDrains, &kSendFailed,
     Deadline(kKickBytes), Deadline(kKickBytes) - 50},
    {"lpt_neverdrains_barcode", Handler::Barcode, Port::Lpt, Fault::NeverDrains, &kSendFailed,
     Deadline(kBarcodeBytes), Deadline(kBarcodeBytes) - 50},
    {"lpt_neverdrains_textprint", Handler::TextPrint, Port::Lpt, Fault::NeverDrains, &kSendFailed,
     Deadline(kTextABytes), Deadline(kTextABytes) - 50},
    {"lpt_neverdrains_testpage", Handler::TestPage, Port::Lpt, Fault::NeverDrains, &kSendFailed,
     60000, 59950, kEnglishOnly},
    {"lpt_neverdrains_drawermode", Handler::DrawerMode, Port::Lpt, Fault::NeverDrains, &kSendFailed,
     Deadline(kModeBytes), Deadline(kModeBytes) - 50},

    // USB: a fake sysfs tree whose printer node is a pty.
    {"usb_absent_cutter", Handler::Cutter, Port::Usb, Fault::Absent, &kPortConnectFailed, 200, 0},
    {"usb_absent_opdrawer", Handler::OpDrawer, Port::Usb, Fault::Absent, &kPortConnectFailed, 200,
     0},
    {"usb_absent_barcode", Handler::Barcode, Port::Usb, Fault::Absent, &kPortConnectFailed, 200, 0},
    {"usb_absent_textprint", Handler::TextPrint, Port::Usb, Fault::Absent, &kPortConnectFailed, 200,
     0},
    {"usb_absent_testpage", Handler::TestPage, Port::Usb, Fault::Absent, nullptr, 200, 0},
    {"usb_absent_drawermode", Handler::DrawerMode, Port::Usb, Fault::Absent, &kPortConnectFailed,
     200, 0},
    {"usb_busy_cutter", Handler::Cutter, Port::Usb, Fault::Busy, &kPortConnectFailed, 200, 0},
    {"usb_busy_opdrawer", Handler::OpDrawer, Port::Usb, Fault::Busy, &kPortConnectFailed, 200, 0},
    {"usb_busy_barcode", Handler::Barcode, Port::Usb, Fault::Busy, &kPortConnectFailed, 200, 0},
    {"usb_busy_textprint", Handler::TextPrint, Port::Usb, Fault::Busy, &kPortConnectFailed, 200, 0},
    {"usb_busy_testpage", Handler::TestPage, Port::Usb, Fault::Busy, nullptr, 200, 0},
    {"usb_busy_drawermode", Handler::DrawerMode, Port::Usb, Fault::Busy, &kPortConnectFailed, 200,
     0},
    {"usb_unplugbetween_cutter", Handler::Cutter, Port::Usb, Fault::UnplugBetween, &kSendFailed,
     200, 0},
    {"usb_unplugbetween_opdrawer", Handler::OpDrawer, Port::Usb, Fault::UnplugBetween, &kSendFailed,
     200, 0},
    {"usb_unplugbetween_barcode", Handler::Barcode, Port::Usb, Fault::UnplugBetween, &kSendFailed,
     200, 0},
    {"usb_unplugbetween_textprint", Handler::TextPrint, Port::Usb, Fault::UnplugBetween,
     &kSendFailed, 200, 0},
    {"usb_unplugbetween_testpage", Handler::TestPage, Port::Usb, Fault::UnplugBetween, &kSendFailed,
     200, 0},
    {"usb_unplugbetween_drawermode", Handler::DrawerMode, Port::Usb, Fault::UnplugBetween,
     &kSendFailed, 200, 0},
    {"usb_unplugmidwrite_cutter", Handler::Cutter, Port::Usb, Fault::UnplugMidWrite, &kSendFailed,
     1000, kFarSideGoesAfterMs},
    {"usb_unplugmidwrite_opdrawer", Handler::OpDrawer, Port::Usb, Fault::UnplugMidWrite,
     &kSendFailed, 1000, kFarSideGoesAfterMs},
    {"usb_unplugmidwrite_barcode", Handler::Barcode, Port::Usb, Fault::UnplugMidWrite, &kSendFailed,
     1000, kFarSideGoesAfterMs},
    {"usb_unplugmidwrite_textprint", Handler::TextPrint, Port::Usb, Fault::UnplugMidWrite,
     &kSendFailed, 1000, kFarSideGoesAfterMs},
    {"usb_unplugmidwrite_testpage", Handler::TestPage, Port::Usb, Fault::UnplugMidWrite,
     &kSendFailed, 1000, kFarSideGoesAfterMs},
    {"usb_unplugmidwrite_drawermode", Handler::DrawerMode, Port::Usb, Fault::UnplugMidWrite,
     &kSendFailed, 1000, kFarSideGoesAfterMs},

    // Network configuration, with a printer answering at 10.1.2.40 behind the computer's adapter.
    {"cfg_noright_connecttest", Handler::ConnectTest, Port::Cable, Fault::NoRight,
     &kConnectTestFlushRefused, 1000, 0},
    {"cfg_noright_setip", Handler::SetIp, Port::Cable, Fault::NoRight, &kNoNetworkRight, 200, 0},
    {"cfg_noright_setid", Handler::SetId, Port::Cable, Fault::NoRight, &kNoNetworkRight, 200, 0},
    {"cfg_adapterdown_connecttest", Handler::ConnectTest, Port::Cable, Fault::AdapterDown,
     &kConnectTestFailed, 1000, 0},
    {"cfg_adapterdown_setip", Handler::SetIp, Port::Cable, Fault::AdapterDown, &kSetIpConnectFailed,
     2000, 0},
    {"cfg_adapterdown_setid", Handler::SetId, Port::Cable, Fault::AdapterDown, &kSetIdConnectFailed,
     1000, 0},
    {"cfg_noipv4_connecttest", Handler::ConnectTest, Port::Cable, Fault::NoIpv4,
     &kConnectTestFailed, 1000, 0},
    {"cfg_noipv4_setip", Handler::SetIp, Port::Cable, Fault::NoIpv4, &kSetIpConnectFailed, 2000, 0},
    {"cfg_noipv4_setid", Handler::SetId, Port::Cable, Fault::NoIpv4, &kSetIdConnectFailed, 1000, 0},
    {"cfg_wrongport_connecttest", Handler::ConnectTest, Port::Cable, Fault::WrongPort,
     &kConnectTestFailed, 1000, 0},
    {"cfg_wrongport_setip", Handler::SetIp, Port::Cable, Fault::WrongPort, &kSetIpConnectFailed,
     2000, 0},
    {"cfg_wrongport_setid", Handler::SetId, Port::Cable, Fault::WrongPort, &kSetIdConnectFailed,
     1000, 0},
    // A printer that takes the command but does nothing with it: the IP reset finds nobody at
    // the new address (after a second), the ID reset finds the old hardware address.
    {"cfg_neverreads_setip", Handler::SetIp, Port::Cable, Fault::NeverReads, &kSetIpNotConfirmed,
     1000, 950},
    {"cfg_neverreads_setid", Handler::SetId, Port::Cable, Fault::NeverReads, &kSetIdNotConfirmed,
     300, 0},
    {"cfg_closeaftern_setip", Handler::SetIp, Port::Cable, Fault::CloseAfterN, &kSetIpNotConfirmed,
     1000, 950},
    {"cfg_closeaftern_setid", Handler::SetId, Port::Cable, Fault::CloseAfterN, &kSetIdNotConfirmed,
     300, 0},
    {"cfg_blackhole_setip", Handler::SetIp, Port::Cable, Fault::BlackHole, &kSetIpConnectFailed,
     2000, 1900},
    {"cfg_blackhole_setid", Handler::SetId, Port::Cable, Fault::BlackHole, &kSetIdConnectFailed,
     1000, 950},
};

// Room above a bound for a loaded machine (two cores, sanitizers, other tests at the same time).
constexpr int kSlackMs = 750;

const char* PortName(Port p) {
  switch (p) {
    case Port::Net:
      return "Enet";
    case Port::Com:
      return "COM";
    case Port::Lpt:
      return "LPT";
    case Port::Usb:
      return "USB";
    case Port::Cable:
      return "Enet (adapter)";
  }
  return "?";
}

bool IsNetwork(Port p) {
  return p == Port::Net || p == Port::Cable;
}

// ---- The world of one cell ----------------------------------------------------------------------

constexpr std::uint32_t kCablePrinter = 0x0A010228;     // 10.1.2.40
constexpr std::uint32_t kCableSilent = 0x0A010263;      // 10.1.2.99: nobody answers its ARP
constexpr std::uint32_t kCableNewAddress = 0x0A010229;  // 10.1.2.41

std::string Unique(const std::string& base) {
  return base + "-" + std::to_string(getpid());
}

// Builds the fault of one cell around the main window and takes it down again.
class World {
 public:
  explicit World(const Cell& cell) : cell_(cell) {}
  ~World() {
    later_.reset();
    if (!regularFile_.empty()) unlink(regularFile_.c_str());
    if (cell_.port == Port::Cable) unsetenv(kNetHelperVariable);
  }

  // Everything up to the moment the command runs; a failure is a broken set-up, not a finding.
  void Arrange() {
    switch (cell_.port) {
      case Port::Net:
        ArrangeNet();
        break;
      case Port::Com:
      case Port::Lpt:
      case Port::Usb:
        ArrangePort();
        break;
      case Port::Cable:
        ArrangeCable();
        break;
    }
  }

  void Attach(MainWindow& w) {
    switch (cell_.port) {
      case Port::Net:
        w.dlg.m_portKind = PortKind::Enet;
        w.SetPrinterAddress(kLoopback);
        return;
      case Port::Cable:
        w.dlg.m_portKind = PortKind::Enet;
        w.SetPrinterAddress(cell_.fault == Fault::BlackHole ? kCableSilent : kCablePrinter);
        w.dlg.IpCtrl(IDC_NEW_IP).SetAddress(kCableNewAddress);
        w.dlg.IpCtrl(IDC_NEW_ID).SetAddress(0x01020304);
        return;
      case Port::Com:
      case Port::Lpt:
      case Port::Usb:
        break;
    }
    const PortKind kind = cell_.port == Port::Com   ? PortKind::Com
                          : cell_.port == Port::Lpt ? PortKind::Lpt
                                                    : PortKind::Usb;
    if (printer_) {
      printer_->Attach(w, kind);
    } else {
      w.dlg.m_portKind = kind;
    }
    if (cell_.fault == Fault::Absent) {
      w.dlg.m_comName = w.dlg.m_lptName = "/dev/" + Unique("no-such-port");
    } else if (cell_.fault == Fault::NotCharDevice) {
      w.dlg.m_comName = w.dlg.m_lptName = regularFile_;
    }
  }

  // What happens between the snapshot and the command: a first print that keeps the USB link.
  void Prelude(MainWindow& w) {
    if (cell_.fault != Fault::UnplugBetween) return;
    w.SetContent("A");
    w.dlg.OnPrint();
    ASSERT_EQ(ToHex(printer_->pty.Read(4, 1000)), "1B40410A");
    ASSERT_TRUE(w.dlg.m_usbLink.IsOpen());
    // Unplugged, without a device-change event reaching the window.
    printer_->pty.CloseMaster();
    printer_->usb.Remove("1-1");
  }

  // Right before the command: the far side that goes away in the middle of the write.
  void Start() {
    if (cell_.fault == Fault::VanishMidWrite || cell_.fault == Fault::UnplugMidWrite) {
      // Once the program holds the port and its write has had a moment to wait, the far side
      // goes. Waiting for the open first keeps a slow start from turning this into "absent".
      later_ = std::make_unique<faulttest::LaterOnAnotherThread>(0, [this] {
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (!HoldsOpen(printer_->pty.path()) && Clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(kFarSideGoesAfterMs));
        printer_->pty.CloseMaster();
      });
    }
  }

  // Right after the command: the world's own threads end before anything is counted.
  void Stop() {
    later_.reset();
    if (resetter_) resetter_->Join();
  }

  // Capabilities the command runs without.
  std::unique_ptr<faulttest::WithoutCapability> Restrict() {
    if (cell_.fault == Fault::NoRight)
      return std::make_unique<faulttest::WithoutCapability>(CAP_NET_ADMIN);
    // The USB printer driver's single open is stood in for by TIOCEXCL, which binds only
    // openers without CAP_SYS_ADMIN.
    if (cell_.port == Port::Usb && cell_.fault == Fault::Busy)
      return std::make_unique<faulttest::WithoutCapability>(CAP_SYS_ADMIN);
    return nullptr;
  }

 private:
  void ArrangeNet() {
    const std::uint16_t port = cell_.handler == Handler::State ? 4000 : 9100;
    std::vector<std::string> options = {"--bind", "127.0.0.1"};
    switch (cell_.fault) {
      case Fault::Refused:
        return;
      case Fault::BlackHole:
        blackHole_ = std::make_unique<faulttest::FullBacklogListener>("127.0.0.1", port);
        ASSERT_TRUE(blackHole_->ok()) << "the listener's queue did not fill";
        return;
      case Fault::ResetMidSend:
        resetter_ = std::make_unique<faulttest::ResettingPeer>("127.0.0.1", port, 65536);
        ASSERT_TRUE(resetter_->ok());
        return;
      case Fault::NeverReads:
        options.insert(options.end(), {"--port-config", "off", "--no-read"});
        break;
      case Fault::CloseAfterN:
        options.insert(options.end(), {"--port-config", "off", "--close-after", "65536"});
        break;
      case Fault::ReplyShort:
        options.insert(options.end(), {"--port-print", "off", "--reply-bytes", "3"});
        break;
      case Fault::ReplyLate:
        options.insert(options.end(), {"--port-print", "off", "--reply-delay", "3000"});
        break;
      case Fault::ReplyNever:
        options.insert(options.end(), {"--port-print", "off", "--reply-bytes", "0"});
        break;
      default:
        FAIL() << "no such fault on the loopback";
    }
    sim_ = std::make_unique<testsim::SimProcess>(options);
    ASSERT_TRUE(sim_->ready()) << sim_->failure();
  }

  void ArrangePort() {
    if (cell_.fault == Fault::Absent) {
      if (cell_.port == Port::Usb) usbEmpty_ = std::make_unique<testusb::FakeUsbTree>();
      return;
    }
    if (cell_.fault == Fault::NotCharDevice) {
      regularFile_ = "/tmp/" + Unique("fault-matrix-file");
      const int fd = open(regularFile_.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0);
      close(fd);
      return;
    }
    printer_ = std::make_unique<PtyPrinter>();
    ASSERT_TRUE(printer_->ok());
    if (cell_.fault == Fault::Busy) {
      holder_ = std::make_unique<faulttest::HeldByAnotherProcess>(printer_->pty.path());
      ASSERT_TRUE(holder_->ok()) << "the other process could not hold the port";
    }
    if (cell_.fault == Fault::VanishMidWrite || cell_.fault == Fault::UnplugMidWrite ||
        cell_.fault == Fault::NeverDrains) {
      ASSERT_GT(testpty::FillUntilFull(printer_->pty.path()), 0u);
    }
  }

  void ArrangeCable() {
    // No helper: the program's own rights decide.
    setenv(kNetHelperVariable, "", 1);
    ns_ = std::make_unique<testnet::NamedNetns>("fmprn");
    ASSERT_TRUE(ns_->ok()) << ns_->error();
    cable_ = std::make_unique<testnet::VethPair>("vh0", *ns_, "vp0");
    ASSERT_TRUE(cable_->ok()) << cable_->error();
    ASSERT_TRUE(cable_->AddLocalAddress("10.1.2.30/24")) << cable_->error();
    ASSERT_TRUE(cable_->AddPeerAddress("10.1.2.40/24")) << cable_->error();
    // No IPv6 link-local address: the kernel would add it a moment after the link comes up, in
    // the middle of the command, and it is no doing of the program.
    ASSERT_TRUE(testnet::Ip({"link", "set", "vh0", "addrgenmode", "none"}));
    ASSERT_TRUE(cable_->Up()) << cable_->error();
    ASSERT_TRUE(ns_->Ip({"link", "set", "lo", "up"}));
    // A row someone configured by hand: no command may ever remove it.
    ASSERT_TRUE(testnet::Ip({"neigh", "add", "10.1.2.77", "lladdr", "02:00:00:00:00:77", "dev",
                             "vh0", "nud", "permanent"}));
    std::vector<std::string> options = {"--bind", "10.1.2.40"};
    if (cell_.fault == Fault::WrongPort)
      options.insert(options.end(), {"--port-print", "9101", "--port-config", "4001"});
    if (cell_.fault == Fault::NeverReads) options.push_back("--no-read");
    if (cell_.fault == Fault::CloseAfterN) options.insert(options.end(), {"--close-after", "1"});
    sim_ = std::make_unique<testsim::SimProcess>(
        options, std::vector<std::string>{"ip", "netns", "exec", ns_->name()});
    ASSERT_TRUE(sim_->ready()) << sim_->failure();
    if (cell_.fault == Fault::NoRight) {
      // The computer has learned the printer's hardware address: the connection test will want
      // to flush that row.
      CNetLink probe;
      ASSERT_TRUE(probe.ConnectAddress(kCablePrinter));
    } else if (cell_.fault == Fault::AdapterDown) {
      ASSERT_TRUE(testnet::Ip({"link", "set", "vh0", "down"}));
    } else if (cell_.fault == Fault::NoIpv4) {
      ASSERT_TRUE(testnet::Ip({"addr", "flush", "dev", "vh0"}));
    }
  }

  const Cell& cell_;
  // The printer's namespace outlives the printer running in it.
  std::unique_ptr<testnet::NamedNetns> ns_;
  std::unique_ptr<testnet::VethPair> cable_;
  std::unique_ptr<testsim::SimProcess> sim_;
  std::unique_ptr<faulttest::FullBacklogListener> blackHole_;
  std::unique_ptr<faulttest::ResettingPeer> resetter_;
  std::unique_ptr<PtyPrinter> printer_;
  std::unique_ptr<testusb::FakeUsbTree> usbEmpty_;
  std::unique_ptr<faulttest::HeldByAnotherProcess> holder_;
  std::unique_ptr<faulttest::LaterOnAnotherThread> later_;
  std::string regularFile_;
};

// ---- Running one command ------------------------------------------------------------------------

using testmodal::ScopedHook;

void ClickIn(dk::CDialog& d, int id) {
  QTest::mouseClick(static_cast<QAbstractButton*>(d.GetDlgItem(id)), Qt::LeftButton);
}

std::string BigContent() {
  std::string content;
  content.reserve(1 << 18);
  for (int line = 0; line < 2048; ++line) content += std::string(126, 'x') + "\r\n";  // 256 KiB
  return content;
}

// Prepares the form for the command (outside the timed part).
void PrepareForm(const Cell& c, MainWindow& w) {
  if (c.handler == Handler::Barcode) {
    w.dlg.ComboSetCurSel(IDC_BARCODE_TYPE, 3);  // CODE39
    w.SetContent("41", true);
  } else if (c.handler == Handler::TextPrint) {
    const bool big =
        c.port == Port::Net && (c.fault == Fault::NeverReads || c.fault == Fault::ResetMidSend ||
                                c.fault == Fault::CloseAfterN);
    w.SetContent(big ? BigContent() : "A");
    w.SetRepeat(big ? "64" : "1");
  }
}

// Runs the command; the time it took, or for the status monitor with a printer that keeps the
// connection, the time from the start of monitoring until the boxes went grey.
double RunCommand(const Cell& c, MainWindow& w, const dk::ScopedRecorder& boxes) {
  const auto start = Clock::now();
  switch (c.handler) {
    case Handler::Cutter:
      w.dlg.OnCutter();
      break;
    case Handler::OpDrawer:
      w.dlg.OnOpDrawer();
      break;
    case Handler::Barcode:
      w.dlg.OnPrintBarCode();
      break;
    case Handler::TextPrint:
      w.dlg.OnPrint();
      break;
    case Handler::TestPage:
      w.dlg.OnTraditionalChineseTest();
      break;
    case Handler::DrawerMode: {
      int opened = 0;
      ScopedHook hook([&](dk::CDialog& d) {
        ++opened;
        ClickIn(d, dk::IDOK);
      });
      w.dlg.TriggerMenuCommand(ID_DRAWER_FUNCTION_SET);
      EXPECT_EQ(opened, 1);
      break;
    }
    case Handler::ConnectTest:
      w.dlg.OnConnectTest();
      break;
    case Handler::SetIp:
      w.dlg.OnSetIP();
      break;
    case Handler::SetId:
      w.dlg.OnSetID();
      break;
    case Handler::State: {
      double took = -1;
      int opened = 0;
      ScopedHook hook([&](dk::CDialog& d) {
        ++opened;
        const auto monitorStart = Clock::now();
        ClickIn(d, IDC_STATUS_START);
        if (boxes.records().empty()) {
          // Connected: polling goes on until the boxes grey for want of a full answer.
          const auto end = monitorStart + std::chrono::seconds(4);
          while (!statustest::AllDisabled(d) && Clock::now() < end) QTest::qWait(5);
          EXPECT_TRUE(statustest::AllDisabled(d)) << "the boxes never greyed";
          EXPECT_TRUE(d.IsTimerRunning(1)) << "polling stopped";
        }
        took = SecondsSince(monitorStart);
        ClickIn(d, dk::IDCANCEL);  // Exit
      });
      w.dlg.OnState();
      EXPECT_EQ(opened, 1);
      return took;
    }
  }
  return SecondsSince(start);
}

// ---- The matrix --------------------------------------------------------------------------------

struct CellRun {
  const Cell* cell;
  std::uint8_t language;
};

// Names the run in test listings (instead of the bytes of the structure).
void PrintTo(const CellRun& run, std::ostream* os) {
  *os << run.cell->id << (run.language ? " en" : " zh");
}

std::vector<CellRun> AllRuns() {
  std::vector<CellRun> runs;
  for (const Cell& c : kCells) {
    if (c.languages != kEnglishOnly) runs.push_back({&c, 0});
    if (c.languages != kChineseOnly) runs.push_back({&c, 1});
  }
  return runs;
}

// One line of the result table.
void Record(const CellRun& run, const std::string& shown, double took,
            const ProcessSnapshot& before, const ProcessSnapshot& after, bool passed) {
  const std::string row = faulttest::ResultRow(
      run.cell->id, PortName(run.cell->port), run.language ? "en" : "zh", shown,
      static_cast<long>(took * 1000), run.cell->boundMs, before, after, passed);
  EXPECT_TRUE(faulttest::AppendResultRow(row)) << "the result table could not be written";
}

class FaultMatrix : public ::testing::TestWithParam<CellRun> {};

TEST_P(FaultMatrix, MessageTimeAndNothingLeftBehind) {
  const CellRun run = GetParam();
  const Cell& c = *run.cell;
  ASSERT_TRUE(faulttest::ObjectTrackingActive());
  // Every cell runs in a network namespace of its own where it can: the network rows need it,
  // and for the others it keeps the computer's configuration out of what is compared.
  std::string why;
  const bool privateNet = testnet::EnterPrivateNetns(&why);
  if (!privateNet && (IsNetwork(c.port) || testnet::RequireNetns())) {
    if (testnet::RequireNetns()) FAIL() << "cannot make a network namespace: " << why;
    GTEST_SKIP() << "cannot make a network namespace: " << why;
  }

  World world(c);
  world.Arrange();
  if (HasFatalFailure()) return;
  // Only the waits the program takes itself run on the virtual clock; the status monitor's
  // second without an answer is real time.
  std::optional<ScopedVirtualClock> clock;
  if (c.handler != Handler::State) clock.emplace();
  dk::ScopedRecorder boxes;
  LanguageScope language(run.language);
  MainWindow w;
  world.Attach(w);
  PrepareForm(c, w);
  QTest::qWait(0);

  const ProcessSnapshot before = faulttest::TakeSnapshot();
  world.Prelude(w);
  if (HasFatalFailure()) return;
  boxes.recorder().records.clear();
  double took = 0;
  {
    auto restricted = world.Restrict();
    if (restricted) {
      ASSERT_TRUE(restricted->ok());
    }
    world.Start();
    took = RunCommand(c, w, boxes);
  }
  world.Stop();
  QTest::qWait(0);
  const ProcessSnapshot after = faulttest::TakeSnapshot();

  // The message, or silence.
  std::string shown = "(none)";
  if (!boxes.records().empty()) shown = boxes.records()[0].text;
  if (c.box == nullptr) {
    EXPECT_TRUE(boxes.records().empty()) << "unexpected box: " << shown;
  } else if (c.box->alsoHolds == nullptr) {
    ExpectOneMessage(boxes.records(),
                     Message{c.box->title, run.language ? c.box->en : c.box->zh, c.box->icon});
  } else {
    ASSERT_EQ(boxes.records().size(), 1u);
    const dk::MessageRecord& r = boxes.records()[0];
    const std::string start = run.language ? c.box->en : c.box->zh;
    EXPECT_EQ(r.title, c.box->title);
    EXPECT_EQ(r.text.rfind(start, 0), 0u) << r.text;
    EXPECT_NE(r.text.find(c.box->alsoHolds), std::string::npos) << r.text;
    EXPECT_EQ(IconName(r.icon), IconName(c.box->icon));
  }

  // The time against the bound.
  EXPECT_GE(took * 1000, c.atLeastMs) << "gave up before its time-out";
  EXPECT_LE(took * 1000, c.boundMs + kSlackMs) << "took longer than its bound";

  // Nothing left behind.
  const std::vector<std::string> left = faulttest::LeftBehind(before, after);
  for (const std::string& what : left) ADD_FAILURE() << "left behind: " << what;

  Record(run, shown, took, before, after, !HasFailure());
}

std::string RunName(const ::testing::TestParamInfo<CellRun>& info) {
  return std::string(info.param.cell->id) + (info.param.language ? "_en" : "_zh");
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix, ::testing::ValuesIn(AllRuns()), RunName);

}  // namespace
