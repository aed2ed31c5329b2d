// Port names to device paths: every name gives an absolute path no longer than the name plus the
// longest prefix, the COM and LPT numbers map one to one, and nothing else is rewritten.
#include <string>

#include "platform/port_name.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// n for a name "PREFIXn" with n = 1..9999 written without leading zero, or 0.
unsigned WindowsNumber(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) return 0;
  const std::string digits = name.substr(prefix.size());
  if (digits.size() > 4 || digits[0] == '0') return 0;
  for (char c : digits)
    if (c < '0' || c > '9') return 0;
  return static_cast<unsigned>(std::stoul(digits));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(fuzz::AsText({data, size}));
  const std::string path = platform::PortDevicePath(name);
  FUZZ_CHECK(!path.empty() && path[0] == '/');
  FUZZ_CHECK(path.size() <= name.size() + 9);  // "COM1" -> "/dev/ttyS0"

  if (unsigned n = WindowsNumber(name, "COM")) {
    FUZZ_CHECK(path == "/dev/ttyS" + std::to_string(n - 1));
  } else if (unsigned n = WindowsNumber(name, "LPT")) {
    FUZZ_CHECK(path == "/dev/lp" + std::to_string(n - 1));
  } else if (name[0] == '/') {
    FUZZ_CHECK(path == name);
  } else {
    FUZZ_CHECK(path == "/dev/" + name);
  }

  // Numbers both ways: COMn and LPTn for n taken from the input.
  if (size >= 2) {
    const unsigned n = 1 + (data[0] << 8 | data[1]) % 9999;
    FUZZ_CHECK(platform::PortDevicePath("COM" + std::to_string(n)) ==
               "/dev/ttyS" + std::to_string(n - 1));
    FUZZ_CHECK(platform::PortDevicePath("LPT" + std::to_string(n)) ==
               "/dev/lp" + std::to_string(n - 1));
  }
  return 0;
}
