/*
 * Turns barcode and 2D symbol data into grids of dark and light modules: zint does the encoding,
 * and the code here prepares its input and unpacks the bit-packed rows it returns. EncodeBarcode
 * first checks the data against its symbology, passing CODE128 through Code128Text, while Encode2D
 * maps the command's settings onto zint's numbered options and works out each row's height in
 * dots. A failure leaves `dark` empty, the sign SymbolDots tests, and puts the reason in `error`.
 * Each encoding creates and frees its own zint symbol, so calls share no state.
 */
#include "tools/printer-sim/paper/barcode_modules.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace paper {

namespace {

struct SymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// An empty string fails too, so the digit-only symbologies turn away missing data with their own
// message before the general check for no data.
bool AllDigits(const std::string& s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

}  // namespace

// Walks the data once, with `set` holding the code set in force: '{B', 'N', 'o', '{C', 12, 34
// gives "No1234". On success *error is left untouched, so the caller must pass an empty string to
// tell success from failure. Empty data gives an empty result and no error.
std::string Code128Text(const Bytes& data, std::string* error) {
  std::string out;
  char set = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::uint8_t b = data[i];
    // Once a set is chosen, a brace as the very last byte is handled as data: sets A and B copy
    // it, set C refuses it because 123 is above 99.
    if (b == '{' && i + 1 < data.size()) {
      const std::uint8_t c = data[++i];
      if (c == 'A' || c == 'B' || c == 'C') {
        set = static_cast<char>(c);
        continue;
      }
      if (c == '{') {
        out.push_back('{');
        continue;
      }
      // FNC and SHIFT codes: the reader does not show them.
      continue;
    }
    if (set == 0) {
      *error = "CODE128 data must start with a code set ({A, {B or {C)";
      return {};
    }
    if (set == 'C') {
      if (b > 99) {
        *error = "CODE128 code set C takes bytes 0-99";
        return {};
      }
      out.push_back(static_cast<char>('0' + b / 10));
      out.push_back(static_cast<char>('0' + b % 10));
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return out;
}

BarcodeModules EncodeBarcode(const Barcode& barcode) {
  BarcodeModules out;
  std::string text(barcode.data.begin(), barcode.data.end());
  int symbology = 0;
  const std::string& name = barcode.symbology;
  auto reject = [&](const char* why) {
    out.error = name + ": " + why;
    return out;
  };
  if (name == "UPC-A") {
    if (!AllDigits(text) || (text.size() != 11 && text.size() != 12))
      return reject("11 or 12 digits");
    symbology = BARCODE_UPCA;
  } else if (name == "UPC-E") {
    if (!AllDigits(text) || text.size() < 6 || text.size() > 8) return reject("6 to 8 digits");
    symbology = BARCODE_UPCE;
  } else if (name == "EAN13") {
    if (!AllDigits(text) || (text.size() != 12 && text.size() != 13))
      return reject("12 or 13 digits");
    symbology = BARCODE_EANX;
  } else if (name == "EAN8") {
    if (!AllDigits(text) || (text.size() != 7 && text.size() != 8)) return reject("7 or 8 digits");
    symbology = BARCODE_EANX;
  } else if (name == "CODE39") {
    // The printer adds the start and stop '*' itself; data that carries them is read without.
    if (text.size() >= 2 && text.front() == '*' && text.back() == '*')
      text = text.substr(1, text.size() - 2);
    // "*AB*" is encoded as AB; a bare "**" becomes empty and is refused below as no data.
    symbology = BARCODE_CODE39;
  } else if (name == "ITF") {
    if (!AllDigits(text) || text.size() % 2 != 0) return reject("an even number of digits");
    symbology = BARCODE_C25INTER;
  } else if (name == "CODABAR") {
    symbology = BARCODE_CODABAR;
  } else if (name == "CODE93") {
    symbology = BARCODE_CODE93;
  } else if (name == "CODE128") {
    std::string why;
    // zint receives the decoded characters, not the code set choices, and picks the sets for the
    // bars itself.
    text = Code128Text(barcode.data, &why);
    if (!why.empty()) return reject(why.c_str());
    symbology = BARCODE_CODE128;
  } else {
    return reject("no such symbology");
  }
  if (text.empty()) return reject("no data");
  std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
  if (!sym) return reject("out of memory");
  sym->symbology = symbology;
  sym->input_mode = DATA_MODE;
  // The explicit length lets a zero byte in the data through. A length of 0 would make zint look
  // for a terminator, hence the check for empty text above.
  int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(text.data()),
                           static_cast<int>(text.size()));
  // Codes below ZINT_ERROR are warnings, and a symbol made with one is still used.
  if (rc >= ZINT_ERROR) {
    out.error = name + ": " + sym->errtxt;
    return out;
  }
  // Linear symbols have one row; bit c of a row is module c, low bit first in each byte.
  for (int c = 0; c < sym->width; ++c) {
    out.dark.push_back((sym->encoded_data[0][c >> 3] >> (c & 7)) & 1);
  }
  out.text = reinterpret_cast<const char*>(sym->text);
  return out;
}

SymbolModules Encode2D(const Code2D& code) {
  SymbolModules out;
  std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
  if (!sym) {
    out.error = "out of memory";
    return out;
  }
  const std::string& name = code.symbology;
  sym->input_mode = DATA_MODE;
  int module = std::max(1, code.module);
  if (name == "QR" || name == "MICROQR") {
    // zint has no model 1: such a symbol is drawn as model 2, which every reader takes.
    sym->symbology = name == "QR" ? BARCODE_QRCODE : BARCODE_MICROQR;
    sym->option_1 = std::clamp(code.ec, 0, 3) + 1;
  } else if (name == "PDF417") {
    sym->symbology = code.truncated ? BARCODE_PDF417COMP : BARCODE_PDF417;
    if (code.ec >= 0) {
      sym->option_1 = code.ec;
    } else {
      // By ratio: code words of correction per ten of data, as the printer counts them; zint
      // takes a level, 2^(level+1) code words.
      const int words = std::max(2, static_cast<int>(code.data.size()) * -code.ec / 10);
      // With ec -1 and 200 bytes of data, words is 20: the loop passes 2, 4, 8 and 16 and stops at
      // level 4, which gives 32. Level 8 is the ceiling.
      int level = 0;
      while (level < 8 && (2 << level) < words) ++level;
      sym->option_1 = level;
    }
    if (code.columns > 0) sym->option_2 = code.columns;
    if (code.rows > 0) sym->option_3 = code.rows;
  } else if (name == "DATAMATRIX") {
    sym->symbology = BARCODE_DATAMATRIX;
    sym->option_3 = code.rectangle ? 0 : DM_SQUARE;
  } else if (name == "AZTEC") {
    sym->symbology = BARCODE_AZTEC;
    const int pct = code.ec;
    // Picks one of zint's four levels by upper bound: 23 gives level 2, 24 gives level 3, anything
    // above 36 gives level 4.
    sym->option_1 = pct <= 10 ? 1 : pct <= 23 ? 2 : pct <= 36 ? 3 : 4;
    // zint numbers the compact sizes 1-4 and the full ones from 5, so a full symbol of 3 layers is
    // option 7.
    if (code.layers > 0) sym->option_2 = code.truncated ? code.layers : code.layers + 4;
  } else if (name == "MAXICODE") {
    sym->symbology = BARCODE_MAXICODE;
    sym->option_1 = code.model;
    // A MaxiCode is about 26 mm wide whatever its data: 30 modules of 7 dots at 203 dpi.
    module = 7;
  } else if (name == "DATABAR-EXPANDED-STACKED") {
    sym->symbology = BARCODE_DBAR_EXPSTK;
    sym->input_mode = GS1_MODE;
    if (std::find(code.data.begin(), code.data.end(), '(') != code.data.end())
      sym->input_mode |= GS1PARENS_MODE;
    if (code.columns > 0) sym->option_2 = code.columns;
  } else {
    out.error = name + ": no such symbol";
    return out;
  }
  if (code.data.empty()) {
    out.error = name + ": no data";
    return out;
  }
  int rc = ZBarcode_Encode(sym.get(), code.data.data(), static_cast<int>(code.data.size()));
  if (rc >= ZINT_ERROR && name == "MAXICODE" && code.model <= 3) {
    // Modes 2 and 3 need a postal code and country first; without them the printer uses mode 4.
    ZBarcode_Clear(sym.get());
    // Clearing drops the failed attempt's output but keeps the symbology and input mode, so only
    // the mode number is set again.
    sym->option_1 = 4;
    rc = ZBarcode_Encode(sym.get(), code.data.data(), static_cast<int>(code.data.size()));
  }
  if (rc >= ZINT_ERROR) {
    out.error = name + ": " + sym->errtxt;
    return out;
  }
  out.columns = sym->width;
  out.rows = sym->rows;
  out.module_dots = module;
  out.hexagons = name == "MAXICODE";
  out.dark.resize(static_cast<std::size_t>(out.columns) * out.rows);
  for (int r = 0; r < out.rows; ++r) {
    for (int c = 0; c < out.columns; ++c) {
      out.dark[static_cast<std::size_t>(r) * out.columns + c] =
          (sym->encoded_data[r][c >> 3] >> (c & 7)) & 1;
    }
    int h = module;
    if (name == "PDF417") h = module * std::max(1, code.row_height);
    if (name == "DATABAR-EXPANDED-STACKED") {
      // zint gives these row heights in modules: 34 at a module of 2 dots is 68 dots. No row gets
      // less than one module.
      h = std::max(1, static_cast<int>(sym->row_height[r] + 0.5f)) * module;
    }
    out.row_dots.push_back(h);
  }
  return out;
}

std::optional<SymbolSize> SymbolDots(const Code2D& code) {
  const SymbolModules m = Encode2D(code);
  if (m.dark.empty()) return std::nullopt;
  // As the renderer lays it out: MaxiCode's odd rows stand half a module further right.
  SymbolSize size;
  // A MaxiCode of 30 modules at 7 dots is 30 * 7 + 3 = 213 dots wide.
  size.width = m.columns * m.module_dots + (m.hexagons ? m.module_dots / 2 : 0);
  for (int d : m.row_dots) size.height += d;
  return size;
}

}  // namespace paper
