// Serial (COM) or parallel (LPT) printer port, opened exclusively by name; never reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/unique_fd.h"

class CPortLink {
 public:
  CPortLink();
  virtual ~CPortLink();
  CPortLink(const CPortLink&) = delete;
  CPortLink& operator=(const CPortLink&) = delete;

  // The name maps to a device: COMn -> /dev/ttyS(n-1), LPTn -> /dev/lp(n-1), "/..." as typed,
  // anything else -> /dev/NAME. Names beginning with "COM" get write deadlines of 1000 ms per
  // byte plus 1000 ms.
  bool Open(const std::string& name);
  bool SetBaudRate(std::uint32_t baud);  // 8N1, flow control kept; fails on a non-tty
  bool Write(const void* bytes, std::size_t length);
  void Close();
  bool IsOpen() const { return m_hPort.valid(); }
  // Whether writes on this link give up at WriteDeadlineMs (set by Open from the name).
  bool hasWriteDeadlines() const { return m_writeDeadlines; }
  static std::uint64_t WriteDeadlineMs(std::size_t length);

 private:
  platform::UniqueFd m_hPort;
  bool m_writeDeadlines = false;
};
