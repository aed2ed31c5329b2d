// A printer command or reply: raw bytes with an explicit length; zero bytes belong to it.
#pragma once

#include <cstdint>
#include <vector>

namespace tillora {

using Bytes = std::vector<std::uint8_t>;

}  // namespace tillora
