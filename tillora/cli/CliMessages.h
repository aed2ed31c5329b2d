// The texts only the command line shows, Chinese and English side by side as the window's
// catalogue keeps them. Whatever the window also says comes from the window's catalogue.
#pragma once

#include "tillora/resources/messages.h"

namespace tillora::cli::msg {

// %1: what was given.
inline constexpr BilingualText kUnknownModel{"未知的打印机型号 \"%1\"。可选: %2",
                                             "Unknown printer model \"%1\". Choose one of: %2"};
// %1: the whole option text as typed. The forms listed are the four kinds ParsePortOption accepts,
// so a new kind there needs both texts here changed.
inline constexpr BilingualText kBadPort{
    "端口 \"%1\" 无效。请使用 enet:地址, com:名称[:波特率], lpt:名称 或 usb。",
    "The port \"%1\" is not valid. Use enet:ADDRESS, com:NAME[:BAUD], lpt:NAME or usb."};
// %1: the rate as typed. The list is written out by hand in both languages and must stay equal to
// kBaudRates in Inputs.h, the table that decides what is accepted.
inline constexpr BilingualText kBadBaudRate{"波特率无效: \"%1\"。可选: 9600, 19200, 38400, 115200",
                                            "Baud rate not offered: \"%1\". Choose one of: 9600, "
                                            "19200, 38400, 115200"};
// %1: the name; %2: the system's words.
inline constexpr BilingualText kPortUnusable{"端口 %1 无法使用: %2",
                                             "The port %1 cannot be used: %2"};
inline constexpr BilingualText kNotAHostAddress{
    "%1 不能作为打印机地址 (网络地址、广播地址或保留地址)。",
    "%1 cannot be a printer's address (a network, broadcast or reserved address)."};
// %1: the lowest value allowed, %2: the highest.
inline constexpr BilingualText kRepeatOutOfRange{"“请填入一个在%1和%2之间的整数。”",
                                                 "Please enter an integer between %1 and %2."};
// %1: the symbology. Covers a wrong count of characters as well as a wrong character, since
// BarcodeDataDrawable answers only yes or no.
inline constexpr BilingualText kBarcodeNotDrawable{"条码数据不符合 %1 的规则。",
                                                   "The bar code data does not fit %1."};
inline constexpr BilingualText kNoCutter{"型号 %1 没有切刀。", "The model %1 has no cutter."};
inline constexpr BilingualText kNotOnThisPort{"%1 只能通过网口 (enet) 使用。",
                                              "%1 works over the network port (enet) only."};
inline constexpr BilingualText kNotQuellinPort{"%1 只能通过串口 (com) 或 usb 使用。",
                                               "%1 works over a serial port (com) or usb only."};
// InterruptedResult pairs this with the signal's name as the reason, so the text itself names no
// signal.
inline constexpr BilingualText kInterrupted{"已中断。", "Interrupted."};
inline constexpr BilingualText kStoppedAnswering{"打印机无应答。",
                                                 "The printer stopped answering."};
inline constexpr BilingualText kAnsweringAgain{"打印机恢复应答。", "The printer answers again."};
// Batch: %1 the line, %2 what is wrong.
inline constexpr BilingualText kBatchRowBad{"第 %1 行: %2", "Line %1: %2"};
// True only if every row is checked before the first one is sent.
inline constexpr BilingualText kBatchNothingSent{"文件有误, 未向任何打印机发送内容。",
                                                 "The file has errors; nothing was sent to any "
                                                 "printer."};
inline constexpr BilingualText kBatchUnknownColumn{"未知的列 \"%1\"。", "Unknown column \"%1\"."};
inline constexpr BilingualText kBatchNoAction{"此行没有要做的事。", "The row asks for nothing."};
// %1: all rows, %2: those that succeeded, %3: those that failed.
inline constexpr BilingualText kBatchSummary{"%1 行, %2 成功, %3 失败。",
                                             "%1 rows, %2 done, %3 failed."};
inline constexpr BilingualText kFileUnreadable{"无法读取 %1: %2", "Cannot read %1: %2"};
inline constexpr BilingualText kBadText{"输入文本无效: %1", "The text is not usable: %1"};

}  // namespace tillora::cli::msg

namespace tillora::cli::msg {
// %1: the mode as typed. The numbers and names repeat those ParseDrawerMode compares against, and
// must change together with them.
inline constexpr BilingualText kBadDrawerMode{
    "未知的模式 \"%1\"。可选: 0 (default), 1 (ring-paperless), 2 (ring-print-paperless)",
    "Unknown mode \"%1\". Choose one of: 0 (default), 1 (ring-paperless), 2 "
    "(ring-print-paperless)"};
}  // namespace tillora::cli::msg
