// The printer ID reset: send the last four bytes of a new Ethernet ID to the printer at its
// address, make the computer forget the printer's hardware address, wait, reconnect, and judge
// by the computer's ARP row for the printer. The computer's address is never changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dk {
class CDialog;
}
namespace platform {
class Clock;
}

namespace tillora {

class ConfigHost;
class ConfigLink;

class SetIdProcedure {
 public:
  // window: the main window (the printer address, the new ID, Set ID and the content box); model:
  // the selected text.
  SetIdProcedure(dk::CDialog& window, std::string model, ConfigHost& host, ConfigLink& link,
                 platform::Clock& clock);
  void Run();

  // Lookups and flushes of the printer's row after the command: a row that survives its flush
  // is not chased for ever.
  static constexpr int kMaxFlushPasses = 5;

 private:
  void ConnectFailed();
  void FlushPrinterRow();

  dk::CDialog& window_;
  const std::string model_;
  ConfigHost& host_;
  ConfigLink& link_;
  platform::Clock& clock_;
  std::uint32_t printer_ = 0;
  std::array<std::uint8_t, 4> id_{};
};

}  // namespace tillora
