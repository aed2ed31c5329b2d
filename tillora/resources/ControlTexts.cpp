// The control texts of the smaller windows, Chinese and English side by side (their buttons carry
// the dialog layer's standard ids).
#include "dialogkit/dialog.h"
#include "tillora/resources/messages.h"

namespace tillora {

namespace {

// Shared by the two tables that have an OK button, so the wording stays the same in both.
constexpr BilingualText kOk{"确定", "OK"};

constexpr ControlText kAbout[] = {
    {IDC_ABOUT_NOTICE, {"Tillora 打印机工具 1.0 版", "Tillora printer utility 1.0"}},
    {dk::IDOK, kOk},
};

// The first six rows carry the names of the StatusFlags fields as their English words, but in a
// different order, so the rows cannot be matched to the fields by position.
constexpr ControlText kStatus[] = {
    {IDC_STATUS_PAPERLESS, {"缺纸", "Paperless"}},
    {IDC_STATUS_DRAWER_OPENED, {"钱箱开", "DrawerOpened"}},
    {IDC_STATUS_MOVE_PAPER, {"走纸", "MovePaper"}},
    {IDC_STATUS_COVER_OPENED, {"面盖开", "CoverOpened"}},
    {IDC_STATUS_CUT_PAPER, {"切纸", "CutPaper"}},
    {IDC_STATUS_SYSTEM_BUSY, {"系统忙", "SystemBusy"}},
    {IDC_STATUS_START, {"开始监视", "StartMonitor"}},
    {IDC_STATUS_STOP, {"停止监视", "StopMonitor"}},
    {dk::IDCANCEL, {"退出", "Exit"}},
};

// The three mode rows stand in the order of the mode values 0, 1 and 2 of DrawerModeRequest.
constexpr ControlText kDrawerSet[] = {
    {IDC_DRAWER_MODE_LABEL, {"选择功能:", "SelectFunction:"}},
    {IDC_DRAWER_DEFAULT, {"黙认模式", "Default"}},
    {IDC_DRAWER_RING_PAPERLESS, {"缺纸鸣叫", "Ringing when paperless"}},
    {IDC_DRAWER_RING_PRINT_PAPERLESS, {"打印与缺纸鸣叫", "PrintAndPaperlessRing"}},
    {dk::IDOK, kOk},
};

// Holds only the three group captions; unlike the other tables it has no row for a button.
constexpr ControlText kBaudRate[] = {
    {IDC_BAUD_RATE_GROUP, {"串口波特率:", "ComBautRate:"}},
    {IDC_BAUD_COM_GROUP, {"串口选择:", "SelectCOM:"}},
    {IDC_BAUD_LPT_GROUP, {"并口选择:", "SelectLPT:"}},
};

}  // namespace

// The spans refer to the arrays above without copying them. The arrays have static storage, so the
// spans stay valid while the program runs, and each length is taken from its array, so a row added
// there needs no change here.
const std::span<const ControlText> kAboutTexts{kAbout};
const std::span<const ControlText> kStatusTexts{kStatus};
const std::span<const ControlText> kDrawerSetTexts{kDrawerSet};
const std::span<const ControlText> kBaudRateTexts{kBaudRate};

}  // namespace tillora
