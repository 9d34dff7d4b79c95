/*
 * Turns level folders into the ordered steps a client is sent, and keeps the loaded levels in
 * number order. LevelReader goes through commands.txt line by line, checks each command and
 * appends text steps or compressed images to one PatchLevel. PatchHistory::Load reads all the
 * levels at once and fails as a whole, while Refresh adds newly published levels to those already
 * held. Both rely on levels being numbered from 1 without gaps.
 */
#include "devserver/patch_history.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "codec/file_image.h"
#include "devserver/patch_frames.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"

namespace devserver {

namespace fs = std::filesystem;

namespace {

// Removing "\r" as well lets a commands.txt with Windows line ends read the same.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool ReadFile(const fs::path& p, std::vector<uint8_t>* out) {
  auto bytes = platform::ReadHostFile(p.string());
  if (!bytes) return false;
  *out = std::move(*bytes);
  return true;
}

// Raw commands a level may carry, with their argument counts. The others ("@FileSize",
// "@MakeFile", "@UpdateByQCD", "@SetPatchCount", "@CloseProgram", "@FileExists", ...) are the
// server's own, sent where the protocol needs them.
struct RawCommand {
  const char* word;
  int min_args, max_args;
  int names;  // how many of the first arguments are installation names
};
// A command missing here is refused by Command. The argument of @ServerAddress is no installation
// name, so it is converted but not checked as one.
constexpr RawCommand kRawCommands[] = {
    {"@ReNameFile", 2, 2, 2}, {"@CopyFile", 2, 2, 2}, {"@MoveFile", 2, 2, 2},
    {"@DeleteFile", 1, 1, 1}, {"@WinExec", 1, 4, 1},  {"@ServerAddress", 1, 1, 0},
};

// Reads one level, once: the steps pile up in level_, and a second Read would append them again.
// On failure the half-filled level is not handed out.
class LevelReader {
 public:
  LevelReader(fs::path dir, int number) : dir_(std::move(dir)) { level_->number = number; }

  std::shared_ptr<const PatchLevel> Read(std::string* error) {
    std::vector<uint8_t> bytes;
    const fs::path commands = dir_ / "commands.txt";
    if (!ReadFile(commands, &bytes)) {
      *error = "level " + std::to_string(level_->number) + ": cannot read " + commands.string();
      return nullptr;
    }
    std::string text(bytes.begin(), bytes.end());
    size_t pos = 0;
    int line_no = 0;
    // With <=, text after the last newline is still read, and an empty file counts as one blank
    // line. At the end pos becomes size + 1, which ends the loop.
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      // Blank lines and comments are counted too, so the number in an error matches what an editor
      // shows.
      ++line_no;
      const std::string line = Trim(text.substr(pos, end - pos));
      pos = end + 1;
      if (line.empty() || line[0] == '#') continue;
      std::string why;
      if (!Command(line, &why)) {
        *error = commands.string() + " line " + std::to_string(line_no) + ": " + why;
        return nullptr;
      }
    }
    // Comes after all the other steps, so the count is not set before the level's files and
    // commands have gone out. A level without commands still gets it.
    Text("@SetPatchCount " + std::to_string(level_->number));
    return level_;
  }

 private:
  // A step holds either a text and a null image, as here, or an empty text and an image, as in
  // SendImage.
  void Text(std::string t) { level_->steps.push_back({std::move(t), nullptr}); }

  // An installation name in CP949 with "\" separators, or "" with the reason.
  static std::string InstallName(const std::string& utf8, std::string* why) {
    std::string cp = platform::Utf8ToCp949(utf8);
    // The round trip is checked before the separators are swapped, since a swapped name would no
    // longer equal the input.
    if (cp.empty() || platform::Cp949ToUtf8(cp) != utf8) {
      *why = "\"" + utf8 + "\" cannot be written in the client's character set";
      return {};
    }
    // "/" does not occur as the second byte of a CP949 character, so swapping byte by byte cannot
    // damage one.
    std::replace(cp.begin(), cp.end(), '/', '\\');
    if (!platform::IsConfinedName(cp)) {
      *why = "\"" + utf8 + "\" is not a name inside the installation";
      return {};
    }
    return cp;
  }

