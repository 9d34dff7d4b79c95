// Files of the installation, named the Windows way (".\ect\view.qln", "wav\effect.qlw") and
// resolved against the installation directory, each component matched ignoring letter case
// when the exact name is missing. Names are CP949 inside the program and UTF-8 on disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when a name that came from outside (a server, a data file, a patch command) stays
// beneath the installation directory: relative, no "..", no drive letter or colon, no device
// name (CON, NUL, COM1, ...), no control characters, not empty.
bool IsConfinedName(std::string_view win_path);

// Matches a file name against a pattern with * and ?, ignoring ASCII letter case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

class Files {
 public:
  // root: the installation directory, a host path.
  explicit Files(std::string root);

  const std::string& Root() const { return root_; }

  // The host path for a relative Windows-style name; missing components are kept as written
  // (so the path can name a file to create). nullopt for a name that is not confined.
  std::optional<std::string> Resolve(std::string_view win_path) const;

  bool Exists(std::string_view win_path) const;
  bool IsDirectory(std::string_view win_path) const;
  // Size in bytes, -1 when the file does not exist.
  int64_t FileSize(std::string_view win_path) const;
  // Names (CP949) of the entries of a directory matching a pattern such as "*.qln".
  std::vector<std::string> List(std::string_view win_dir, std::string_view pattern) const;

  std::optional<std::vector<uint8_t>> ReadAll(std::string_view win_path) const;
  // Writes under a temporary name, flushes and renames into place.
  bool WriteAll(std::string_view win_path, const void* data, size_t size) const;
  bool Remove(std::string_view win_path) const;
  bool Rename(std::string_view from, std::string_view to) const;
  bool MakeDirectory(std::string_view win_path) const;

 private:
  std::string root_;
};

// A file opened for reading or writing: the one place the data readers get bytes from disk.
class File {
 public:
  enum class Mode { kRead, kWrite, kReadWrite, kAppend };
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool Open(const std::string& host_path, Mode mode);
  bool IsOpen() const { return f_ != nullptr; }
  void Close();
  // Bytes read (fewer at the end of the file).
  size_t Read(void* buf, size_t n);
  size_t Write(const void* buf, size_t n);
  bool Seek(int64_t offset);
  bool SeekEnd();
  int64_t Tell() const;
  int64_t Size() const;
  bool Flush();  // to the disk, not only the library's buffer

 private:
  std::FILE* f_ = nullptr;
};

// A whole file at a host path (a path the user gave, not an installation name); nothing when it
// cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadHostFile(const std::string& host_path);

// Renames a host file over another as one step, replacing what is there (a plain rename does
// not replace on Windows). False when it could not.
bool ReplaceHostFile(const std::string& from, const std::string& to);

// Creates a new file at a host path holding `bytes`, flushed, that only its owner may read and
// write (mode 0600 on POSIX; on Windows a protected access list giving its owner alone full
// access). False, leaving nothing, when the file exists already or cannot be written.
bool CreatePrivateHostFile(const std::string& host_path, std::span<const uint8_t> bytes);

// Physical memory the system could give us now, in bytes.
uint64_t FreePhysicalMemory();

}  // namespace platform
