// The USB printer (vendor 067B, product 2305), found among the present USB devices by the
// vendor and product part of its interface path; never reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/unique_fd.h"

class CUsbLink {
 public:
  CUsbLink();
  virtual ~CUsbLink();
  CUsbLink(const CUsbLink&) = delete;
  CUsbLink& operator=(const CUsbLink&) = delete;

  bool Open();
  bool Write(const void* bytes, std::size_t length);
  bool IsOpen() const { return m_hDevice.valid(); }
  bool IsDetached() const;
  bool Close();
  std::int32_t index() const { return m_index; }

 private:
  std::int32_t m_index = -1;
  platform::UniqueFd m_hDevice;
};
