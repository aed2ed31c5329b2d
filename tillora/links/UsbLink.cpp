#include "tillora/links/UsbLink.h"

#include <string_view>

#include "platform/serial.h"
#include "platform/usb_sysfs.h"
#include "tillora/links/WriteDeadline.h"

namespace tillora {

namespace {

// Characters 8 to 24 of the path, right behind "\\?\usb#": the vendor and product part.
constexpr std::string_view kPrinterIds = "vid_067b&pid_2305";
constexpr std::size_t kIdsAt = 8;
// The detail record the path travels in: a 4-byte size field, the path, its terminating NUL.
constexpr std::size_t kDetailLimit = 1024;

std::string IdentityOf(const platform::UsbDevice& d) {
  return d.interfacePath + "@" + d.address;
}

}  // namespace

CUsbLink::CUsbLink() = default;

bool CUsbLink::IsPrinterPath(const std::string& path) {
  return path.size() >= kIdsAt + kPrinterIds.size() &&
         path.compare(kIdsAt, kPrinterIds.size(), kPrinterIds) == 0;
}

CUsbLink::~CUsbLink() = default;

bool CUsbLink::Open() {
  m_hDevice.reset();
  m_identity.clear();
  m_lastError.clear();
  auto devices = platform::ListUsbDevices(&m_lastError);
  if (!devices) return false;
  for (std::size_t i = 0; i < devices->size(); ++i) {
    const platform::UsbDevice& d = (*devices)[i];
    if (4 + d.interfacePath.size() + 1 > kDetailLimit) continue;
    if (!IsPrinterPath(d.interfacePath)) continue;
    // The first match decides, whether or not it opens. The printer driver lets one opener
    // hold its node at a time; only the driver's own node is opened.
    if (!d.printerNode.empty())
      m_hDevice = platform::OpenCharDevice(
          d.printerNode, {.exclusive = false, .kinds = platform::kUsbPrinter}, &m_lastError);
    m_index = static_cast<std::int32_t>(i);
    if (d.printerNode.empty()) m_lastError = "The printer has no printer node";
    if (!m_hDevice.valid()) return false;
    m_identity = IdentityOf(d);
    return true;
  }
  m_lastError = "No printer with the vendor and product ids on the USB bus";
  return false;
}

bool CUsbLink::Write(const void* bytes, std::size_t length) {
  if (!m_hDevice.valid()) return false;
  if (platform::WriteAll(m_hDevice.get(), bytes, length, PrinterWriteDeadlineMs(length),
                         &m_lastError))
    return true;
  Close();
  return false;
}

bool CUsbLink::IsDetached() const {
  if (!m_hDevice.valid()) return false;
  auto devices = platform::ListUsbDevices(nullptr);
  if (!devices) return false;
  if (m_index < 0 || static_cast<std::size_t>(m_index) >= devices->size()) return true;
  return IdentityOf((*devices)[static_cast<std::size_t>(m_index)]) != m_identity;
}

bool CUsbLink::Close() {
  platform::CloseCharDevice(m_hDevice);
  m_identity.clear();
  m_index = -1;
  return true;
}

}  // namespace tillora
