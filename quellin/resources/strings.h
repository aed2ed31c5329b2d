// The window's texts: the string table entry and the Connection button's two captions. What the
// procedures tell the person is in quellin/procedures/Messages.h.
#pragma once

#include <string>

namespace quellin {

// The string table: 101 is the About entry's text. Empty for an id the table does not have.
std::string LoadString(int id);

inline constexpr const char* kConnectText = "Connection";
inline constexpr const char* kDisconnectText = " Disconnect ";

}  // namespace quellin
