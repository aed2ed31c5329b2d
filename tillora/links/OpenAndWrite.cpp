#include "tillora/links/OpenAndWrite.h"

#include "platform/clock.h"
#include "tillora/links/NetLink.h"
#include "tillora/links/PortLink.h"
#include "tillora/links/UsbLink.h"

namespace tillora {

namespace {

PrinterLinkMaker& Maker() {
  static PrinterLinkMaker maker;
  return maker;
}

std::unique_ptr<PrinterLink> MakeLink(PortKind kind) {
  if (Maker()) return Maker()(kind);
  switch (kind) {
    case PortKind::Enet:
      return std::make_unique<CNetLink>();  // port 9100
    case PortKind::Com:
    case PortKind::Lpt:
      return std::make_unique<CPortLink>();
    case PortKind::Usb:
      return std::make_unique<CUsbLink>();
  }
  return nullptr;
}

// The first string that does not go out whole ends the writes: the printer may hold half of it
// and would read the next string's bytes as its parameters.
LinkResult WriteThrough(PrinterLink& link, const WriteSteps& steps, platform::Clock& clock) {
  if (steps.whenOpen && !steps.whenOpen()) return LinkResult::Stopped;
  for (std::int32_t i = 0; i < steps.times; ++i) {
    for (const Bytes& s : steps.strings) {
      if (!link.Write(s.data(), s.size())) return LinkResult::WriteFailed;
      if (steps.afterEachMs > 0) clock.Sleep(steps.afterEachMs);
    }
  }
  return LinkResult::Written;
}

}  // namespace

LinkResult OpenAndWrite(const PortChoice& choice, PrinterLink& kept, KeptUsb rule,
                        const WriteSteps& steps, platform::Clock& clock, std::string* reason) {
  // The USB printer driver lets one opener hold the node at a time: while the kept link holds
  // it, a second open would fail.
  const bool throughKept =
      choice.kind == PortKind::Usb && (rule == KeptUsb::Always || kept.IsOpen());
  const std::unique_ptr<PrinterLink> fresh = throughKept ? nullptr : MakeLink(choice.kind);
  PrinterLink* link = throughKept ? &kept : fresh.get();
  if (!link) return LinkResult::NotOpened;
  const LinkResult result = link->IsOpen() || link->Open(choice) ? WriteThrough(*link, steps, clock)
                                                                 : LinkResult::NotOpened;
  if (reason) {
    const bool failed = result == LinkResult::NotOpened || result == LinkResult::WriteFailed;
    *reason = failed ? link->LastError() : std::string();
  }
  if (steps.beforeClose) steps.beforeClose(result);
  return result;  // a fresh link closes as it leaves scope; the kept one stays as it is
}

void SetPrinterLinkMaker(PrinterLinkMaker maker) {
  Maker() = std::move(maker);
}

}  // namespace tillora
