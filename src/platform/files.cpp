// Files and File, the parts every system shares; what differs is in files_posix.cpp and
// files_win32.cpp (behind files_sys.h).
#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>

#include "platform/files_sys.h"
#include "platform/name_resolver.h"
#include "platform/text.h"

namespace platform {

namespace {

// Both slash kinds separate, and empty components are kept: "a\\b" written with two backslashes
// gives "a", "" and "b", and a trailing slash adds a final "". Callers have to skip the empties
// themselves, as IsConfinedName does.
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

// Only the part before the first dot is judged, with trailing spaces dropped, because Windows
// treats "NUL.txt" as the device too. "con .log" is cut to "con " and then "con", so it counts as
// a device.
bool IsDeviceName(std::string_view comp) {
  std::string base = LowerAscii(comp.substr(0, comp.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const kNames[] = {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
  for (const char* n : kNames)
    if (base == n) return true;
  // Exactly one digit may follow: "com1" has length 4 and matches, while "com10" has length 5 and
  // is an ordinary name.
  if (base.size() == 4 && (base.rfind("com", 0) == 0 || base.rfind("lpt", 0) == 0) &&
      base[3] >= '0' && base[3] <= '9')
    return true;
  return false;
}

bool IsDir(const std::string& host) {
  const auto e = files_sys::StatHost(host);
  return e && e->kind == files_sys::Kind::kDirectory;
}

}  // namespace

bool IsConfinedName(std::string_view p) {
  if (p.empty()) return false;
  if (p[0] == '\\' || p[0] == '/') return false;
  // The bytes are taken as unsigned because the upper half of CP949 would be negative in a signed
  // char and fall under the control character test.
  for (unsigned char c : p)
    if (c < 0x20 || c == ':' || c == 0x7F) return false;
  // Stays false for names such as "." or ".\", which pass every other test but name nothing below
  // the root.
  bool any = false;
  for (const auto& comp : SplitComponents(p)) {
    if (comp.empty() || comp == ".") continue;
    if (comp.find_first_not_of('.') == std::string::npos) return false;  // "..", "..."
    if (IsDeviceName(comp)) return false;
    any = true;
  }
  return any;
}

// On a mismatch the match returns to the latest star and lets it take one more character. With
// "*.qln" and "ab.qln" the star first takes nothing, then "a", then "ab", after which ".qln"
// matches to the end.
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
      // Both positions go back: the pattern to just after the star, the name to one past the
      // previous restart, so the loop always ends.
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  // The name is used up here, so the pattern matches only if nothing but stars was left of it.
  return p == pat.size();
}

std::optional<std::string> Files::Resolve(std::string_view win_path) const {
  const auto rel =
      ResolveName(win_path, [this](const std::string& folder, const std::string& name) {
        // An empty folder stands for the installation directory itself; any other is relative to
        // it.
        return files_sys::FindHostEntry(folder.empty() ? root_ : files_sys::JoinHost(root_, folder),
                                        name);
      });
  if (!rel) return std::nullopt;
  return files_sys::JoinHost(root_, *rel);
}

bool Files::Exists(std::string_view p) const {
  auto h = Resolve(p);
  return h && files_sys::StatHost(*h).has_value();
}

bool Files::IsDirectory(std::string_view p) const {
  auto h = Resolve(p);
  return h && IsDir(*h);
}

int64_t Files::FileSize(std::string_view p) const {
  auto h = Resolve(p);
  if (!h) return -1;
  const auto e = files_sys::StatHost(*h);
  // Directories and other special entries give -1 as well, so a result of 0 or more means a
  // regular file.
  if (!e || e->kind != files_sys::Kind::kFile) return -1;
  return e->size;
}

std::vector<std::string> Files::List(std::string_view dir, std::string_view pattern) const {
  std::vector<std::string> out;
  std::string host = root_;
  // These spellings mean the root and bypass Resolve, which refuses names without a real
  // component.
  if (!dir.empty() && dir != "." && dir != ".\\" && dir != "./") {
    auto h = Resolve(dir);
    if (!h) return out;
    host = *h;
  }
  const auto names = files_sys::ListHostFolder(host);
  if (!names) return out;
  for (const std::string& on_disk : *names) {
    // The pattern is applied to the CP949 form, the one the program uses, not to the UTF-8 name on
    // disk.
    std::string name = Utf8ToCp949(on_disk);
    if (MatchesPattern(name, pattern)) out.push_back(std::move(name));
  }
  // The system lists entries in no promised order; sorting by bytes makes the result repeatable.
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
  // The temporary file sits beside its target, so the rename stays within one folder and the old
  // contents remain until it succeeds.
  const std::string tmp = *h + ".tmp-write";
  {
    // The enclosing block ends this object's life, which closes the file before the rename below.
    File f;
    if (!f.Open(tmp, File::Mode::kWrite)) return false;
    // The flush comes before the rename so that the final name does not come to refer to data
    // still waiting in memory.
    if (f.Write(data, size) != size || !f.Flush()) {
      f.Close();  // Windows removes no file that is still open
      files_sys::RemoveHostFile(tmp);
      return false;
    }
  }
  if (!files_sys::RenameHost(tmp, *h)) {
    files_sys::RemoveHostFile(tmp);
    return false;
  }
  return true;
}

bool Files::Remove(std::string_view p) const {
  auto h = Resolve(p);
  return h && files_sys::RemoveHostFile(*h);
}

bool Files::Rename(std::string_view from, std::string_view to) const {
  auto a = Resolve(from);
  auto b = Resolve(to);
  return a && b && files_sys::RenameHost(*a, *b);
}

bool Files::MakeDirectory(std::string_view p) const {
  auto h = Resolve(p);
  // A directory that is already there counts as success; a file of that name does not.
  return h && (files_sys::MakeHostDirectory(*h) || IsDir(*h));
}

File::~File() { Close(); }

File::File(File&& o) noexcept : f_(o.f_) { o.f_ = nullptr; }

File& File::operator=(File&& o) noexcept {
  // Without this test, assigning a file to itself would close it and lose the handle.
  if (this != &o) {
    Close();
    f_ = o.f_;
    o.f_ = nullptr;
  }
  return *this;
}

void File::Close() {
  if (f_) std::fclose(f_);
  // Clearing the pointer makes a second Close harmless, which matters because Open, move
  // assignment and the destructor all call it.
  f_ = nullptr;
}

// An item size of 1 makes the result a byte count. It is 0 with no file open, just as at the end
// of the file.
size_t File::Read(void* buf, size_t n) { return f_ ? std::fread(buf, 1, n, f_) : 0; }

size_t File::Write(const void* buf, size_t n) { return f_ ? std::fwrite(buf, 1, n, f_) : 0; }

std::optional<std::vector<uint8_t>> ReadHostFile(const std::string& host_path) {
  File f;
  if (!f.Open(host_path, File::Mode::kRead)) return std::nullopt;
  const int64_t size = f.Size();
  if (size < 0) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A read shorter than the size taken above fails as a whole. An empty file succeeds with an
  // empty vector, which is distinct from nothing.
  if (f.Read(bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
  return bytes;
}

std::string files_sys::PartName(const std::string& leaf) {
  // Atomic, so threads asking at the same time get different numbers.
  static std::atomic<uint32_t> count{0};
  // The process id and the count keep the names of running programs apart; the random word
  // keeps them clear of a file that an ended (killed) program left, since process ids come
  // round again (under Wine every run of a program may get the same one).
  static const uint32_t word = std::random_device{}();
  // Eight hexadecimal digits and the terminating zero.
  char random[9];
  std::snprintf(random, sizeof random, "%08x", word);
  return "." + leaf + ".part-" + std::to_string(ProcessId()) + "-" + random + "-" +
         std::to_string(++count);
}

bool ReplaceHostFile(const std::string& from, const std::string& to) {
  return files_sys::RenameHost(from, to);
}

}  // namespace platform
