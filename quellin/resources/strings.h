// The program's texts: the string table entry and the messages it shows.
#pragma once

#include <string>

// The string table: 101 is the About entry's text. Empty for an id the table does not have.
std::string LoadString(int id);

inline constexpr const char* kProgramName = "Quellin";
inline constexpr const char* kPortFailedText = "This port is being used or damaged";
inline constexpr const char* kNoUsbDeviceText = "Unable to find a USB device";
inline constexpr const char* kConnectText = "Connection";
inline constexpr const char* kDisconnectText = " Disconnect ";
