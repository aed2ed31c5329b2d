// The USB printer (vendor 067B, product 2305), found among the present USB devices by the
// vendor and product part of its interface path; never reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/unique_fd.h"
#include "tillora/links/PrinterLink.h"

namespace tillora {

class CUsbLink final : public PrinterLink {
 public:
  CUsbLink();
  ~CUsbLink() override;
  CUsbLink(const CUsbLink&) = delete;
  CUsbLink& operator=(const CUsbLink&) = delete;

  bool Open();
  // True when every byte was taken within the printer write deadline. A write that fails closes
  // the link: the printer node is then unusable (unplugged, or a driver error), and the next
  // open finds the printer afresh.
  bool Write(const void* bytes, std::size_t length) override;
  bool IsOpen() const override { return m_hDevice.valid(); }
  bool IsDetached() const;
  bool Close() override;
  std::string LastError() const override { return m_lastError; }
  // As a printer link: the port choice plays no part, the printer is found by its ids.
  bool Open(const PortChoice&) override { return Open(); }
  std::int32_t index() const { return m_index; }
  // The match rule: characters 8 to 24 of the interface path are "vid_067b&pid_2305" exactly.
  static bool IsPrinterPath(const std::string& path);

 private:
  std::int32_t m_index = -1;
  platform::UniqueFd m_hDevice;
  // Interface path and bus address of the opened device: a different device at m_index (the
  // printer was replaced or plugged in again) counts as detached too.
  std::string m_identity;
  std::string m_lastError;
};

}  // namespace tillora
