// The CSV reader of the command line's batch: any bytes give rows or a problem with a line inside
// the text, never both; rows written out with every field quoted (doubled quotes, commas and line
// breaks inside) read back as the same rows.
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tillora/cli/Csv.h"

using namespace tillora::cli;

namespace {

void CheckAnyText(std::string_view text) {
  const CsvResult r = ParseCsv(text);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (!r.problem.empty()) {
    FUZZ_CHECK(r.rows.empty());
    FUZZ_CHECK(r.problemLine >= 1 && r.problemLine <= lines);
    return;
  }
  std::size_t last = 0;
  for (const CsvRow& row : r.rows) {
    FUZZ_CHECK(!row.fields.empty());
    FUZZ_CHECK(row.line > last && row.line <= lines);
    last = row.line;
  }
}

void CheckRoundTrip(fuzz::Reader& in) {
  std::vector<std::vector<std::string>> rows;
  std::string text;
  while (!in.empty() && rows.size() < 16) {
    const std::size_t fields = 1 + in.Byte() % 4;
    std::vector<std::string> row;
    for (std::size_t f = 0; f < fields; ++f) {
      std::string field;
      const std::size_t length = in.Byte() % 8;
      for (std::size_t i = 0; i < length; ++i) {
        char c = static_cast<char>(in.Byte());
        if (c == '\0') c = '"';
        field += c;
      }
      if (f) text += ',';
      text += '"';
      for (char c : field) text += c == '"' ? std::string("\"\"") : std::string(1, c);
      text += '"';
      row.push_back(field);
    }
    text += in.Bool() ? "\r\n" : "\n";
    rows.push_back(row);
  }
  const CsvResult r = ParseCsv(text);
  // A leading byte order mark of the first field is taken as the file's.
  if (text.size() >= 4 && text.compare(1, 3, "\xEF\xBB\xBF") == 0) return;
  FUZZ_CHECK(r.problem.empty());
  FUZZ_CHECK(r.rows.size() == rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) FUZZ_CHECK(r.rows[i].fields == rows[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckAnyText(fuzz::AsText({data, size}));
  fuzz::Reader in(data, size);
  CheckRoundTrip(in);
  return 0;
}
