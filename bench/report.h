// One row of the benchmark table, and the small statistics the rows are made of.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Row {
  std::string figure;    // what was measured
  std::string measured;  // the figure itself, with its unit
  std::string against;   // what it is set against, measured in the same run
  double ratio = 0;      // measured / against; 0 when it could not be measured
  std::string target;    // e.g. "<= 1.01"; empty when the issue sets none
  bool met = true;       // whether the ratio meets the target
  std::string note;      // why a figure is missing, or what it means
};

double Median(std::vector<double> v);
double Mean(const std::vector<double>& v);
// The p-th percentile (0-100), nearest rank.
double Percentile(std::vector<double> v, double p);

// A row with a "<= limit" target.
Row Ratio(std::string figure, std::string measured, std::string against, double ratio,
          double limit);
// A row without a target (a figure the table reports).
Row Figure(std::string figure, std::string measured, std::string against, double ratio);
// A row that could not be measured, and why.
Row Missing(std::string figure, std::string why);

std::string Ms(double ms);       // "12.3 ms"
std::string Kib(double kib);     // "45.6 MiB"
std::string PerByte(double ns);  // "1.23 ns/B"

void PrintTable(const std::vector<Row>& rows);

}  // namespace bench
