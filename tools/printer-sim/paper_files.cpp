#include "tools/printer-sim/paper_files.h"

#include <QImage>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tools/printer-sim/paper/paper_render.h"

namespace printersim {

namespace fs = std::filesystem;

namespace {

// Only pictures this printer names are counted and removed: "paper-" and ".png".
bool IsOurs(const fs::path& p) {
  const std::string name = p.filename().string();
  return name.starts_with("paper-") && name.ends_with(".png");
}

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

PaperFiles::PaperFiles(std::string dir, int width_dots, std::uint64_t max_bytes)
    : dir_(std::move(dir)), width_(width_dots), max_bytes_(max_bytes) {}

bool PaperFiles::Open(std::string* why) {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec || !fs::is_directory(dir_)) {
    *why = "--paper " + dir_ + ": " + (ec ? ec.message() : "not a directory");
    return false;
  }
  return true;
}

std::string PaperFiles::JobDone(const JobInfo& job, const std::vector<paper::Item>& items,
                                std::string* error) {
  const std::string name = "paper-" + TimeStamp() + "-" + job.port + "-c" +
                           std::to_string(job.conn) + "-j" + std::to_string(job.seq) + ".png";
  const std::string path = (fs::path(dir_) / name).string();
  QImage img = paper::RenderJob(items, width_);
  // Written under a temporary name and renamed: a reader never sees half a picture.
  QSaveFile out(QString::fromStdString(path));
  if (!out.open(QIODevice::WriteOnly) || !img.save(&out, "PNG", paper::kPngQuality) ||
      !out.commit()) {
    *error = path + ": " + out.errorString().toStdString();
    return {};
  }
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
  for (std::size_t i = 0; total > max_bytes_ && i + 1 < files.size(); ++i) {
    if (fs::remove(files[i].first, ec)) total -= files[i].second;
  }
}

void PaperFanOut::Printed(const JobInfo& job, const std::vector<paper::Item>& items) {
  if (first_) first_->Printed(job, items);
  if (second_) second_->Printed(job, items);
}

std::string PaperFanOut::JobDone(const JobInfo& job, const std::vector<paper::Item>& items,
                                 std::string* error) {
  std::string file;
  if (first_) file = first_->JobDone(job, items, error);
  std::string ignored;
  if (second_) second_->JobDone(job, items, first_ ? &ignored : error);
  return file;
}

}  // namespace printersim
