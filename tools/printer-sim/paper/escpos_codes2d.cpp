// GS ( k: the 2D symbols' settings, store, print and size query.
#include <algorithm>
#include <string>

#include "tools/printer-sim/paper/escpos_bytes.h"
#include "tools/printer-sim/paper/escpos_interpreter.h"

namespace paper {

using namespace escpos;

Interpreter::Symbol2DState& Interpreter::SymbolState(int cn) {
  auto it = symbols_.find(cn);
  if (it != symbols_.end()) return it->second;
  Symbol2DState st;
  Code2D& c = st.code;
  switch (cn) {
    case 48:
      c.symbology = "PDF417";
      c.module = 3;
      c.row_height = 3;
      c.ec = -1;  // error correction by ratio 1: 10 % of the data
      break;
    case 49:
      c.symbology = "QR";
      c.module = 3;
      c.ec = 0;
      break;
    case 50:
      c.symbology = "MAXICODE";
      c.model = 2;
      break;
    case 51:
      c.symbology = "DATABAR-EXPANDED-STACKED";
      c.module = 2;
      break;
    case 53:
      c.symbology = "AZTEC";
      c.module = 3;
      c.ec = 23;
      break;
    default:
      c.symbology = "DATAMATRIX";
      c.module = 3;
      break;
  }
  return symbols_.emplace(cn, std::move(st)).first->second;
}

// The size information block: 37, the symbol's identifier, width 1F height in dots (decimal
// digits), 1F 31 1F, then 30 when it can be printed or 31 when not (nothing stored, data the
// symbol cannot hold, wider than the print area; the sizes are then 0 when none could be made),
// NUL.
Bytes Interpreter::SizeAnswer(int cn, const Symbol2DState& st) const {
  if (!settings_.sizer) return {};
  std::uint8_t id = 0;
  switch (cn) {
    case 48:  // PDF417
      id = 0x2F;
      break;
    case 49:  // QR Code
      id = 0x36;
      break;
    case 50:  // MaxiCode
      id = 0x37;
      break;
    case 51:  // GS1 DataBar
      id = 0x4F;
      break;
    case 53:  // Aztec
      id = 0x58;
      break;
    default:  // 54: DataMatrix
      id = 0x59;
      break;
  }
  std::optional<SymbolSize> size;
  if (st.stored) size = settings_.sizer(st.code);
  const bool printable = size && size->width <= AreaWidth();
  Bytes out{0x37, id};
  auto digits = [&](int v) {
    const std::string d = std::to_string(std::clamp(v, 0, 99999));
    out.insert(out.end(), d.begin(), d.end());
  };
  digits(size ? size->width : 0);
  out.push_back(0x1F);
  digits(size ? size->height : 0);
  out.insert(out.end(),
             {0x1F, 0x31, 0x1F, static_cast<std::uint8_t>(printable ? 0x30 : 0x31), 0x00});
  return out;
}

// GS ( k pL pH cn fn ...: the 2D symbols. Settings, store, print and the size query of each
// symbol; a parameter out of its documented range changes nothing and is shown.
Interpreter::Step Interpreter::Symbol2D(std::span<const std::uint8_t> s, std::size_t total,
                                        std::size_t* used) {
  if (total < 7) {
    *used = std::min(total, s.size());
    if (s.size() < total) return Step::kMore;
    Unknown(s, total, "bad parameter");
    return Step::kDone;
  }
  if (s.size() < total) return Step::kMore;
  *used = total;
  const int cn = s[5], fn = s[6];
  const std::size_t np = total - 7;  // parameter bytes
  const std::uint8_t* p = s.data() + 7;
  auto bad = [&] {
    Unknown(s, total, "bad parameter");
    return Step::kDone;
  };
  if (cn != 48 && cn != 49 && cn != 50 && cn != 51 && cn != 53 && cn != 54) {
    // GS1 composite (52) and anything else: known to exist, not drawn.
    Unknown(s, total, cn == 52 ? "not drawn" : "unknown");
    return Step::kDone;
  }
  Symbol2DState& st = SymbolState(cn);
  Code2D& c = st.code;
  auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  switch (fn) {
    case 80:  // store the data: m (48), then the data
      if (np < 1) return bad();
      c.data.assign(p + 1, p + np);
      st.stored = !c.data.empty();
      return Step::kDone;
    case 81:  // print the stored data
      if (!st.stored) {
        Note("2d-nothing-stored", c.symbology, s, total);
        return Step::kDone;
      }
      {
        FlushLine(0);
        Code2D out = c;
        out.align = align_;
        out.left = AreaLeft();
        out.width = AreaWidth();
        Emit(std::move(out));
      }
      return Step::kDone;
    case 82:  // the size of the stored symbol as it would print
      if (np != 1 || p[0] != 48) return bad();
      Note("2d-size-query", c.symbology, s, total, SizeAnswer(cn, st));
      return Step::kDone;
    default:
      break;
  }
  const int n = np >= 1 ? p[0] : -1;
  switch (cn) {
    case 48:  // PDF417
      if (fn == 65 && np == 1 && in(n, 0, 30)) {
        c.columns = n;
      } else if (fn == 66 && np == 1 && (n == 0 || in(n, 3, 90))) {
        c.rows = n;
      } else if (fn == 67 && np == 1 && in(n, 2, 8)) {
        c.module = n;
      } else if (fn == 68 && np == 1 && in(n, 2, 8)) {
        c.row_height = n;
      } else if (fn == 69 && np == 2 && n == 48 && in(p[1], 48, 56)) {
        c.ec = p[1] - 48;
      } else if (fn == 69 && np == 2 && n == 49 && in(p[1], 1, 40)) {
        c.ec = -p[1];
      } else if (fn == 70 && np == 1 && (n == 0 || n == 1 || n == 48 || n == 49)) {
        c.truncated = n & 1;
      } else {
        return bad();
      }
      return Step::kDone;
    case 49:  // QR Code
      if (fn == 65 && np == 2 && in(n, 49, 51) && p[1] == 0) {
        c.model = n - 48;
        c.symbology = n == 51 ? "MICROQR" : "QR";
      } else if (fn == 67 && np == 1 && in(n, 1, 16)) {
        c.module = n;
      } else if (fn == 69 && np == 1 && in(n, 48, 51)) {
        c.ec = n - 48;
      } else {
        return bad();
      }
      return Step::kDone;
    case 50:  // MaxiCode
      if (fn == 65 && np == 1 && in(n, 50, 54)) {
        c.model = n - 48;
      } else {
        return bad();
      }
      return Step::kDone;
    case 51:  // GS1 DataBar Expanded Stacked
      if (fn == 67 && np == 1 && in(n, 2, 8)) {
        c.module = n;
      } else if (fn == 71 && np == 1) {
        c.columns = n;  // the widest row, in segment pairs; 0: as wide as the data wants
      } else {
        return bad();
      }
      return Step::kDone;
    case 53:  // Aztec
      if (fn == 66 && np >= 1 && np <= 2 && (n == 0 || n == 1 || n == 48 || n == 49)) {
        c.truncated = n & 1;  // compact
        c.layers = np == 2 ? p[1] : 0;
        if (c.layers > (c.truncated ? 4 : 32)) return bad();
      } else if (fn == 67 && np == 1 && in(n, 2, 16)) {
        c.module = n;
      } else if (fn == 69 && np == 1 && in(n, 5, 95)) {
        c.ec = n;
      } else {
        return bad();
      }
      return Step::kDone;
    default:  // 54: DataMatrix
      if (fn == 66 && np == 3 && (n == 0 || n == 1 || n == 48 || n == 49)) {
        c.rectangle = n & 1;
        c.columns = p[1];
        c.rows = p[2];
      } else if (fn == 67 && np == 1 && in(n, 2, 16)) {
        c.module = n;
      } else {
        return bad();
      }
      return Step::kDone;
  }
}

}  // namespace paper
