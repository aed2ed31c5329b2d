// The bars of a GS k barcode, encoded by zint: one flag per module, dark or light.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/printer-sim/paper/escpos_interpreter.h"
#include "tools/printer-sim/paper/paper_model.h"

namespace paper {

struct BarcodeModules {
  std::vector<bool> dark;  // empty when the data does not suit the symbology
  std::string text;        // the human-readable line, UTF-8
  std::string error;       // why nothing could be encoded
};

BarcodeModules EncodeBarcode(const Barcode& barcode);

// The modules of a 2D symbol, row by row; each row drawn row_dots[r] dots high and each module
// `module_dots` wide (PDF417 rows are taller than wide).
struct SymbolModules {
  int columns = 0, rows = 0;
  std::vector<bool> dark;     // rows x columns, empty when zint could not make the symbol
  std::vector<int> row_dots;  // one per row
  int module_dots = 1;
  bool hexagons = false;  // MaxiCode: odd rows stand half a module to the right
  std::string error;
};

SymbolModules Encode2D(const Code2D& code);

// The dots the symbol takes as it is drawn (the size query's answer); none when zint cannot make
// it.
std::optional<SymbolSize> SymbolDots(const Code2D& code);

// CODE128 data as the printer reads it: "{A", "{B" and "{C" select the code set (in C each byte
// is two digits), "{{" is a brace. Empty with *error set when the data has no code set first.
std::string Code128Text(const Bytes& data, std::string* error);

}  // namespace paper
