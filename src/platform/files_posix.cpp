// Files, File and the folder lookups on POSIX systems: host paths and names on disk are UTF-8
// bytes, passed to the system unchanged.
#include "platform/files_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "platform/files.h"
#include "platform/files_sys.h"
#include "platform/name_resolver.h"

namespace platform {

// Takes over fd and closes it on every path, so the caller must not use it again. The exact name
// wins; only when it is missing is the folder scanned ignoring case, and the first match in the
// system's own order is returned.
std::optional<std::string> files_posix::FindEntryAt(int fd, const std::string& name) {
  if (fd < 0) return std::nullopt;
  struct stat st;
  // A symbolic link is not followed, so the link counts as an entry even when its target is gone.
  if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    ::close(fd);
    return name;
  }
  DIR* d = ::fdopendir(fd);  // owns fd from here on
  if (!d) {
    ::close(fd);
    return std::nullopt;
  }
  std::optional<std::string> found;
  const std::string want = LowerAscii(name);
  while (dirent* e = ::readdir(d)) {
    if (LowerAscii(e->d_name) == want) {
      // The spelling on disk is returned, since the case-sensitive system needs it to open the
      // file.
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

// A POSIX file system stores every name the resolver lets through byte for byte.
bool files_sys::KeepsName(const std::string&) { return true; }

std::string files_sys::JoinHost(const std::string& root, const std::string& rel) {
  return root + "/" + rel;
}

std::optional<files_sys::HostEntry> files_sys::StatHost(const std::string& path) {
  struct stat st;
  // Unlike the lookup in FindEntryAt, this follows symbolic links: a link to a folder reports a
  // directory, and one with no target reports nothing.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  HostEntry e;
  e.kind = S_ISDIR(st.st_mode)   ? Kind::kDirectory
           : S_ISREG(st.st_mode) ? Kind::kFile
                                 : Kind::kOther;
  e.size = static_cast<int64_t>(st.st_size);
  return e;
}

std::optional<std::string> files_sys::FindHostEntry(const std::string& folder,
                                                    const std::string& name) {
  // A failed open passes -1, which FindEntryAt turns into nothing. O_DIRECTORY makes the open fail
  // on anything but a folder.
  return files_posix::FindEntryAt(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), name);
}

std::optional<std::vector<std::string>> files_sys::ListHostFolder(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  // A folder that cannot be opened gives nothing, while an empty one gives an empty list.
  if (!d) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(d);
  return names;
}

bool files_sys::MakeHostDirectory(const std::string& path) {
  // Makes one level only, so the parent must exist. It is false for an existing directory, which
  // Files::MakeDirectory then checks for.
  return ::mkdir(path.c_str(), 0755) == 0;
}

bool files_sys::RemoveHostFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool files_sys::RenameHost(const std::string& from, const std::string& to) {
  // Replaces an existing target file in one step, which WriteAll and ReplaceHostFile depend on. It
  // fails across file systems.
  return ::rename(from.c_str(), to.c_str()) == 0;
}

uint64_t files_sys::ProcessId() { return static_cast<uint64_t>(::getpid()); }

bool CreatePrivateHostFile(const std::string& host_path, std::span<const uint8_t> bytes) {
  // O_EXCL makes the open fail when the name exists, even as a link, and the early return then
  // leaves that entry untouched.
  const int fd =
      ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t put = 0;
  while (put < bytes.size()) {
    // One write may take only part of the data, so the loop continues from what was accepted.
    const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (n <= 0) break;
    put += static_cast<size_t>(n);
  }
  const bool ok = put == bytes.size() && ::fsync(fd) == 0 && ::close(fd) == 0;
  // This can only remove the file created above, never one that was there before.
  if (!ok) ::unlink(host_path.c_str());
  return ok;
}

// Trailing slashes go, but a lone "/" stays. An empty root becomes ".", because JoinHost would
// otherwise turn "a" into "/a", at the top of the file system.
Files::Files(std::string root) : root_(std::move(root)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  if (root_.empty()) root_.push_back('.');
}

bool File::Open(const std::string& host_path, Mode mode) {
  Close();
  // The "e" keeps the descriptor from programs started later. kWrite empties an existing file,
  // kReadWrite requires one, and kAppend creates it if needed.
  const char* m = mode == Mode::kRead        ? "rbe"
                  : mode == Mode::kWrite     ? "wbe"
                  : mode == Mode::kReadWrite ? "r+be"
                                             : "abe";
  // Opening a directory for reading can succeed here and fail only at the first read, so it is
  // refused beforehand.
  if (mode == Mode::kRead) {
    const auto e = files_sys::StatHost(host_path);
    if (e && e->kind == files_sys::Kind::kDirectory) return false;
  }
  f_ = std::fopen(host_path.c_str(), m);
  return f_ != nullptr;
}

bool File::Seek(int64_t off) { return f_ && off >= 0 && ::fseeko(f_, off, SEEK_SET) == 0; }

bool File::SeekEnd() { return f_ && ::fseeko(f_, 0, SEEK_END) == 0; }

int64_t File::Tell() const { return f_ ? static_cast<int64_t>(::ftello(f_)) : -1; }

int64_t File::Size() const {
  if (!f_) return -1;
  struct stat st;
  // Asks the system, so bytes still in the library's buffer are not counted until they are
  // flushed.
  if (::fstat(::fileno(f_), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// The order matters: fflush hands the library's buffer to the system, and only then can fsync put
// those bytes on the disk.
bool File::Flush() { return f_ && std::fflush(f_) == 0 && ::fsync(::fileno(f_)) == 0; }

uint64_t FreePhysicalMemory() {
  // MemAvailable counts reclaimable caches, which is what "free" should mean to a program.
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  std::string unit;
  while (in >> key >> kb >> unit) {
    // The value is in units of 1024 bytes: 2048 gives 2097152.
    if (key == "MemAvailable:") return kb * 1024;
  }
  struct sysinfo si;
  // Reached only when the key was not found; freeram counts blocks of mem_unit bytes.
  if (::sysinfo(&si) == 0) return static_cast<uint64_t>(si.freeram) * si.mem_unit;
  return 0;
}

}  // namespace platform
