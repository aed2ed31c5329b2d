// The one way the printing and device commands reach the printer: the link of the chosen port
// kind opened, the byte strings written in order with their pauses, the link closed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tillora/links/PrinterLink.h"
#include "tillora/protocol/Bytes.h"

namespace platform {
class Clock;
}

namespace tillora {

enum class LinkResult {
  NotOpened,    // no connection within 1 s, the port or the printer did not open
  Stopped,      // the caller's check after opening said no
  WriteFailed,  // a string did not go out whole; nothing after it was written
  Written,      // every string went out whole
};

struct WriteSteps {
  std::vector<Bytes> strings;  // written in order, each whole, on one opening of the link
  std::int32_t times = 1;      // how often the strings go out (0: none, the link is still opened)
  unsigned afterEachMs = 0;    // a pause after every string that went out whole (0: none)
  // Called once the link is open, before the first write; false ends with Stopped.
  std::function<bool()> whenOpen = nullptr;
  // Called on every path while the link is still held, before it is closed: a message shown here
  // is shown with the link held, a wait taken here is taken with the connection open.
  std::function<void(LinkResult)> beforeClose = nullptr;
};

// What the USB printer's one opener at a time means for a front-end's kept link.
enum class KeptUsb {
  IfOpen,  // written through while it is open, else a fresh link of its own (commands)
  Always,  // always written through, opened first when it is closed, left open (text printing)
};

// Opens a fresh link of choice.kind (on USB the kept link as `rule` says), runs `steps` and closes
// the fresh link before it returns; the kept link stays open unless a write failed, which closes
// it. The pauses are taken on clock. reason: when given, the link's words for a failure, set
// before steps.beforeClose runs (empty when the link gave none).
LinkResult OpenAndWrite(const PortChoice& choice, PrinterLink& kept, KeptUsb rule,
                        const WriteSteps& steps, platform::Clock& clock,
                        std::string* reason = nullptr);

// Where fresh links come from: the real links by default. A handler test may install a maker of
// recording links where the bytes on a real port are not the point; nullptr restores the real ones.
using PrinterLinkMaker = std::function<std::unique_ptr<PrinterLink>(PortKind)>;
void SetPrinterLinkMaker(PrinterLinkMaker maker);

}  // namespace tillora
