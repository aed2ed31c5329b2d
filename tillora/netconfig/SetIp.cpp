// The printer IP reset.
#include <optional>

#include "platform/clock.h"
#include "tillora/hostnet/ConfigHost.h"
#include "tillora/links/ConfigLink.h"
#include "tillora/netconfig/HelperRefusal.h"
#include "tillora/netconfig/ProcedureParts.h"
#include "tillora/netconfig/Procedures.h"
#include "tillora/procedures/Tell.h"
#include "tillora/protocol/NetConfig.h"
#include "tillora/resources/models.h"

namespace tillora {

namespace {

constexpr std::uint32_t Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return (std::uint32_t{a} << 24) | (std::uint32_t{b} << 16) | (std::uint32_t{c} << 8) | d;
}

constexpr std::uint32_t kPrinterDefaultAddress = Address(192, 168, 123, 100);
// Next to the default address while the printer address is blank.
constexpr std::uint32_t kSeekDefaultAddress = Address(192, 168, 123, 113);
// Next to the default address after the typed address gave no answer.
constexpr std::uint32_t kSeekDefaultAfterTypedAddress = Address(192, 168, 123, 254);
constexpr std::uint8_t kDerivedLastField = 253;

constexpr unsigned kWaitAfterNeighbourAddressMs = 1000;
constexpr unsigned kWaitAfterFallbackAddressMs = 200;
constexpr unsigned kWaitAfterDefaultSeekAddressMs = 10;
constexpr unsigned kWaitBeforeCommandMs = 200;
constexpr unsigned kWaitAfterReaddressMs = 200;
constexpr unsigned kConfirmWaitLongFormMs = 1000;
constexpr unsigned kConfirmWaitShortFormMs = 6000;  // the other models restart their network side
constexpr unsigned kWaitBeforeConfirmationTextMs = 20;

// How the printer was reached.
enum class ReachMode {
  Default,    // printer address blank: the printer's default address, computer at 192.168.123.113
  Direct,     // the typed address, inside the computer's subnet: the computer is not moved
  Temporary,  // the computer was given an address next to the printer to reach it
};

class SetIpProcedure {
 public:
  SetIpProcedure(const SetIpRequest& request, Report& report, ConfigHost& host, ConfigLink& link,
                 platform::Clock& clock)
      : request_(request), report_(report), host_(host), link_(link), clock_(clock) {}
  Outcome Run();

 private:
  bool ReachPrinter();
  bool ReachAtTypedAddress();
  bool ReachAtDefaultAddress();
  void SendNewAddress();
  void MoveComputerToNewAddress();
  void WaitForPrinter();
  void Confirm();
  // Gives the computer its own address back; a failure is told at once.
  bool Restore();
  void Fail(BilingualText title, BilingualText text, std::string reason);

  const SetIpRequest& request_;
  Report& report_;
  ConfigHost& host_;
  ConfigLink& link_;
  platform::Clock& clock_;

