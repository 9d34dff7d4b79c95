#include "platform/safe_dir.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/name_resolver.h"
#include "platform/text.h"

namespace platform {

namespace {

long OpenAt2(int dir, const char* path, int flags, int mode, uint64_t resolve) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags) | O_CLOEXEC;
  how.mode = static_cast<uint64_t>(mode);
  how.resolve = resolve;
  return syscall(SYS_openat2, dir, path, &how, sizeof how);
}

uint32_t Counter() {
  static uint32_t n = 0;
  return ++n;
}

}  // namespace

SafeDir::SafeDir(const std::string& root) : root_(root) {
  root_fd_ = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (root_fd_ < 0) error_ = "cannot open " + root + ": " + std::strerror(errno);
}

SafeDir::~SafeDir() {
  if (root_fd_ >= 0) ::close(root_fd_);
}

bool SafeDir::Fail(const std::string& what) {
  error_ = what;
  return false;
}

int SafeDir::OpenBeneath(const std::string& rel, int flags, int mode) {
  const long fd = OpenAt2(root_fd_, rel.empty() ? "." : rel.c_str(), flags, mode, RESOLVE_BENEATH);
  return static_cast<int>(fd);
}

std::optional<std::string> SafeDir::Relative(std::string_view name) {
  if (!Valid()) return std::nullopt;
  if (!IsConfinedName(name)) {
    error_ = "refused name \"" + Cp949ToUtf8(name) + "\": outside the installation directory";
    return std::nullopt;
  }
  return ResolveName(name, [this](const std::string& folder) {
    return OpenBeneath(folder, O_RDONLY | O_DIRECTORY);
  });
}

bool SafeDir::SplitParent(const std::string& rel, int* dir_fd, std::string* leaf) {
  const size_t slash = rel.rfind('/');
  const std::string parent = slash == std::string::npos ? std::string() : rel.substr(0, slash);
  *leaf = slash == std::string::npos ? rel : rel.substr(slash + 1);
  *dir_fd = OpenBeneath(parent, O_RDONLY | O_DIRECTORY);
  if (*dir_fd < 0) return Fail("cannot open the folder of " + rel + ": " + std::strerror(errno));
  return true;
}

bool SafeDir::Exists(std::string_view name) {
  auto rel = Relative(name);
  if (!rel) return false;
  const int fd = OpenBeneath(*rel, O_PATH);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool SafeDir::IsRegularFile(std::string_view name) {
  auto rel = Relative(name);
  if (!rel) return false;
  const int fd = OpenBeneath(*rel, O_PATH);
  if (fd < 0) return false;
  struct stat st;
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return ok;
}

int64_t SafeDir::FileSize(std::string_view name) {
  auto rel = Relative(name);
  if (!rel) return -1;
  const int fd = OpenBeneath(*rel, O_PATH);
  if (fd < 0) return -1;
  struct stat st;
  const int64_t size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
  ::close(fd);
  return size;
}

std::optional<std::vector<uint8_t>> SafeDir::ReadAll(std::string_view name) {
  auto rel = Relative(name);
  if (!rel) return std::nullopt;
  const int fd = OpenBeneath(*rel, O_RDONLY);
  if (fd < 0) {
    Fail("cannot open " + *rel + ": " + std::strerror(errno));
    return std::nullopt;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Fail(*rel + " is not a file");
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

bool SafeDir::WriteAtomically(std::string_view name, std::span<const uint8_t> data) {
  auto rel = Relative(name);
  if (!rel) return Fail(error_.empty() ? "refused name" : error_);
  int dir = -1;
  std::string leaf;
  if (!SplitParent(*rel, &dir, &leaf)) return false;
  const std::string tmp =
      "." + leaf + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(Counter());
  const int fd =
      ::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    ::close(dir);
    return Fail("cannot create a file beside " + *rel + ": " + std::strerror(errno));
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
    return Fail("cannot write " + *rel + ": " + why);
  }
  ::fsync(dir);
  ::close(dir);
  return true;
}

bool SafeDir::Rename(std::string_view from, std::string_view to) {
  auto a = Relative(from);
  if (!a) return false;
  auto b = Relative(to);
  if (!b) return false;
  int da = -1, db = -1;
  std::string la, lb;
  if (!SplitParent(*a, &da, &la)) return false;
  if (!SplitParent(*b, &db, &lb)) {
    ::close(da);
    return false;
  }
  const bool ok = ::renameat(da, la.c_str(), db, lb.c_str()) == 0;
  const std::string why = std::strerror(errno);
  ::fsync(db);
  ::close(da);
  ::close(db);
  return ok || Fail("cannot rename " + *a + " to " + *b + ": " + why);
}

bool SafeDir::Move(std::string_view from, std::string_view to) {
  if (Exists(to)) return Fail("cannot move: " + Cp949ToUtf8(to) + " exists");
  return Rename(from, to);
}

bool SafeDir::Copy(std::string_view from, std::string_view to) {
  auto data = ReadAll(from);
  if (!data) return false;
  return WriteAtomically(to, *data);
}

bool SafeDir::Remove(std::string_view name) {
  auto rel = Relative(name);
  if (!rel) return false;
  int dir = -1;
  std::string leaf;
  if (!SplitParent(*rel, &dir, &leaf)) return false;
  const bool ok = ::unlinkat(dir, leaf.c_str(), 0) == 0;
  const std::string why = std::strerror(errno);
  ::close(dir);
  return ok || Fail("cannot delete " + *rel + ": " + why);
}

std::optional<std::string> SafeDir::HostPathOfFile(std::string_view name) {
  auto rel = Relative(name);
  if (!rel) return std::nullopt;
  const int fd = OpenBeneath(*rel, O_PATH);
  if (fd < 0) {
    Fail("no file " + *rel + " in the installation directory");
    return std::nullopt;
  }
  struct stat st;
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!ok) return std::nullopt;
  return root_ + "/" + *rel;
}

}  // namespace platform
