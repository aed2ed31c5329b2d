// How a procedure tells the person what happened, whoever shows it: the main window turns each
// message into its message box (and busy into its enabling and focus), the command line into a
// line on standard error or a JSON field. A procedure never shows anything itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tillora/resources/messages.h"

namespace tillora {

enum class Severity {
  Information,  // the work was done (the window's information icon)
  Warning,      // the input cannot be used; nothing was sent (exclamation)
  Error,        // the printer, the port or the network failed (stop)
};

// One thing to tell: the catalogue entry with its arguments, the title, the severity, and where
// the failure came from a system call, that call's own words.
struct Message {
  Severity severity = Severity::Information;
  BilingualText title{"", ""};
  BilingualText text{"", ""};
  std::vector<std::string> args;  // %1, %2, ... of text
  // A paragraph that follows the text in the same box (the connection test's ARP note); empty
  // when there is none.
  BilingualText note{"", ""};
  std::vector<std::string> noteArgs;
  // The system's reason for the failure (strerror text such as "Connection refused"); empty when
  // none is known or the message is no failure. The window's boxes do not show it.
  std::string reason;

  // Title and text in the interface language in force.
  std::string ShownTitle() const;
  std::string ShownText() const;
};

// How a procedure ended, for a front-end that needs more than the messages (an exit code).
enum class Outcome {
  Done,      // everything was sent and, where the procedure checks, confirmed
  BadInput,  // an input cannot be used; nothing reached the printer
  Failed,    // the printer, the port or the network failed
  NoRight,   // the network right (CAP_NET_ADMIN, or the helper) is missing; nothing was changed
};

class Report {
 public:
  virtual ~Report() = default;
  // Shown in the order the procedure reaches them; a window shows each as a modal box, so the
  // procedure continues only after the person has seen it.
  virtual void Tell(const Message& message) = 0;
  // The procedure starts or ends a stretch that must not be interrupted by a second request
  // (the window greys the buttons that would start one).
  virtual void Busy(bool busy) = 0;
  // The link to the printer is open, before the first byte goes out.
  virtual void LinkOpened() {}
  // The printer answers at this address now (after an IP reset), first field in the most
  // significant byte.
  virtual void PrinterAddressChanged(std::uint32_t /*address*/) {}
};

// A report that keeps everything it was told, in order (for front-ends that decide at the end).
class CollectedReport : public Report {
 public:
  void Tell(const Message& message) override { messages.push_back(message); }
  void Busy(bool busy) override { busyChanges.push_back(busy); }
  void PrinterAddressChanged(std::uint32_t address) override { printerAddress = address; }

  std::vector<Message> messages;
  std::vector<bool> busyChanges;
  std::uint32_t printerAddress = 0;  // 0 until an IP reset reported one
};

}  // namespace tillora