  // A file of the level folder, read whole.
  bool LevelFile(const std::string& rel, std::vector<uint8_t>* out, std::string* why) {
    fs::path p;
    // Each part is checked before it is joined: "/etc/x" fails at "/" and "a/../b" at "..".
    // Joining an absolute part would otherwise discard everything before it.
    for (const auto& part : fs::path(rel)) {
      const std::string s = part.string();
      if (s == "/" || s == ".." || part.has_root_name()) {
        *why = "\"" + rel + "\" is not a path inside the level folder";
        return false;
      }
      p /= part;
    }
    std::error_code ec;
    if (!fs::is_regular_file(dir_ / p, ec) || !ReadFile(dir_ / p, out)) {
      *why = "the level has no file \"" + rel + "\"";
      return false;
    }
    return true;
  }

  // @FileSize, the image's blocks, @MakeFile.
  bool SendImage(const std::string& rel, const std::string& as, std::vector<uint8_t> contents,
                 std::string* why) {
    // `as` is the installed name, stored in the image and repeated in @MakeFile, while `rel` only
    // serves the error message.
    auto image = std::make_shared<std::vector<uint8_t>>(codec::WriteFileImage(as, contents));
    if (image->size() > kDownloadArea) {
      *why = "\"" + rel + "\" makes a compressed image of " + std::to_string(image->size()) +
             " bytes, more than the updater's 10,240,000-byte download area";
      return false;
    }
    // Taken as text now because the image is moved into its step before @MakeFile needs the size
    // again.
    const std::string size = std::to_string(image->size());
    Text("@FileSize " + size);
    level_->files += 1;
    level_->image_bytes += image->size();
    level_->steps.push_back({{}, std::move(image)});
    Text("@MakeFile " + as + " " + size);
    return true;
  }

  // Appends the steps for one line, which Read has trimmed and found not empty, so there is a
  // first word. The returns of the form "*why = ..., false" store the reason and then yield false
  // through the comma operator.
  bool Command(const std::string& line, std::string* why) {
    const auto words = platform::SplitAtBlanks(line);
    const std::string& verb = words[0];
    if (verb == "say") {
      // Uses the rest of the line and not the split words, so blanks inside the text survive.
      const std::string said = platform::Utf8ToCp949(Trim(line.substr(3)));
      if (said.empty()) return *why = "\"say\" without a text", false;
      // A leading @ marks a command, so such a text could be taken for one.
      if (said[0] == '@') return *why = "a status text cannot start with @", false;
      // The limit applies to the CP949 bytes that are sent, not to the UTF-8 in commands.txt.
      if (said.size() > kMaxSentText) return *why = "the text is longer than 4,089 bytes", false;
      Text(said);
      return true;
    }
    if (verb == "file" || verb == "patch") {
      if (words.size() < 2 || words.size() > 3)
        return *why = "\"" + verb + "\" takes NAME and optionally LEVELFILE", false;
      const std::string name = InstallName(words[1], why);
      if (name.empty()) return false;
      std::string rel = words.size() == 3 ? words[2] : "";
      if (rel.empty()) {
        // "file data\a.txt" reads files/data/a.txt and "patch data\a.txt" reads
        // patches/data/a.txt.qcd, the layout BuildPatchLevel writes.
        rel = (verb == "file" ? "files/" : "patches/") + words[1] + (verb == "patch" ? ".qcd" : "");
        std::replace(rel.begin(), rel.end(), '\\', '/');
      }
      std::vector<uint8_t> contents;
      if (!LevelFile(rel, &contents, why)) return false;
      if (verb == "file") return SendImage(rel, name, std::move(contents), why);
      // The size is tested first, so taking four bytes stays within the contents.
      if (contents.size() < 20 || std::string(contents.begin(), contents.begin() + 4) != "QCD0")
        return *why = "\"" + rel + "\" is not a delta patch (no QCD0 header)", false;
      // The delta travels as an ordinary file under the transfer name, is applied to the installed
      // file, and is then deleted so the next delta can use the name.
      if (!SendImage(rel, kPatchTransferName, std::move(contents), why)) return false;
      Text(std::string("@UpdateByQCD ") + kPatchTransferName + " " + name);
      Text(std::string("@DeleteFile ") + kPatchTransferName);
      return true;
    }
    if (verb[0] == '@') {
      const RawCommand* raw = nullptr;
      for (const auto& c : kRawCommands)
        if (verb == c.word) raw = &c;
      if (!raw) return *why = verb + " is not a command a level can carry", false;
      const int args = static_cast<int>(words.size()) - 1;
      if (args < raw->min_args || args > raw->max_args)
        return *why =
                   verb + " takes " + std::to_string(raw->min_args) +
                   (raw->max_args != raw->min_args ? " to " + std::to_string(raw->max_args) : "") +
                   (raw->max_args == 1 ? " argument" : " arguments"),
               false;
      std::string out = verb;
      for (int i = 1; i <= args; ++i) {
        std::string w;
        // For "@WinExec tool.exe /x", tool.exe must be a name inside the installation, while /x is
        // only converted to CP949.
        if (i <= raw->names) {
          w = InstallName(words[static_cast<size_t>(i)], why);
          if (w.empty()) return false;
        } else {
          w = platform::Utf8ToCp949(words[static_cast<size_t>(i)]);
        }
        out += " " + w;
      }
      if (out.size() > kMaxSentText) return *why = "the command is longer than 4,089 bytes", false;
      Text(out);
      return true;
    }
    return *why = "unknown command \"" + verb + "\"", false;
  }

