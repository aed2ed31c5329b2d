// The window's side of a procedure's report: every message as a modal message box owned by the
// window, in the order the procedure tells them; busy, the opened link and a printer's new
// address as the handler that ran the procedure wants them shown.
#pragma once

#include <cstdint>
#include <functional>

#include "tillora/procedures/Report.h"

namespace dk {
class CDialog;
}

namespace tillora {

class WindowReport final : public Report {
 public:
  explicit WindowReport(dk::CDialog& window) : window_(window) {}
  void Tell(const Message& message) override;
  void Busy(bool busy) override {
    if (onBusy) onBusy(busy);
  }
  void LinkOpened() override {
    if (onLinkOpened) onLinkOpened();
  }
  void PrinterAddressChanged(std::uint32_t address) override {
    if (onPrinterAddress) onPrinterAddress(address);
  }

  std::function<void(bool)> onBusy;
  std::function<void()> onLinkOpened;
  std::function<void(std::uint32_t)> onPrinterAddress;

 private:
  dk::CDialog& window_;
};

}  // namespace tillora