  bool longForm_ = false;
  std::optional<Bytes> preamble_;
  unsigned confirmWaitMs_ = 0;
  std::uint32_t computer_ = 0;  // the computer's own address, given back at every restore
  std::uint32_t printer_ = 0;   // the typed printer address, 0 when it is blank
  std::uint32_t new_ = 0;       // the printer's new address, as sent
  ReachMode mode_ = ReachMode::Default;
  bool outside_ = false;         // the new address lies outside the computer's subnet
  bool giveBackFailed_ = false;  // a restore failed and was told: no success follows
  bool refused_ = false;  // the helper refused the computer's address after the printer's new one
  Outcome outcome_ = Outcome::Failed;
};

Outcome SetIpProcedure::Run() {
  // Without the right every address change and flush would fail silently half way.
  if (!host_.MayChangeNetwork()) {
    report_.Tell(NoNetworkRight());
    return Outcome::NoRight;
  }
  longForm_ = request_.model == kLongFormModel;
  // A guard setting that cannot be used stops everything before the first change.
  if (longForm_) {
    preamble_ = TakeConfigPreamble(report_);
    if (!preamble_) return Outcome::BadInput;
  }

  // The link's port and the wait before confirming, by model.
  if (longForm_) {
    confirmWaitMs_ = kConfirmWaitLongFormMs;
  } else {
    link_.SetPort(kConfigPort);
    confirmWaitMs_ = kConfirmWaitShortFormMs;
  }
  // Forget what the computer learned on its own subnet.
  host_.FlushOwnArp();
  report_.Busy(true);

  // Reach the printer; the rest runs once the link holds it.
  if (ReachPrinter()) {
    SendNewAddress();
    MoveComputerToNewAddress();
    if (!refused_) {
      WaitForPrinter();
      Confirm();
    }
  }

  report_.Busy(false);
  return outcome_;
}

bool SetIpProcedure::ReachPrinter() {
  return request_.printerBlank ? ReachAtDefaultAddress() : ReachAtTypedAddress();
}

bool SetIpProcedure::ReachAtTypedAddress() {
  printer_ = request_.printer;
  host_.GetAddress(computer_);
  // Outside the subnet the computer takes the address after the printer's (a 32-bit
  // increment: 10.0.0.255 gives 10.0.1.0), or the one before where that would be the subnet's
  // broadcast address, from which no connection can be made.
  if (host_.IsInSubnet(printer_)) {
    mode_ = ReachMode::Direct;
  } else {
    mode_ = ReachMode::Temporary;
    const std::uint32_t next = printer_ + 1;
    if (!host_.SetAddressValue(host_.IsSubnetBroadcast(next) ? printer_ - 1 : next) &&
        TellHelperRefusal(report_, host_)) {
      return false;
    }
    clock_.Sleep(kWaitAfterNeighbourAddressMs);
  }
  if (link_.ConnectAddress(printer_)) return true;
  const std::string atTyped = link_.LastError();

  if (!host_.SetAddressValue(kSeekDefaultAfterTypedAddress) && TellHelperRefusal(report_, host_)) {
    return false;
  }
  clock_.Sleep(kWaitAfterFallbackAddressMs);
  if (link_.ConnectAddress(kPrinterDefaultAddress)) {
    mode_ = ReachMode::Temporary;
    return true;
  }
  Restore();
  // The reason is the typed address's: the default address was only a second try.
  Fail(Title("Error"), msg::kSetIpConnectFailed, atTyped);
  return false;
}

bool SetIpProcedure::ReachAtDefaultAddress() {
  host_.GetAddress(computer_);
  printer_ = 0;
  mode_ = ReachMode::Default;
  if (!host_.SetAddressValue(kSeekDefaultAddress) && TellHelperRefusal(report_, host_)) {
    return false;
  }
  clock_.Sleep(kWaitAfterDefaultSeekAddressMs);
  if (link_.ConnectAddress(kPrinterDefaultAddress)) return true;
  const std::string reason = link_.LastError();
  Restore();
  Fail(Title("Error"), msg::kConnectFailed, reason);
  return false;
}

void SetIpProcedure::SendNewAddress() {
  // A blank new address keeps the printer in the computer's subnet, at .253.
  new_ = request_.newBlank ? (computer_ & 0xFFFFFF00u) | kDerivedLastField : request_.newAddress;
  const auto a = static_cast<std::uint8_t>(new_ >> 24), b = static_cast<std::uint8_t>(new_ >> 16),
             c = static_cast<std::uint8_t>(new_ >> 8), d = static_cast<std::uint8_t>(new_);
  Bytes command;
  if (longForm_) {
    link_.Send(*preamble_);
    command = BuildSetAddressLong(a, b, c, d);
  } else {
    command = BuildSetAddressShort(a, b, c, d);
  }
  // The printer needs a moment between the preamble (or the connection) and the command.
  clock_.Sleep(kWaitBeforeCommandMs);
  link_.Send(command);
}

void SetIpProcedure::MoveComputerToNewAddress() {
  // The command is out and the printer restarts its network side; its connection ends here,
  // while the address it was made from still exists, so that the printer sees it closed.
  link_.Close();
  if (request_.newBlank || host_.SameSubnet(request_.newAddress, computer_)) {
    if (mode_ != ReachMode::Direct) Restore();
  } else {
    outside_ = true;
    // a.b.c.255 has no address after it in its subnet's last field, and after a.b.c.254 comes
    // the broadcast address: take the one before.
    const std::uint8_t d = static_cast<std::uint8_t>(new_);
    std::uint8_t next = d == 255 ? 254 : static_cast<std::uint8_t>(d + 1);
    if (d != 255 && d != 0 && host_.IsSubnetBroadcast((new_ & 0xFFFFFF00u) | next)) {
      next = static_cast<std::uint8_t>(d - 1);
    }
    refused_ =
        !host_.SetAddressValue((new_ & 0xFFFFFF00u) | next) && TellHelperRefusal(report_, host_);
  }
  clock_.Sleep(kWaitAfterReaddressMs);
}

void SetIpProcedure::WaitForPrinter() {
  // The printer's old row would point the confirmation at a stale hardware address.
  std::int32_t ifindex = 0;
  if (host_.FindArpEntry(printer_, ifindex)) host_.FlushInterfaceArp(ifindex);
  clock_.Sleep(confirmWaitMs_);
}

void SetIpProcedure::Confirm() {
  if (!link_.ConnectAddress(new_)) {
    const std::string reason = link_.LastError();
    if (outside_) Restore();
    Fail(Title("Error"), msg::kResetIpFailed, reason);
    return;
  }
  // The printer prints the Chinese text whatever the interface language. From outside the
  // subnet the connection's own address is the temporary one: taking it away first would lose
  // the text and leave the printer's side half open, so the connection ends first and the
  // computer gets its address back after that.
  clock_.Sleep(kWaitBeforeConfirmationTextMs);
  link_.Send(kResetIpConfirmation);
  link_.Close();
  if (outside_) Restore();
  // An address that stayed behind is no success.
  if (giveBackFailed_) return;
  report_.PrinterAddressChanged(new_);
  report_.Tell(Said(Severity::Information, Title("SUCCESS"), msg::kResetIpSucceeded));
  outcome_ = Outcome::Done;
}

bool SetIpProcedure::Restore() {
  if (host_.SetAddressValue(computer_)) return true;
  giveBackFailed_ = true;
  if (!TellHelperRefusal(report_, host_)) report_.Tell(GiveBackFailed(host_.lastError()));
  return false;
}

void SetIpProcedure::Fail(BilingualText title, BilingualText text, std::string reason) {
  report_.Tell(Said(Severity::Error, title, text, {}, std::move(reason)));
}

}  // namespace

Outcome ResetPrinterIp(const SetIpRequest& request, Report& report, ConfigHost& host,
                       ConfigLink& link, platform::Clock& clock) {
  return SetIpProcedure(request, report, host, link, clock).Run();
}

}  // namespace tillora
