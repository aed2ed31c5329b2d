// Each finished job as a PNG in one directory, named by time, port, connection and job; the
// directory is kept under a size limit, oldest pictures out first.
#pragma once

#include <cstdint>
#include <string>

#include "tools/printer-sim/paper/escpos_interpreter.h"
#include "tools/printer-sim/paper_sink.h"

namespace printersim {

class PaperFiles : public PaperSink {
 public:
  // With json, each picture gets a .json of the same name beside it (the job's items).
  PaperFiles(std::string dir, int width_dots, std::uint64_t max_bytes, bool json = false);

  // Creates the directory when it is missing. False with a reason when it cannot be written.
  bool Open(std::string* why);

  void Printed(const JobInfo&, const std::vector<paper::Item>&) override {}
  std::string JobDone(const JobInfo& job, const std::vector<paper::Item>& items,
                      std::string* error) override;

 private:
  void Trim();

  std::string dir_;
  int width_;
  std::uint64_t max_bytes_;
  bool json_;
};

// A captured byte stream (a file, or standard input for "-") printed offline as the printer
// prints it, one job up to each cut: STEM-jN.png (and STEM-jN.json) in dir, STEM the file's name
// without its extension or "stdin". The names written, or *error.
std::vector<std::string> RenderStream(const std::string& input, const std::string& dir,
                                      paper::PrinterSettings settings, bool json,
                                      std::string* error);

// Forwards to two sinks; the file name comes from the first.
class PaperFanOut : public PaperSink {
 public:
  PaperFanOut(PaperSink* first, PaperSink* second) : first_(first), second_(second) {}
  void Printed(const JobInfo& job, const std::vector<paper::Item>& items) override;
  std::string JobDone(const JobInfo& job, const std::vector<paper::Item>& items,
                      std::string* error) override;

 private:
  PaperSink* first_;
  PaperSink* second_;
};

}  // namespace printersim
