// Barcodes: the symbologies offered, the data parsed from the content box, GS k and GS h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tillora/protocol/Bytes.h"
#include "tillora/resources/ids.h"

namespace tillora {

// Which data bytes the human-readable line under the barcode shows.
enum class ShownDataRule {
  All,
  DropFirstAndLast,  // CODABAR: without the start and stop characters
  DropFirstTwo,      // CODE128: without the code set selection such as "{B"
};

struct BarcodeSymbology {
  int index;
  std::string_view comboText;         // Chinese interface
  std::string_view comboTextEnglish;  // English interface
  std::uint8_t type;                  // m of GS k m n (the form with a count byte)
  std::string_view label;             // ASCII, empty for the row without a symbology
  int hexSampleId;                    // string id of the sample loaded while HEX is ticked
  int plainSampleId;                  // ... and while it is clear
  int hexSampleIdEnglish;             // the same two in the English interface
  int plainSampleIdEnglish;
  ShownDataRule shown;

  int SampleId(bool hex, bool english) const {
    if (english) return hex ? hexSampleIdEnglish : plainSampleIdEnglish;
    return hex ? hexSampleId : plainSampleId;
  }
};

// In combo box order; the row without a symbology is selected at start.
inline constexpr std::array<BarcodeSymbology, 8> kBarcodeSymbologies{{
    {0, "UPC_A", "UPC_A", 0x41, "UPC_A", IDS_SAMPLE_HEX_UPC_A, IDS_SAMPLE_UPC_A,
     IDS_SAMPLE_HEX_UPC_A, IDS_SAMPLE_UPC_A, ShownDataRule::All},
    {1, "JAN13(EAN13)", "JAN13(EAN13)", 0x43, "EAN13_JAN13", IDS_SAMPLE_HEX_EAN13, IDS_SAMPLE_EAN13,
     IDS_SAMPLE_HEX_EAN13, IDS_SAMPLE_EAN13, ShownDataRule::All},
    {2, "JAN8(EAN8)", "JAN8(EAN8)", 0x44, "EAN8_JAN8", IDS_SAMPLE_HEX_EAN8, IDS_SAMPLE_EAN8,
     IDS_SAMPLE_HEX_EAN8, IDS_SAMPLE_EAN8, ShownDataRule::All},
    {3, "CODE39", "CODE39", 0x45, "CODE39", IDS_SAMPLE_HEX_CODE39, IDS_SAMPLE_CODE39,
     IDS_SAMPLE_HEX_CODE39, IDS_SAMPLE_CODE39, ShownDataRule::All},
    {4, "ITF", "ITF", 0x46, "ITF", IDS_SAMPLE_HEX_ITF, IDS_SAMPLE_ITF, IDS_SAMPLE_HEX_ITF,
     IDS_SAMPLE_ITF, ShownDataRule::All},
    {5, "CODABAR", "CODABAR", 0x47, "CODABAR", IDS_SAMPLE_HEX_CODABAR, IDS_SAMPLE_CODABAR,
     IDS_SAMPLE_HEX_CODABAR, IDS_SAMPLE_CODABAR, ShownDataRule::DropFirstAndLast},
    {6, "CODE128", "CODE128", 0x49, "CODE128", IDS_SAMPLE_HEX_CODE128, IDS_SAMPLE_CODE128,
     IDS_SAMPLE_HEX_CODE128, IDS_SAMPLE_CODE128, ShownDataRule::DropFirstTwo},
    // No symbology: the printer gets m = FF; the sample is the welcome text of the language.
    {7, "无", "Empty", 0xFF, "", IDS_WELCOME_ZH, IDS_WELCOME_ZH, IDS_WELCOME_EN, IDS_WELCOME_EN,
     ShownDataRule::All},
}};
inline constexpr std::size_t kBarcodeEmptyRow = 7;

// One byte per token; tokens are separated by spaces and CR LF pairs. With hex, a token gives its
// hexadecimal value (the rule of the hexadecimal text, last two digits). Without, a one-character
// token gives its own code and a longer one the number atoi reads from it (leading blanks, a sign,
// digits up to the first other character, no digits give 0; beyond the range of int it stops at
// the nearest limit), low eight bits.
Bytes ParseBarcodeData(std::span<const std::uint8_t> content, bool hex);
Bytes ParseBarcodeData(std::string_view content, bool hex);

// The data bytes the text line shows for a row; empty when there are fewer bytes than it drops.
Bytes ShownData(const BarcodeSymbology& row, std::span<const std::uint8_t> data);

// The most data bytes the count byte n can count. With more, the printer would take n as the count
// modulo 256 and read the surplus as commands of their own: callers refuse such data
// (BarcodeDataFits) and send nothing.
inline constexpr std::size_t kBarcodeDataMax = 255;
inline bool BarcodeDataFits(std::span<const std::uint8_t> data) {
  return data.size() <= kBarcodeDataMax;
}

// ESC @, then GS k m n d1...dn; n is the low eight bits of the count, always present (the true
// count only for data that fits).
Bytes BuildBarcodeCommand(std::uint8_t type, std::span<const std::uint8_t> data);

// ESC @, the label, a space, the shown data, LF.
Bytes BuildBarcodeTextLine(std::string_view label, std::span<const std::uint8_t> shownData);

// GS h n: the barcode height in dots.
Bytes BuildBarHeightCommand(std::uint8_t height);

}  // namespace tillora
