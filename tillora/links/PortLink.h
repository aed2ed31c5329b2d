// Serial (COM) or parallel (LPT) printer port, opened exclusively by name; never reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/device_kind.h"
#include "platform/unique_fd.h"
#include "tillora/links/PrinterLink.h"

namespace tillora {

class CPortLink final : public PrinterLink {
 public:
  CPortLink();
  ~CPortLink() override;
  CPortLink(const CPortLink&) = delete;
  CPortLink& operator=(const CPortLink&) = delete;

  // What a port name may open: a serial line for COM; for LPT the parallel printer driver's node
  // or the USB printer driver's node (both print what is written to them).
  static constexpr unsigned kComKinds = platform::kSerialTty;
  static constexpr unsigned kLptKinds = platform::kParallelPrinter | platform::kUsbPrinter;

  // The name maps to a device: COMn -> /dev/ttyS(n-1), LPTn -> /dev/lp(n-1), "/..." as typed,
  // anything else -> /dev/NAME. A device not of the kinds (kComKinds or kLptKinds) is refused
  // before it is opened.
  bool Open(const std::string& name, unsigned kinds);
  bool SetBaudRate(std::uint32_t baud);  // 8N1, flow control kept; fails on a non-tty
  // True when every byte was handed to the driver within WriteDeadlineMs(length): a printer that
  // is out of paper or offline fails the write instead of freezing the window.
  bool Write(const void* bytes, std::size_t length) override;
  bool Close() override;
  bool IsOpen() const override { return m_hPort.valid(); }
  std::string LastError() const override { return m_lastError; }
  // As a printer link: COM opens choice.comName and sets choice.baudRate (a port that did not open
  // fails there too), LPT opens choice.lptName.
  bool Open(const PortChoice& choice) override;
  // 1000 ms per byte plus 1000 ms, as a serial port's write time-outs give, at most 60 s.
  static std::uint64_t WriteDeadlineMs(std::size_t length);

 private:
  platform::UniqueFd m_hPort;
  std::string m_lastError;
};

}  // namespace tillora
