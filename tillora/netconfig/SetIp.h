// The printer IP reset: reach the printer (at its address, or at its default address with the
// computer moved next to it for a while), send the new address in the model's form, move the
// computer where it can see the new address, wait, confirm, and give the computer its own
// address back on every path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tillora/protocol/Bytes.h"

namespace dk {
class CDialog;
}
namespace platform {
class Clock;
}

namespace tillora {

class ConfigHost;
class ConfigLink;

// How the printer was reached.
enum class ReachMode {
  Default,    // printer address blank: the printer's default address, computer at 192.168.123.113
  Direct,     // the typed address, inside the computer's subnet: the computer is not moved
  Temporary,  // the computer was given an address next to the printer to reach it
};

class SetIpProcedure {
 public:
  // window: the main window (the printer and new addresses, Connect test, Set IP and the
  // content box); model: the selected text.
  SetIpProcedure(dk::CDialog& window, std::string model, ConfigHost& host, ConfigLink& link,
                 platform::Clock& clock);
  void Run();

 private:
  bool ReachPrinter();
  bool ReachAtTypedAddress();
  bool ReachAtDefaultAddress();
  void SendNewAddress();
  void MoveComputerToNewAddress();
  void WaitForPrinter();
  void Confirm();
  // Gives the computer its own address back; a failure is shown at once.
  bool Restore();
  // Restore and the missing-right box when the last change was refused for want of the right.
  bool RightRefused();
  void Enable(bool enable);

  dk::CDialog& window_;
  const std::string model_;
  ConfigHost& host_;
  ConfigLink& link_;
  platform::Clock& clock_;

  bool longForm_ = false;
  std::optional<Bytes> preamble_;
  unsigned confirmWaitMs_ = 0;
  std::uint32_t computer_ = 0;  // the computer's own address, given back at every restore
  std::uint32_t printer_ = 0;   // the typed printer address, 0 when it is blank
  ReachMode mode_ = ReachMode::Default;
  bool newBlank_ = false;
  bool outside_ = false;
  bool giveBackFailed_ = false;  // a restore failed and was shown: no success box follows  // the
                                 // new address lies outside the computer's subnet
  bool refused_ = false;  // the helper refused the computer's address after the printer's new one
  std::uint8_t a_ = 0, b_ = 0, c_ = 0, d_ = 0;
};

}  // namespace tillora
