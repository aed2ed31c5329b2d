/*
 * Answers from kernel state whether the calling thread holds a capability now, and whether a
 * program would hold it once started. The second answer is a prediction: nothing is run. It first
 * rules out what blocks any gain, then tries each source of the capability in turn: root, the
 * set-user-ID bit, the file's own set and the ambient set. The first source that fits decides.
 */
#include "platform/capability.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

struct ThreadCaps {
  std::uint64_t effective = 0;
  std::uint64_t permitted = 0;
  std::uint64_t inheritable = 0;
};

// Version 3 of the call hands each 64-bit set over as two 32-bit halves, low half first, so
// capability 33 is bit 1 of data[1]. On failure caps stays as it was and errno tells the cause.
bool ReadThreadCaps(ThreadCaps* caps) {
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;  // the calling thread
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  caps->effective = data[0].effective | (std::uint64_t{data[1].effective} << 32);
  caps->permitted = data[0].permitted | (std::uint64_t{data[1].permitted} << 32);
  caps->inheritable = data[0].inheritable | (std::uint64_t{data[1].inheritable} << 32);
  return true;
}

// Builds the value by shifts, so the host's byte order plays no part: bytes 01 00 00 02 give
// 0x02000001.
std::uint32_t Le32(const unsigned char* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// The file's capability sets as the kernel stores them (struct vfs_cap_data, little endian).
struct FileCaps {
  bool present = false;
  bool effective = false;
  std::uint64_t permitted = 0;
  std::uint64_t inheritable = 0;
  bool otherNamespace = false;  // a version-3 set whose root is not this namespace's
};

// A missing, unreadable or too short attribute reads as no capabilities. Look at present before
// the other members: effective is filled in even when the revision is not recognised.
FileCaps ReadFileCaps(const std::string& path) {
  FileCaps caps;
  unsigned char buf[XATTR_CAPS_SZ_3] = {};
  const ssize_t n = getxattr(path.c_str(), "security.capability", buf, sizeof buf);
  if (n < static_cast<ssize_t>(XATTR_CAPS_SZ_1)) return caps;
  const std::uint32_t magic = Le32(buf);
  const std::uint32_t revision = magic & VFS_CAP_REVISION_MASK;
  caps.effective = (magic & VFS_CAP_FLAGS_EFFECTIVE) != 0;
  if (revision == VFS_CAP_REVISION_1 && n >= static_cast<ssize_t>(XATTR_CAPS_SZ_1)) {
    caps.present = true;
    caps.permitted = Le32(buf + 4);
    caps.inheritable = Le32(buf + 8);
  } else if ((revision == VFS_CAP_REVISION_2 && n >= static_cast<ssize_t>(XATTR_CAPS_SZ_2)) ||
             (revision == VFS_CAP_REVISION_3 && n >= static_cast<ssize_t>(XATTR_CAPS_SZ_3))) {
    caps.present = true;
    // After the magic word the halves alternate: permitted low at 4, inheritable low at 8,
    // permitted high at 12, inheritable high at 16.
    caps.permitted = Le32(buf + 4) | (std::uint64_t{Le32(buf + 12)} << 32);
    caps.inheritable = Le32(buf + 8) | (std::uint64_t{Le32(buf + 16)} << 32);
    // The kernel shows a set made for this namespace's root as version 2.
    caps.otherNamespace = revision == VFS_CAP_REVISION_3 && Le32(buf + 20) != 0;
  }
  return caps;
}

// Lets every refusal be a single return statement; why may be null.
bool No(std::string* why, const std::string& words) {
  if (why) *why = words;
  return false;
}

}  // namespace

bool HasEffectiveCapability(int cap) {
  // Bounds the shift below, which is undefined for a negative count or one of 64 and more.
  if (cap < 0 || cap >= 64) return false;
  ThreadCaps caps;
  return ReadThreadCaps(&caps) && (caps.effective & (std::uint64_t{1} << cap)) != 0;
}

bool HasNetAdmin() {
  return HasEffectiveCapability(CAP_NET_ADMIN);
}

bool ExecGainsCapability(const std::string& path, int cap, std::string* why) {
  if (cap < 0 || cap >= 64) return No(why, "no such capability");
  if (path.empty()) return No(why, "no helper program is set");
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return No(why, path + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return No(why, path + " is not a regular file");
  // The effective ids and every group of this process, as execve checks them.
  if (faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
    return No(why, "this user may not run " + path + ": " + std::strerror(errno));
  }
  const std::uint64_t bit = std::uint64_t{1} << cap;
  ThreadCaps own;
  if (!ReadThreadCaps(&own)) return No(why, std::string("capget: ") + std::strerror(errno));
  // The call gives 0 for a dropped capability and -1 for one the kernel does not know; both end
  // here.
  if (prctl(PR_CAPBSET_READ, cap, 0, 0, 0) != 1) {
    return No(why, "the capability is not in this process's bounding set");
  }
  const bool noNewPrivs = prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1;
  // no_new_privs keeps an exec from raising anything beyond what this process already holds.
  if (noNewPrivs && (own.permitted & bit) == 0) {
    return No(why, "no_new_privs is set: no program started from here can gain a capability");
  }

  const int securebits = prctl(PR_GET_SECUREBITS, 0, 0, 0, 0);
  // With SECBIT_NOROOT set, user id 0 brings no capabilities at exec, so neither running as root
  // nor a set-user-ID root file counts. Unreadable securebits are treated the same way.
  const bool rootIsSpecial = securebits >= 0 && (securebits & SECBIT_NOROOT) == 0;
  if (rootIsSpecial && geteuid() == 0) return true;

  struct statvfs fs {};
  const bool nosuid = statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_NOSUID) != 0;
  // A nosuid mount makes exec ignore both file capabilities and the set-user-ID bit, so both are
  // blanked here. The file then counts as plain, and the ambient check below can still succeed.
  const FileCaps file = nosuid ? FileCaps{} : ReadFileCaps(path);
  const bool setuidRoot = !nosuid && (st.st_mode & S_ISUID) != 0 && st.st_uid == 0;
  if (setuidRoot && rootIsSpecial) return true;
  // The file's permitted set grants the bit outright, its inheritable set only if this process has
  // the bit in its own inheritable set too.
  if (file.present && !file.otherNamespace && file.effective &&
      ((file.permitted & bit) != 0 || (file.inheritable & own.inheritable & bit) != 0)) {
    return true;
  }
  // The ambient set survives the exec of a plain file (one without capabilities or set-id bits).
  if (!file.present && !setuidRoot && (st.st_mode & (S_ISUID | S_ISGID)) == 0 &&
      prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_IS_SET, cap, 0, 0) == 1) {
    return true;
  }
  if (nosuid) {
    return No(why, path +
                       " lies on a file system mounted nosuid, where file capabilities count "
                       "for nothing");
  }
  return No(why, path + " holds no such capability of its own (getcap shows what it holds)");
}

}  // namespace platform
