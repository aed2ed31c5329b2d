/*
 * Checks the mapping from Windows port names to Linux device paths in one table: COM and LPT
 * numbers drop by one, since Linux counts these nodes from zero, and other text is taken
 * literally, with /dev/ in front unless it already starts with a slash.
 */
#include "platform/port_name.h"

#include "gtest/gtest.h"

namespace {

TEST(PortName, MapsWindowsNamesAndLeavesPathsAlone) {
  const struct {
    const char* name;
    const char* path;
  } cases[] = {
      {"COM1", "/dev/ttyS0"},
      {"COM4", "/dev/ttyS3"},
      {"COM10", "/dev/ttyS9"},
      {"COM9999", "/dev/ttyS9998"},
      {"LPT1", "/dev/lp0"},
      {"LPT2", "/dev/lp1"},
      {"ttyUSB0", "/dev/ttyUSB0"},
      {"usb/lp0", "/dev/usb/lp0"},
      {"/dev/pts/7", "/dev/pts/7"},
      {"/tmp/odd name", "/tmp/odd name"},
      // Not COM or LPT names: lower case, no number, zero, leading zero, too long, trailing text.
      {"com1", "/dev/com1"},
      {"lpt1", "/dev/lpt1"},
      {"COM", "/dev/COM"},
      {"COM0", "/dev/COM0"},
      {"COMx", "/dev/COMx"},
      {"COM01", "/dev/COM01"},
      {"COM10000", "/dev/COM10000"},
      {"COM1 ", "/dev/COM1 "},
      {"COM-1", "/dev/COM-1"},
      {"LPT0", "/dev/LPT0"},
      {"", "/dev/"},
  };
  for (const auto& c : cases) {
    // EXPECT_EQ lets the loop go on, so the trace names the failing row.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::PortDevicePath(c.name), c.path);
  }
}

}  // namespace
