// What the procedures tell the person, in the window's own words, and the program's name that
// titles every box.
#pragma once

namespace quellin {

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
// Never shown by the window, whose baud combo gives only these rates.
inline constexpr const char* kBaudRateRefusedText =
    "The baud rate must be 4800, 9600, 19200, 38400 or 115200; no port was opened.";

}  // namespace quellin
