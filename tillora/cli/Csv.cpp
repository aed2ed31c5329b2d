/*
 * Splits CSV text into rows in one pass over the bytes, with a few flags as the state: inside
 * quotes, just after a closing quote, and whether the row holds anything yet. Fields gather in one
 * buffer that moves into the row at a comma or row end. The first error drops the rows already
 * read, so a caller gets either all rows or a problem with its line.
 */
#include "tillora/cli/Csv.h"

namespace tillora::cli {

CsvResult ParseCsv(std::string_view text) {
  CsvResult out;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t line = 1;
  CsvRow row{.line = 1, .fields = {}};
  std::string field;
  bool quoted = false;        // inside a quoted field
  bool afterQuote = false;    // a quoted field just closed
  bool rowHasText = false;    // anything beside line ends seen on this row
  std::size_t quoteLine = 0;  // where the open quote was
  const auto fail = [&](const char* what) {
    out.rows.clear();
    out.problem = what;
    out.problemLine = line;
    return out;
  };
  const auto endRow = [&] {
    row.fields.push_back(std::move(field));
    field.clear();
    // A blank line leaves rowHasText false and is dropped, while a lone "" or a single comma sets
    // it and keeps the row.
    if (rowHasText) out.rows.push_back(std::move(row));
    row = CsvRow{.line = line, .fields = {}};
    afterQuote = false;
    rowHasText = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0') return fail("NUL byte");
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
          afterQuote = true;
        }
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    if (c == ',') {
      row.fields.push_back(std::move(field));
      field.clear();
      afterQuote = false;
      rowHasText = true;
    } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      if (c == '\r') ++i;
      // Counted before endRow, which stamps the next row with the current line.
      ++line;
      endRow();
    } else if (afterQuote) {
      // Even a blank after the closing quote ends up here.
      return fail("text after a closing quote");
    } else if (c == '"' && field.empty()) {
      quoted = true;
      quoteLine = line;
      rowHasText = true;
    } else {
      field += c;
      rowHasText = true;
    }
  }
  if (quoted) {
    // Reports where the quote opened; by now the count has run on to the end of the text.
    line = quoteLine;
    return fail("quote not closed");
  }
  if (rowHasText || !field.empty()) endRow();
  return out;
}

}  // namespace tillora::cli
