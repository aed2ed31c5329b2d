/*
 * Writes jobs to a directory as PNG pictures, with their items as JSON on request. PaperFiles does
 * this for finished jobs: Open makes the directory and must come first, then JobDone writes the
 * files and calls Trim to hold the directory to its size limit. PaperFanOut passes the same calls
 * on to two sinks. RenderStream takes one input all the way from bytes through the interpreter to
 * files for each job, and does no trimming.
 */
#include "tools/printer-sim/paper_files.h"

#include <QImage>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
#include <vector>

#include "tools/printer-sim/paper/paper_json.h"
#include "tools/printer-sim/paper/paper_render.h"

namespace printersim {

namespace fs = std::filesystem;

namespace {

// Only pictures this printer names are counted and removed: "paper-" and ".png" or ".json".
bool IsOurs(const fs::path& p) {
  const std::string name = p.filename().string();
  return name.starts_with("paper-") && (name.ends_with(".png") || name.ends_with(".json"));
}

// Written under a temporary name and renamed: a reader never sees half a file.
bool WritePng(const std::string& path, const QImage& img, std::string* error) {
  QSaveFile out(QString::fromStdString(path));
  // commit comes last because it does the rename. If opening or saving fails before it, the
  // unfinished file is dropped with out, and an older file at path stays as it was.
  if (!out.open(QIODevice::WriteOnly) || !img.save(&out, "PNG", paper::kPngQuality) ||
      !out.commit()) {
    *error = path + ": " + out.errorString().toStdString();
    return false;
  }
  return true;
}

bool WriteText(const std::string& path, const std::string& text, std::string* error) {
  QSaveFile out(QString::fromStdString(path));
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !out.commit()) {
    *error = path + ": " + out.errorString().toStdString();
    return false;
  }
  return true;
}

// Local time with every field zero-padded, so 7 ms prints as 007, because Trim sorts these names
// as text.
std::string TimeStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

}  // namespace

PaperFiles::PaperFiles(std::string dir, int width_dots, std::uint64_t max_bytes, bool json)
    : dir_(std::move(dir)), width_(width_dots), max_bytes_(max_bytes), json_(json) {}

bool PaperFiles::Open(std::string* why) {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  // The path may already exist as something other than a directory, so it is checked apart from
  // the result of create_directories.
  if (ec || !fs::is_directory(dir_)) {
    *why = "--paper " + dir_ + ": " + (ec ? ec.message() : "not a directory");
    return false;
  }
  return true;
}

// Returns the picture's name without the directory, or an empty string with *error set. A conn of
// 3 and a seq of 2 give a name ending in -c3-j2.png.
std::string PaperFiles::JobDone(const JobInfo& job, const std::vector<paper::Item>& items,
                                std::string* error) {
  const std::string name = "paper-" + TimeStamp() + "-" + job.port + "-c" +
                           std::to_string(job.conn) + "-j" + std::to_string(job.seq) + ".png";
  const std::string path = (fs::path(dir_) / name).string();
  // The JSON first: a test that waits for the picture finds its items there too.
  if (json_ && !WriteText(path.substr(0, path.size() - 4) + ".json",
                          paper::JobJsonText(items, width_), error)) {
    return {};
  }
  if (!WritePng(path, paper::RenderJob(items, width_), error)) return {};
  Trim();
  return name;
}

void PaperFiles::Trim() {
  std::vector<std::pair<std::string, std::uint64_t>> files;
  std::uint64_t total = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir_, ec)) {
    if (!e.is_regular_file(ec) || !IsOurs(e.path())) continue;
    const std::uint64_t size = e.file_size(ec);
    if (ec) continue;
    files.emplace_back(e.path().string(), size);
    total += size;
  }
  // The names begin with the time, so name order is age order.
  std::sort(files.begin(), files.end());
  // Removes from the front until the rest fits: with a limit of 100 and sizes 60, 50 and 30, the
  // total of 140 falls to 80 after one file. The last name is kept even if it alone is over the
  // limit, and a file that cannot be removed still counts.
  for (std::size_t i = 0; total > max_bytes_ && i + 1 < files.size(); ++i) {
    if (fs::remove(files[i].first, ec)) total -= files[i].second;
  }
}

void PaperFanOut::Printed(const JobInfo& job, const std::vector<paper::Item>& items) {
  if (first_) first_->Printed(job, items);
  if (second_) second_->Printed(job, items);
}

// The second sink is called even when the first has failed. The name returned is the first sink's,
// and the second's error reaches the caller only when there is no first, so it cannot overwrite
// the first one's message.
std::string PaperFanOut::JobDone(const JobInfo& job, const std::vector<paper::Item>& items,
                                 std::string* error) {
  std::string file;
  if (first_) file = first_->JobDone(job, items, error);
  std::string ignored;
  if (second_) second_->JobDone(job, items, first_ ? &ignored : error);
  return file;
}

std::vector<std::string> RenderStream(const std::string& input, const std::string& dir,
                                      paper::PrinterSettings settings, bool json,
                                      std::string* error) {
  std::string stem = "stdin";
  paper::Bytes bytes;
  if (input == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(input, std::ios::binary);
    if (!in) {
      *error = "--render " + input + ": cannot be read";
      return {};
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    stem = fs::path(input).stem().string();
    if (stem.empty()) stem = "render";
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    *error = "--paper " + dir + ": " + (ec ? ec.message() : "not a directory");
    return {};
  }
  paper::Interpreter interpreter(settings);
  std::vector<paper::Item> all = interpreter.Feed(bytes);
  for (auto& item : interpreter.Finish()) all.push_back(std::move(item));

  // One job up to each cut, as the printer serves a connection; notes are not on the paper.
  std::vector<std::string> written;
  std::vector<paper::Item> job;
  int seq = 1;
  auto finish = [&]() -> bool {
    const bool marked = std::any_of(job.begin(), job.end(), [](const paper::Item& i) {
      return !std::holds_alternative<paper::Feed>(i);
    });
    // A job of nothing but feeds, such as blank paper after the last cut, is dropped and takes no
    // number. A cut counts as a mark, so text, cut, feed gives one job, -j1.
    if (!marked) {
      job.clear();
      return true;
    }
    const std::string name = stem + "-j" + std::to_string(seq++);
    const std::string base = (fs::path(dir) / name).string();
    if (json && !WriteText(base + ".json", paper::JobJsonText(job, settings.width_dots), error))
      return false;
    if (!WritePng(base + ".png", paper::RenderJob(job, settings.width_dots), error)) return false;
    written.push_back(name + ".png");
    if (json) written.push_back(name + ".json");
    job.clear();
    return true;
  };
  for (paper::Item& item : all) {
    // Notes are therefore missing from the JSON here too, while JobDone writes the items as it
    // gets them.
    if (!paper::IsPrinted(item)) continue;
    const bool cut = std::holds_alternative<paper::Cut>(item);
    job.push_back(std::move(item));
    // The cut belongs to the job it ends. On failure the returned list is empty, though files of
    // earlier jobs stay on disk.
    if (cut && !finish()) return {};
  }
  // What follows the last cut is a job of its own; if the input ends with a cut, job is empty and
  // nothing is written.
  if (!finish()) return {};
  return written;
}

}  // namespace printersim
