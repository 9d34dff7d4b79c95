#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/name_resolver.h"
#include "platform/text.h"

namespace platform {

namespace {

std::vector<std::string> SplitComponents(std::string_view p) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : p) {
    if (c == '\\' || c == '/') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

bool IsDeviceName(std::string_view comp) {
  std::string base = LowerAscii(comp.substr(0, comp.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const kNames[] = {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
  for (const char* n : kNames)
    if (base == n) return true;
  if (base.size() == 4 && (base.rfind("com", 0) == 0 || base.rfind("lpt", 0) == 0) &&
      base[3] >= '0' && base[3] <= '9')
    return true;
  return false;
}

bool IsDir(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0;
}

}  // namespace

bool IsConfinedName(std::string_view p) {
  if (p.empty()) return false;
  if (p[0] == '\\' || p[0] == '/') return false;
  for (unsigned char c : p)
    if (c < 0x20 || c == ':' || c == 0x7F) return false;
  bool any = false;
  for (const auto& comp : SplitComponents(p)) {
    if (comp.empty() || comp == ".") continue;
    if (comp.find_first_not_of('.') == std::string::npos) return false;  // "..", "..."
    if (IsDeviceName(comp)) return false;
    any = true;
  }
  return any;
}

bool MatchesPattern(std::string_view name, std::string_view pat) {
  // Iterative wildcard match with one backtrack point.
  size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  auto eq = [](char a, char b) { return LowerAscii(a) == LowerAscii(b); };
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || eq(pat[p], name[n]))) {
      ++n;
      ++p;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

Files::Files(std::string root) : root_(std::move(root)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  if (root_.empty()) root_.push_back('.');
}

std::optional<std::string> Files::Resolve(std::string_view win_path) const {
  const auto rel = ResolveName(win_path, [this](const std::string& folder) {
    const std::string host = folder.empty() ? root_ : root_ + "/" + folder;
    return ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  });
  if (!rel) return std::nullopt;
  return root_ + "/" + *rel;
}

bool Files::Exists(std::string_view p) const {
  auto h = Resolve(p);
  return h && PathExists(*h);
}

bool Files::IsDirectory(std::string_view p) const {
  auto h = Resolve(p);
  return h && IsDir(*h);
}

int64_t Files::FileSize(std::string_view p) const {
  auto h = Resolve(p);
  struct stat st;
  if (!h || ::stat(h->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::vector<std::string> Files::List(std::string_view dir, std::string_view pattern) const {
  std::vector<std::string> out;
  std::string host = root_;
  if (!dir.empty() && dir != "." && dir != ".\\" && dir != "./") {
    auto h = Resolve(dir);
    if (!h) return out;
    host = *h;
  }
  DIR* d = ::opendir(host.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    std::string name = Utf8ToCp949(e->d_name);
    if (MatchesPattern(name, pattern)) out.push_back(std::move(name));
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::vector<uint8_t>> Files::ReadAll(std::string_view p) const {
  auto h = Resolve(p);
  if (!h) return std::nullopt;
  return ReadHostFile(*h);
}

bool Files::WriteAll(std::string_view p, const void* data, size_t size) const {
  auto h = Resolve(p);
  if (!h) return false;
  const std::string tmp = *h + ".tmp-write";
  {
    File f;
    if (!f.Open(tmp, File::Mode::kWrite)) return false;
    if (f.Write(data, size) != size || !f.Flush()) {
      f.Close();
      ::unlink(tmp.c_str());
      return false;
    }
  }
  if (::rename(tmp.c_str(), h->c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

bool Files::Remove(std::string_view p) const {
  auto h = Resolve(p);
  return h && ::unlink(h->c_str()) == 0;
}

bool Files::Rename(std::string_view from, std::string_view to) const {
  auto a = Resolve(from);
  auto b = Resolve(to);
  return a && b && ::rename(a->c_str(), b->c_str()) == 0;
}

bool Files::MakeDirectory(std::string_view p) const {
  auto h = Resolve(p);
  return h && (::mkdir(h->c_str(), 0755) == 0 || IsDir(*h));
}

File::~File() { Close(); }

File::File(File&& o) noexcept : f_(o.f_) { o.f_ = nullptr; }

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    Close();
    f_ = o.f_;
    o.f_ = nullptr;
  }
  return *this;
}

bool File::Open(const std::string& host_path, Mode mode) {
  Close();
  const char* m = mode == Mode::kRead        ? "rbe"
                  : mode == Mode::kWrite     ? "wbe"
                  : mode == Mode::kReadWrite ? "r+be"
                                             : "abe";
  if (mode == Mode::kRead && IsDir(host_path)) return false;
  f_ = std::fopen(host_path.c_str(), m);
  return f_ != nullptr;
}

void File::Close() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
}

size_t File::Read(void* buf, size_t n) { return f_ ? std::fread(buf, 1, n, f_) : 0; }

size_t File::Write(const void* buf, size_t n) { return f_ ? std::fwrite(buf, 1, n, f_) : 0; }

bool File::Seek(int64_t off) { return f_ && off >= 0 && ::fseeko(f_, off, SEEK_SET) == 0; }

bool File::SeekEnd() { return f_ && ::fseeko(f_, 0, SEEK_END) == 0; }

int64_t File::Tell() const { return f_ ? static_cast<int64_t>(::ftello(f_)) : -1; }

int64_t File::Size() const {
  if (!f_) return -1;
  struct stat st;
  if (::fstat(::fileno(f_), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool File::Flush() { return f_ && std::fflush(f_) == 0 && ::fsync(::fileno(f_)) == 0; }

std::optional<std::vector<uint8_t>> ReadHostFile(const std::string& host_path) {
  File f;
  if (!f.Open(host_path, File::Mode::kRead)) return std::nullopt;
  const int64_t size = f.Size();
  if (size < 0) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (f.Read(bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
  return bytes;
}

uint64_t FreePhysicalMemory() {
  // MemAvailable counts reclaimable caches, which is what "free" should mean to a program.
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  std::string unit;
  while (in >> key >> kb >> unit) {
    if (key == "MemAvailable:") return kb * 1024;
  }
  struct sysinfo si;
  if (::sysinfo(&si) == 0) return static_cast<uint64_t>(si.freeram) * si.mem_unit;
  return 0;
}

}  // namespace platform