  fs::path dir_;
  std::shared_ptr<PatchLevel> level_ = std::make_shared<PatchLevel>();
};

// Seven digits reach at most 9,999,999, which fits an int. Refusing a leading zero keeps "03" from
// standing for level 3 a second time. `n` is written only on success.
bool LevelName(const std::string& s, int* n) {
  if (s.empty() || s.size() > 7 || s[0] == '0') return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *n = v;
  return true;
}

}  // namespace

std::shared_ptr<const PatchLevel> LoadPatchLevel(const std::string& level_dir, int number,
                                                 std::string* error) {
  return LevelReader(level_dir, number).Read(error);
}

bool ListLevels(const std::string& history_dir, std::vector<int>* levels, std::string* error) {
  levels->clear();
  std::error_code ec;
  // A history folder that does not exist yet counts as an empty history, not as an error.
  if (!fs::exists(history_dir, ec)) return true;
  if (!fs::is_directory(history_dir, ec)) {
    *error = history_dir + " is not a folder";
    return false;
  }
  for (const auto& e : fs::directory_iterator(history_dir, ec)) {
    int n = 0;
    // Plain files and folders with other names, such as a ".build-4" still being written, are
    // passed over.
    if (e.is_directory(ec) && LevelName(e.path().filename().string(), &n)) levels->push_back(n);
  }
  if (ec) {
    *error = "cannot read " + history_dir + ": " + ec.message();
    return false;
  }
  std::sort(levels->begin(), levels->end());
  for (size_t i = 0; i < levels->size(); ++i) {
    // After sorting, level i + 1 must sit at index i. With 1, 2, 4 the check fails at index 2 and
    // reports level 3 as missing.
    if ((*levels)[i] != static_cast<int>(i) + 1) {
      *error = history_dir + ": level " + std::to_string(i + 1) +
               " is missing (levels must run 1, 2, 3, ... without a gap)";
      return false;
    }
  }
  return true;
}

bool PatchHistory::Load(std::string* error) {
  levels_.clear();
  std::vector<int> numbers;
  if (!ListLevels(dir_, &numbers, error)) return false;
  for (int n : numbers) {
    auto level = LoadPatchLevel((fs::path(dir_) / std::to_string(n)).string(), n, error);
    if (!level) {
      // Levels already loaded are dropped, so a failed Load leaves an empty history and not a
      // partial one.
      levels_.clear();
      return false;
    }
    levels_.push_back(std::move(level));
  }
  return true;
}

// Keeps going until the next number is absent or refused, so several levels published together are
// picked up in one call. Stopping at a refused level means no later one is added past it.
std::vector<std::string> PatchHistory::Refresh() {
  std::vector<std::string> lines;
  for (;;) {
    const int n = Newest() + 1;
    const fs::path dir = fs::path(dir_) / std::to_string(n);
    std::error_code ec;
    // The time is taken before the level is read, so a commands.txt rewritten during the read has
    // a newer time at the next call and is tried again.
    const auto stamp = fs::last_write_time(dir / "commands.txt", ec);
    if (ec) break;  // not published
    // A level that was refused is read again only once its commands.txt has changed.
    if (refused_level_ == n && refused_stamp_ == stamp) break;
    std::string error;
    auto level = LoadPatchLevel(dir.string(), n, &error);
    if (!level) {
      // Remembering number and time also means a refusal is reported once and not at every call.
      refused_level_ = n;
      refused_stamp_ = stamp;
      lines.push_back("patch history: level " + std::to_string(n) + " refused: " + error);
      break;
    }
    lines.push_back("patch history: level " + std::to_string(n) + " published (" +
                    std::to_string(level->files) + " files, " + std::to_string(level->image_bytes) +
                    " bytes of images)");
    levels_.push_back(std::move(level));
  }
  return lines;
}

}  // namespace devserver
