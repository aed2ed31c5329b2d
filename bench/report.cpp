/*
 * Reduces samples to single figures, builds table rows and prints them. PrintTable tells the kinds
 * of row apart by their values alone: a ratio of zero or less was not measured, an empty target
 * gets no verdict, and the rest are met or missed. Empty sample lists give 0, which therefore
 * reads as not measured if used as a ratio.
 */
#include "bench/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace bench {

// Takes a copy because it sorts; the caller's samples keep their order.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Mean(const std::vector<double>& v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Nearest rank, counted from 1: for 10 samples and p of 95, 9.5 rounds up to 10 and the largest
  // is returned. The clamp lifts the rank 0 that p of 0 gives to 1.
  const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
  return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

namespace {
std::string Format(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}
}  // namespace

std::string Ms(double ms) {
  return Format(ms < 10 ? "%.3f ms" : "%.1f ms", ms);
}
std::string Kib(double kib) {
  return Format("%.1f MiB", kib / 1024.0);
}
std::string PerByte(double ns) {
  return Format("%.3f ns/B", ns);
}

Row Ratio(std::string figure, std::string measured, std::string against, double ratio,
          double limit) {
  Row r{std::move(figure),
        std::move(measured),
        std::move(against),
        ratio,
        Format("<= %.2f", limit),
        ratio > 0 && ratio <= limit,
        ""};
  return r;
}

// The empty target is what keeps PrintTable from judging this row.
Row Figure(std::string figure, std::string measured, std::string against, double ratio) {
  return Row{std::move(figure), std::move(measured), std::move(against), ratio, "", true, ""};
}

// The zero ratio marks the row as failed, both for PrintTable and for main's exit status.
Row Missing(std::string figure, std::string why) {
  return Row{std::move(figure), "-", "-", 0, "", false, std::move(why)};
}

void PrintTable(const std::vector<Row>& rows) {
  // Starting widths are the headings' own lengths, so short rows cannot make a column narrower
  // than its title.
  std::size_t w[4] = {6, 8, 7, 5};
  for (const Row& r : rows) {
    w[0] = std::max(w[0], r.figure.size());
    w[1] = std::max(w[1], r.measured.size());
    w[2] = std::max(w[2], r.against.size());
  }
  const auto line = [&](const std::string& a, const std::string& b, const std::string& c,
                        const std::string& d, const std::string& e, const std::string& f) {
    std::printf("| %-*s | %*s | %*s | %8s | %-7s | %s\n", static_cast<int>(w[0]), a.c_str(),
                static_cast<int>(w[1]), b.c_str(), static_cast<int>(w[2]), c.c_str(), d.c_str(),
                e.c_str(), f.c_str());
  };
  line("figure", "measured", "against", "ratio", "target", "");
  line(std::string(w[0], '-'), std::string(w[1], '-'), std::string(w[2], '-'), "--------",
       "-------", "");
  for (const Row& r : rows) {
    std::string verdict;
    if (r.ratio <= 0) {
      verdict = "not measured: " + r.note;
    } else if (!r.target.empty()) {
      verdict = r.met ? "met" : "MISSED";
      if (!r.note.empty()) verdict += " (" + r.note + ")";
    } else {
      verdict = r.note;
    }
    line(r.figure, r.measured, r.against, r.ratio > 0 ? Format("%.3f", r.ratio) : "-", r.target,
         verdict);
  }
  std::fflush(stdout);
}

}  // namespace bench
