/*
 * Wraps directory, file and path calls so that a failure to open or resolve comes back as an empty
 * optional or false, while owners release handles and buffers on every return. The functions share
 * no state; BesideOwnExecutable builds on CanonicalPath.
 */
#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "platform/unique_fd.h"

namespace platform {

std::optional<std::vector<std::string>> ListDirectory(const std::string& path, int* err) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
  if (!dir) {
    if (err) *err = errno;
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (const dirent* e = readdir(dir.get())) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return names;
}

std::optional<std::string> ReadAttribute(const std::string& path, std::size_t maxBytes) {
  // The type is known only after fstat, so the open itself must not wait for a FIFO's writer or
  // take a terminal as the controlling one.
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return std::nullopt;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string text(maxBytes, '\0');
  std::size_t got = 0;
  // One read may return less than asked, so this goes on to end of file or maxBytes.
  while (got < maxBytes) {
    ssize_t n = read(fd.get(), text.data() + got, maxBytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> CanonicalPath(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
  std::unique_ptr<char, void (*)(void*)> resolved(realpath(path.c_str(), nullptr), free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

std::optional<std::string> BesideOwnExecutable(const std::string& relative) {
  const auto self = CanonicalPath("/proc/self/exe");
  if (!self || self->empty() || (*self)[0] != '/') return std::nullopt;
  // With the program at /opt/a/bin/prog, "../share" gives /opt/a/share.
  return (std::filesystem::path(*self).parent_path() / relative).lexically_normal().string();
}

}  // namespace platform
