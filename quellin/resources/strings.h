// The program's texts: the string table entry and the messages it shows.
#pragma once

#include <string>

namespace quellin {

// The string table: 101 is the About entry's text. Empty for an id the table does not have.
std::string LoadString(int id);

inline constexpr const char* kProgramName = "Quellin";
inline constexpr const char* kPortFailedText = "This port is being used or damaged";
inline constexpr const char* kNoUsbDeviceText = "Unable to find a USB device";
inline constexpr const char* kSendFailedText = "Send datas failed!";
inline constexpr const char* kAnswerUnreadableText =
    "The answer of the Bluetooth module could not be read: the port failed.";
inline constexpr const char* kNameTooLongText =
    "The Bluetooth name is longer than 255 bytes and was not sent.";
inline constexpr const char* kPasswordTooLongText =
    "The pairing password is longer than 255 bytes and was not sent.";
inline constexpr const char* kConnectText = "Connection";
inline constexpr const char* kDisconnectText = " Disconnect ";

}  // namespace quellin
