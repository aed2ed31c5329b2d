// The catalogue of the texts the windows build at run time, Chinese and English side by side:
// message boxes and the control texts of the smaller windows. The main window's control texts are
// in the string table (strings.h).
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "tillora/resources/ids.h"

namespace tillora {

// Holds bare pointers and copies nothing, so both texts have to outlive every use; the entries
// below point at string literals, which last as long as the program. Neither pointer may be null,
// because Text builds a std::string from the chosen one.
struct BilingualText {
  const char* chinese;
  const char* english;
};

// The text in the interface language of the moment.
std::string Text(const BilingualText& text);
// The same with %1, %2, ... replaced by args in one pass (an argument is not searched again).
std::string Text(const BilingualText& text, std::initializer_list<std::string_view> args);
// Takes arguments already held in contiguous storage, such as a vector of strings, where the
// overload above takes a braced list. Both replace by number and not by position, so a translation
// may reorder them: with "a" and "b", the pattern "%2 %1" gives "b a".
std::string Text(const BilingualText& text, std::span<const std::string> args);

// Ties a text to a control by id, so that a window can fill its controls in one loop. Ids are
// unique only within a window (1039 is both IDC_DRAWER_DEFAULT and IDC_BAUD_9600), so a list fits
// only the window it was made for.
struct ControlText {
  int controlId;
  BilingualText text;
};

namespace msg {

// Text printing, commands and the test page.
inline constexpr BilingualText kConnectFailed{"连接失败!", "Connect failed!"};
inline constexpr BilingualText kSendFailed{"发送数据失败!", "Send datas failed!"};
inline constexpr BilingualText kEnterValidAddress{"请输入一个有效IP地址!",
                                                  "Please enter a valid IP address!"};
// Command delivery words it with 的.
inline constexpr BilingualText kEnterValidAddressForCommand{"请输入一个有效的IP地址!",
                                                            "Please enter a valid IP address!"};
// The halves differ in content: the Chinese one also asks to check the IP address, the English one
// only reports the failure.
inline constexpr BilingualText kPrintConnectFailed{"连接失败,请检查IP是否正确!", "Connect failed!"};
// Close to the entry above but not the same in either language: the Chinese differs in
// punctuation, the English adds advice. Merging the two would change what is shown.
inline constexpr BilingualText kCommandConnectFailed{
    "连接失败!请检查IP是否正确!", "Connect failed!Please make sure the ip address is correct!"};
inline constexpr BilingualText kEnterContent{"请输入要打印的内容!",
                                             "Please enter the content printed!"};
inline constexpr BilingualText kPromptCaption{"提示", "PROMPT"};
inline constexpr BilingualText kEnterHexDigit{"请输入正确的十六进制数!",
                                              "Please enter a correct hexadecimal digit"};
inline constexpr BilingualText kChooseBarcode{"请选择一种条码!", "Please choose a bar code!"};
// The limit is written out in both halves and is not a placeholder, so a changed limit means
// editing both.
inline constexpr BilingualText kBarcodeTooLong{"条码数据不能超过255个字节!",
                                               "The bar code data must not exceed 255 bytes!"};

// The connection test. %1: the reason the ARP flush failed; %2: the README section on rights.
inline constexpr BilingualText kConnectSucceeded{"连接成功!", "Connect successfully !"};
inline constexpr BilingualText kConnectTestFailed{
    "连接失败!\n如果您确认IP正确，请将打印机重启后再尝试连接!",
    "Connect failed!\nIf the IP address is correct ,restart the printer and retry!"};
// Starts with a blank line and stands in brackets, so it reads as an addition to the end of
// another message and not as a message of its own.
inline constexpr BilingualText kArpNotFlushed{
    "\n\n(未能清除计算机的ARP表: %1)", "\n\n(The computer's ARP table could not be flushed: %1)"};
// Needs both arguments: with only the first one, "%2" would stay visible in the text. The
// quotation marks around %2 belong to the pattern, so the section name is passed without them.
inline constexpr BilingualText kArpNotFlushedNoRight{
    "\n\n(未能清除计算机的ARP表: %1。清除需要 CAP_NET_ADMIN 权限, 见 README 中的 \"%2\" 一节。)",
    "\n\n(The computer's ARP table could not be flushed: %1. Flushing needs the right "
    "CAP_NET_ADMIN; see the README section \"%2\".)"};

// The IP and ID resets.
inline constexpr BilingualText kSetIpConnectFailed{
    "连接失败!请检查打印机IP或者型号选择是否正确!",
    "Connect failed!Make sure the printer's IP and type is correct!"};
inline constexpr BilingualText kResetIpFailed{
    "重设IP失败!\n\n请检查打印机型号是否选择正确!",
    "Reset IP failed!\n\nCheck the  printer's type is correct or not!"};
inline constexpr BilingualText kResetIpSucceeded{"重设IP成功!", "Reset IP successfully!"};
inline constexpr BilingualText kEnterCompleteId{"请输入一个完整的ID !",
                                                "Please enter a complete ID!"};
inline constexpr BilingualText kResetIdFailed{"重设ID失败!", "Reset ID failed!"};
inline constexpr BilingualText kResetIdSucceeded{"重设ID成功!", "Reset ID successfully!"};
// Opens with the same sentence as kResetIdFailed and adds a hint about the printer type, so a new
// wording for one usually concerns the other.
inline constexpr BilingualText kResetIdWrongType{
    "重设ID失败!\n\n请检查打印机类型是否正确!",
    "Reset ID failed!\n\nMake sure the printer's type is correct!"};
inline constexpr BilingualText kSetIdConnectFailed{
    "连接打印机失败!\n请检查打印机IP或者类型是否正确!",
    "Connect failed!\nMake sure the IP and type of printer is correct!"};
// %1: the README section on rights.
inline constexpr BilingualText kNoNetworkRight{
    "更改网络配置需要 CAP_NET_ADMIN 权限, 而 Tillora 没有该权限。未做任何更改, 也未向打印机"
    "发送任何内容。\n\n如何授予该权限, 请参阅 README 中的 \"%1\" 一节。",
    "Changing the network configuration needs the right CAP_NET_ADMIN, which Tillora does not "
    "have. Nothing was changed and nothing was sent to the printer.\n\nThe README section \"%1\" "
    "tells how to grant it."};
// %1: the kernel's words.
inline constexpr BilingualText kGiveBackFailed{
    "无法移除计算机的临时地址:\n%1\n\n该地址的有效期结束时, 系统会自动将其移除。",
    "The computer's temporary address could not be removed:\n%1\n\nThe system removes it by "
    "itself when its lifetime ends."};
// The network helper refused an address change or flush and changed nothing. %1: its words.
inline constexpr BilingualText kRefusedNotAdapter{
    "网络助手只更改 Tillora 所用的网卡, 不更改其他接口。未做任何更改。\n\n(%1)",
    "The network helper changes only the adapter Tillora works on, no other interface. Nothing "
    "was changed.\n\n(%1)"};
// As in the other refusals, the helper's words go in brackets after a blank line. They are
// inserted as they come; only the sentence in front follows the interface language.
inline constexpr BilingualText kRefusedWrongPrefix{
    "临时地址必须使用网卡自身的子网掩码。未做任何更改。\n\n(%1)",
    "A temporary address keeps the adapter's own subnet mask. Nothing was changed.\n\n(%1)"};
// The one refusal that suggests trying again, since its cause passes when the other window or
// command is done.
inline constexpr BilingualText kRefusedOneAtATime{
    "网卡上已有另一个临时地址, 可能另一个 Tillora 窗口或命令正在使用它。请等它完成后再试。未做任何"
    "更改。\n\n(%1)",
    "The adapter already carries another temporary address: another Tillora window or command may "
    "be using it. Try again when it is done. Nothing was changed.\n\n(%1)"};
inline constexpr BilingualText kRefusedOwnAddress{
    "该地址已是这台计算机的地址, 不能再作为临时地址。未做任何更改。\n\n(%1)",
    "The address is already an address of this computer and cannot be taken as a temporary one. "
    "Nothing was changed.\n\n(%1)"};
inline constexpr BilingualText kRefusedGateway{
    "该地址是网关的地址, 不能作为临时地址。未做任何更改。\n\n(%1)",
    "The address is a gateway's and cannot be taken as a temporary address. Nothing was "
    "changed.\n\n(%1)"};
// Rests on what the computer already knows about its neighbours, while kRefusedAnswered is for a
// device that replied for the address.
inline constexpr BilingualText kRefusedKnownNeighbour{
    "网络中另一台设备正在使用该地址 (计算机知道它可以到达)。未做任何更改。\n\n(%1)",
    "Another device on the network uses the address (the computer knows it as reachable). "
    "Nothing was changed.\n\n(%1)"};
// With a 24-bit prefix, for example, these are the addresses whose last byte is 0 or 255.
inline constexpr BilingualText kRefusedNetworkOrBroadcast{
    "该地址是其子网的网络地址或广播地址, 不能作为临时地址。未做任何更改。\n\n(%1)",
    "The address is the network or broadcast address of its subnet and cannot be taken as a "
    "temporary address. Nothing was changed.\n\n(%1)"};
inline constexpr BilingualText kRefusedAnswered{
    "网络中另一台设备应答了该地址, 它已被使用。未做任何更改。\n\n(%1)",
    "Another device on the network answered for the address: it is in use. Nothing was "
    "changed.\n\n(%1)"};
// From here on the refusals concern a removal, so they say that the address was not removed
// instead of that nothing was changed.
inline constexpr BilingualText kRefusedNotTemporary{
    "该地址不是 Tillora 的临时地址, 未将其移除。\n\n(%1)",
    "The address is not a temporary address of Tillora; it was not removed.\n\n(%1)"};
inline constexpr BilingualText kRefusedNotOwner{
    "该临时地址属于另一个仍在运行的 Tillora 窗口或命令, 未将其移除。\n\n(%1)",
    "The temporary address belongs to another Tillora window or command that is still running; "
    "it was not removed.\n\n(%1)"};
// On Linux, deleting a primary address also deletes the secondary addresses of the same subnet,
// unless the system is set to promote secondaries.
inline constexpr BilingualText kRefusedTakesOthers{
    "移除该临时地址会使系统同时移除同一子网中的其他地址, 因此未将其移除。\n\n(%1)",
    "Removing the temporary address would make the system remove other addresses of its subnet "
    "with it, so it was not removed.\n\n(%1)"};
// %1: the variable's name; %2: what is wrong with it.
inline constexpr BilingualText kGuardUnusable{
    "设置 %1 无效: %2\n未向打印机发送任何内容。",
    "The setting %1 is not usable: %2\nNothing was sent to the printer."};

// The status monitor.
inline constexpr BilingualText kGetDataFailed{"获取数据失败!", "Get data failed!"};

}  // namespace msg

// Control texts of the smaller windows, set when each opens.
extern const std::span<const ControlText> kAboutTexts;
// The extern matters for the definitions too: a const at namespace scope is local to its source
// file unless a declaration like this one is seen first.
extern const std::span<const ControlText> kStatusTexts;
extern const std::span<const ControlText> kDrawerSetTexts;
extern const std::span<const ControlText> kBaudRateTexts;

}  // namespace tillora
