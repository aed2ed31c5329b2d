// Comma-separated rows as spreadsheets write them: fields in double quotes may hold commas, line
// breaks and doubled quotes; rows end in LF or CR LF; a UTF-8 byte order mark at the start is
// skipped. Pure: every input gives rows or a problem with its line, never a crash.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tillora::cli {

struct CsvRow {
  std::size_t line = 0;  // the line the row starts on, from 1
  std::vector<std::string> fields;
};

struct CsvResult {
  std::vector<CsvRow> rows;  // blank lines are left out
  std::string problem;       // empty when the text parsed; else English words
  std::size_t problemLine = 0;
};

// Refused: a quote opened and never closed, text after a closing quote other than the separator
// or the row's end, a NUL byte.
CsvResult ParseCsv(std::string_view text);

}  // namespace tillora::cli
