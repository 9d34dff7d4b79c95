// SafeDir on Linux: the root is held open and every entry is opened relative to it through
// openat2 with RESOLVE_BENEATH, so the kernel refuses any ".." or link that would leave it; the
// folder of an entry to create, rename or delete is opened that way too, and the entry named
// relative to that folder.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files_posix.h"
#include "platform/files_sys.h"
#include "platform/safe_dir.h"

namespace platform {

struct SafeDir::System {
  int root_fd = -1;
};

namespace {

long OpenAt2(int dir, const char* path, int flags, int mode, uint64_t resolve) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags) | O_CLOEXEC;
  how.mode = static_cast<uint64_t>(mode);
  how.resolve = resolve;
  return syscall(SYS_openat2, dir, path, &how, sizeof how);
}

int OpenBeneath(int root_fd, const std::string& rel, int flags) {
  const long fd = OpenAt2(root_fd, rel.empty() ? "." : rel.c_str(), flags, 0, RESOLVE_BENEATH);
  return static_cast<int>(fd);
}

// The folder of `rel` opened beneath the root, and the last component in *leaf; -1 (errno set)
// when the folder cannot be opened.
int OpenParent(int root_fd, const std::string& rel, std::string* leaf) {
  const size_t slash = rel.rfind('/');
  const std::string parent = slash == std::string::npos ? std::string() : rel.substr(0, slash);
  *leaf = slash == std::string::npos ? rel : rel.substr(slash + 1);
  return OpenBeneath(root_fd, parent, O_RDONLY | O_DIRECTORY);
}

}  // namespace

SafeDir::SafeDir(const std::string& root) : root_(root) {
  const int fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error_ = "cannot open " + root + ": " + std::strerror(errno);
    return;
  }
  sys_ = std::make_unique<System>();
  sys_->root_fd = fd;
}

SafeDir::~SafeDir() {
  if (sys_) ::close(sys_->root_fd);
}

std::optional<std::string> SafeDir::FindBeneath(const std::string& folder,
                                                const std::string& name) {
  return files_posix::FindEntryAt(OpenBeneath(sys_->root_fd, folder, O_RDONLY | O_DIRECTORY), name);
}

std::optional<SafeDir::Entry> SafeDir::StatBeneath(const std::string& rel) {
  const int fd = OpenBeneath(sys_->root_fd, rel, O_PATH);
  if (fd < 0) return std::nullopt;
  Entry e;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    e.regular = true;
    e.size = st.st_size;
  }
  ::close(fd);
  return e;
}

std::optional<std::vector<uint8_t>> SafeDir::ReadBeneath(const std::string& rel) {
  const int fd = OpenBeneath(sys_->root_fd, rel, O_RDONLY);
  if (fd < 0) {
    Fail("cannot open " + rel + ": " + std::strerror(errno));
    return std::nullopt;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Fail(rel + " is not a file");
    return std::nullopt;
  }
  std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  data.resize(got);
  return data;
}

bool SafeDir::WriteBeneath(const std::string& rel, std::span<const uint8_t> data) {
  std::string leaf;
  const int dir = OpenParent(sys_->root_fd, rel, &leaf);
  if (dir < 0) return Fail("cannot open the folder of " + rel + ": " + std::strerror(errno));
  const std::string tmp = files_sys::PartName(leaf);
  const int fd =
      ::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    ::close(dir);
    return Fail("cannot create a file beside " + rel + ": " + std::strerror(errno));
  }
  size_t put = 0;
  bool ok = true;
  while (put < data.size()) {
    const ssize_t n = ::write(fd, data.data() + put, data.size() - put);
    if (n <= 0) {
      ok = false;
      break;
    }
    put += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  // The rename replaces the name itself, never what a link at that name points to.
  ok = ok && ::renameat(dir, tmp.c_str(), dir, leaf.c_str()) == 0;
  if (!ok) {
    const std::string why = std::strerror(errno);
    ::unlinkat(dir, tmp.c_str(), 0);
    ::close(dir);
    return Fail("cannot write " + rel + ": " + why);
  }
  ::fsync(dir);
  ::close(dir);
  return true;
}

// renameat has no form that refuses an existing destination on every file system; Move's
// check before the call is what refuses one here, so `replace` changes nothing.
bool SafeDir::RenameBeneath(const std::string& from, const std::string& to, bool) {
  std::string la, lb;
  const int da = OpenParent(sys_->root_fd, from, &la);
  if (da < 0) return Fail("cannot open the folder of " + from + ": " + std::strerror(errno));
  const int db = OpenParent(sys_->root_fd, to, &lb);
  if (db < 0) {
    const std::string why = std::strerror(errno);
    ::close(da);
    return Fail("cannot open the folder of " + to + ": " + why);
  }
  const bool ok = ::renameat(da, la.c_str(), db, lb.c_str()) == 0;
  const std::string why = std::strerror(errno);
  ::fsync(db);
  ::close(da);
  ::close(db);
  return ok || Fail("cannot rename " + from + " to " + to + ": " + why);
}

bool SafeDir::RemoveBeneath(const std::string& rel) {
  std::string leaf;
  const int dir = OpenParent(sys_->root_fd, rel, &leaf);
  if (dir < 0) return Fail("cannot open the folder of " + rel + ": " + std::strerror(errno));
  const bool ok = ::unlinkat(dir, leaf.c_str(), 0) == 0;
  const std::string why = std::strerror(errno);
  ::close(dir);
  return ok || Fail("cannot delete " + rel + ": " + why);
}

}  // namespace platform
