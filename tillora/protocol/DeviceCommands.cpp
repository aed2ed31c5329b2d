/*
 * Maps the drawer mode to its command byte, starting from 03 so that an unlisted value, negative
 * ones included, ends there.
 */
#include "tillora/protocol/DeviceCommands.h"

namespace tillora {

Bytes BuildDrawerModeCommand(int mode) {
  std::uint8_t m = 0x03;
  if (mode == 0) m = 0x01;
  if (mode == 1) m = 0x02;
  return {0x1B, 0x1F, 0x55, m};
}

}  // namespace tillora
