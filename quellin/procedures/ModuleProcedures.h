// Quellin's procedures: connect to the Bluetooth module's printer and disconnect, set the
// module's name, set its pairing password, ask for its pairing password. They take the port
// choice and the texts as plain values, work on one LinkState the caller owns, and say
// everything through a ModuleReport: what to tell the person (the window's own texts, with the
// system's reason beside them), when the work is busy, how the link now looks, and the query's
// answer. Nothing here includes Qt or the dialog layer; the window (quellin/shell) and a command
// line are two front-ends over the same calls.
//
// A window keeps its link open between commands:
//
//   LinkState link;                                   // held as long as the window is
//   Connect(link, port, report);                      // the Connection button
//   SetModuleName(link, port, "Shop 1", report);      // Name set, any number of times
//   Disconnect(link, report);                         // Disconnect or Exit
//
// A command line runs one command in one call, which checks the text and the rate before it
// opens anything:
//
//   const Outcome o = RunModuleCommand({ModuleCommand::SetName, port, "Shop 1"}, report);
//
// Every call blocks until it is done: a connect takes milliseconds, a write waits for the port
// (hardware flow control can hold it up to the write time-out), the query listens for up to
// kAnswerWindowMs. All of it runs on the caller's thread; a LinkState is used by one thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "quellin/links/LinkState.h"

namespace quellin {

// The port as the person chose it.
struct PortChoice {
  // The first USB printer of the kernel's printer driver (/dev/usb/lp*); otherwise the serial
  // port `name`.
  bool usb = false;
  // COMn is /dev/ttyS(n-1), a name starting with '/' is that path, any other name is under
  // /dev. Only an existing serial line (a tty or a pty) is opened, for this process alone.
  std::string name;
  // A serial port's rate: 4800, 9600, 19200, 38400 or 115200 (any other is refused before the
  // port is opened; the window's combo gives no other).
  std::uint32_t baud = 9600;
};

// The window's two combo texts as a choice: only the exact text "USB" is the USB printer ("usb"
// is the serial device /dev/usb); the baud text as BaudRateFromText reads it (any text it does
// not know is 9600).
PortChoice PortChoiceFromTexts(std::string_view portText, std::string_view baudText);

// How a message is marked: the window's box icon for it. Whether the work failed is the call's
// result (Outcome, LinkView), not the severity: the window shows its failures without an icon.
enum class Severity {
  Plain,        // no icon (the port and send failures, the too-long texts, as the window has them)
  Information,  // the module's answer
  Warning,      // the module did not answer
  Error,        // the answer could not be read
};

// One thing to tell the person.
struct Notice {
  // The window's own text. Empty where the window says nothing (a USB device list that cannot be
  // read, a printer node that cannot be opened): the reason alone is then for a front-end that
  // wants to say it.
  std::string text;
  std::string title;  // the program's name, the box's title
  Severity severity = Severity::Plain;
  // The system's reason for a failure as the platform put it ("/dev/ttyS0: Device or resource
  // busy", "write: Input/output error"); empty where there is none (nothing answered, a text too
  // long). The window's boxes show the text only.
  std::string reason;
};

// How a front-end shows the link; LinkChanged reports each change as it happens.
enum class LinkView {
  Disconnected,
  ConnectedSerial,
  ConnectedUsb,
  ConnectedUsbOpenFailed,  // the printer node was found but could not be opened
};

// Everything the procedures say, in the order they say it. Every call comes back before the
// procedure goes on: a window's modal box holds the procedure, as the window always did.
class ModuleReport {
 public:
  // Something to tell the person (a box in the window, a line on standard error).
  virtual void Tell(const Notice& notice) = 0;
  // The procedure starts and ends blocking work on the link: one BusyEnd follows every
  // BusyBegin, and they do not nest.
  virtual void BusyBegin() = 0;
  virtual void BusyEnd() = 0;
  // The link is now as view says. A command's reopen reports Disconnected and then the
  // connected view again (or stays Disconnected when the reopen fails).
  virtual void LinkChanged(LinkView view) = 0;
  // The bytes the module sent back to the pairing password query (when any came), before the
  // Notice that describes them. They hold the password: show them to the person who asked, keep
  // them nowhere.
  virtual void Answer(std::span<const std::uint8_t> bytes) = 0;

 protected:
  ~ModuleReport() = default;
};

// What came of a module command.
enum class Outcome {
  Done,      // the command's bytes went out whole (the query: and an answer came)
  NoAnswer,  // the query went out and nothing came back within kAnswerWindowMs
  BadInput,  // the text is longer than 255 bytes in GBK, or the rate is not one of the five:
             // nothing was opened or sent
  Failed,    // the port, the device or the write failed; a Notice has said so
};

// How long the module's answer to the query is listened for, and the pause after its last byte
// that ends the listening early.
inline constexpr unsigned kAnswerWindowMs = 1000;
inline constexpr unsigned kAnswerQuietMs = 100;

// Opens the chosen port (whatever link was open is closed first; a rate not of the five is told
// and changes nothing), sets a serial line to the
// rate, 8N1 and hardware flow control, gives the link its write time-outs and empties its
// receive buffer. Reports the connected view and returns it; Disconnected when no link could be
// had (said in a Notice, except for an unreadable USB device list or an unidentified device,
// which carry only the reason). A USB printer that is found but cannot be opened still counts
// as connected (ConnectedUsbOpenFailed): the commands find out.
LinkView Connect(LinkState& link, const PortChoice& port, ModuleReport& report);

// Closes the link and reports Disconnected.
void Disconnect(LinkState& link, ModuleReport& report);

// The three commands on a connected link. The texts are UTF-8 and go to the module in GBK. A
// USB printer is reopened just before the bytes (they go to the device present now), a serial
// port just after them (fresh settings and empty buffers for the next command); a reopen that
// fails leaves the link disconnected and has said why. port is the choice the link was
// connected with.
Outcome SetModuleName(LinkState& link, const PortChoice& port, std::string_view name,
                      ModuleReport& report);
Outcome SetPairingPassword(LinkState& link, const PortChoice& port, std::string_view password,
                           ModuleReport& report);
// Sends the query and listens; the answer goes to ModuleReport::Answer and is then described in
// a Notice (text and hexadecimal), or a Notice says that none came or that the port failed.
Outcome AskPairingPassword(LinkState& link, const PortChoice& port, ModuleReport& report);

enum class ModuleCommand { SetName, SetPassword, AskPassword };

struct ModuleRequest {
  ModuleCommand command = ModuleCommand::AskPassword;
  PortChoice port;
  std::string text;  // the name or the password (UTF-8); unused by the query
};

// One command from start to end, for a front-end without a window: checks the text and the rate
// (BadInput, nothing opened), connects, sends the window's bytes and listens as the window does,
// and disconnects. The reopens around the bytes are left out: right after a connect and right
// before the close they would only repeat them. Failed when the connect fails.
Outcome RunModuleCommand(const ModuleRequest& request, ModuleReport& report);

}  // namespace quellin
