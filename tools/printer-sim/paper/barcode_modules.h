// The bars of a GS k barcode, encoded by zint: one flag per module, dark or light.
#pragma once

#include <string>
#include <vector>

#include "tools/printer-sim/paper/paper_model.h"

namespace paper {

struct BarcodeModules {
  std::vector<bool> dark;  // empty when the data does not suit the symbology
  std::string text;        // the human-readable line, UTF-8
  std::string error;       // why nothing could be encoded
};

BarcodeModules EncodeBarcode(const Barcode& barcode);

// CODE128 data as the printer reads it: "{A", "{B" and "{C" select the code set (in C each byte
// is two digits), "{{" is a brace. Empty with *error set when the data has no code set first.
std::string Code128Text(const Bytes& data, std::string* error);

}  // namespace paper
