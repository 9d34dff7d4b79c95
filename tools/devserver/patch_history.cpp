/*
 * Turns level folders into the ordered steps a client is sent, and signs them. LevelReader
 * translates commands.txt into steps that are either a text or an image, and ManifestOf reduces
 * these to texts, sizes and hashes. SignPatchLevel stores that summary in the signature file, and
 * a later load builds it again and compares, so any change in how steps are made invalidates
 * existing signatures. PatchHistory keeps the loaded levels in number order: Load takes the whole
 * folder or nothing, while Refresh appends levels that turn up later.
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
#include "level_manifest_writer.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"

namespace devserver {

namespace fs = std::filesystem;

namespace {

// Dropping "\r" lets a commands.txt with Windows line ends read the same as one without.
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
// For @WinExec only the program is held to the rules for installation names; its further arguments
// are just converted to CP949.
constexpr RawCommand kRawCommands[] = {
    {"@ReNameFile", 2, 2, 2}, {"@CopyFile", 2, 2, 2}, {"@MoveFile", 2, 2, 2},
    {"@DeleteFile", 1, 1, 1}, {"@WinExec", 1, 4, 1},  {"@ServerAddress", 1, 1, 0},
};

// Good for one level and one Read: the methods append to the same `level_`, in the order the
// client gets the steps. After an error the partly filled level is never handed out.
class LevelReader {
 public:
  LevelReader(fs::path dir, int number) : dir_(std::move(dir)) { level_->number = number; }

  std::shared_ptr<const PatchLevel> Read(std::string* error, bool with_signature) {
    std::vector<uint8_t> bytes;
    const fs::path commands = dir_ / "commands.txt";
    if (!ReadFile(commands, &bytes)) {
      *error = "level " + std::to_string(level_->number) + ": cannot read " + commands.string();
      return nullptr;
    }
    std::string text(bytes.begin(), bytes.end());
    size_t pos = 0;
    int line_no = 0;
    // A last line without a line feed still counts: `end` becomes the text's size and `pos` one
    // more, which ends the loop.
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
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
    // Comes last, so the client is told the new count only after the level's other steps. It is
    // part of the signed steps, so it must be added before the signature is compared.
    Text("@SetPatchCount " + std::to_string(level_->number));
    if (with_signature && !ReadSignature(error)) return nullptr;
    return level_;
  }

 private:
  // A null image is what marks a step as text; ManifestOf tells the two kinds apart by it.
  void Text(std::string t) { level_->steps.push_back({std::move(t), nullptr}); }

  // An installation name in CP949 with "\" separators, or "" with the reason.
  static std::string InstallName(const std::string& utf8, std::string* why) {
    std::string cp = platform::Utf8ToCp949(utf8);
    if (cp.empty() || platform::Cp949ToUtf8(cp) != utf8) {
      *why = "\"" + utf8 + "\" cannot be written in the client's character set";
      return {};
    }
    // Only after the round trip: turned earlier, "data/a.bin" would no longer equal its own input
    // and would be refused.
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
    // The path is rebuilt part by part, so one that starts at a root or climbs with ".." is
    // refused before the disk is touched.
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
    auto image = std::make_shared<std::vector<uint8_t>>(codec::WriteFileImage(as, contents));
    if (image->size() > kDownloadArea) {
      *why = "\"" + rel + "\" makes a compressed image of " + std::to_string(image->size()) +
             " bytes, more than the updater's 10,240,000-byte download area";
      return false;
    }
    // Taken before the image is moved into its step, because both @FileSize and @MakeFile have to
    // name the same size.
    const std::string size = std::to_string(image->size());
    Text("@FileSize " + size);
    // Only images sent by the level's own commands are counted; the signature's image, added
    // later, is not.
    level_->files += 1;
    level_->image_bytes += image->size();
    level_->steps.push_back({{}, std::move(image)});
    Text("@MakeFile " + as + " " + size);
    return true;
  }

  // Turns one trimmed, non-empty line into steps. In the returns of the form `*why = ..., false`
  // the reason is stored first and the comma then yields false.
  bool Command(const std::string& line, std::string* why) {
    const auto words = platform::SplitAtBlanks(line);
    const std::string& verb = words[0];
    if (verb == "say") {
      // Taken from the line and not from the split words, so blanks inside the text survive as
      // written.
      const std::string said = platform::Utf8ToCp949(Trim(line.substr(3)));
      if (said.empty()) return *why = "\"say\" without a text", false;
      // Commands are texts that start with "@", so such a status line could be taken for one.
      if (said[0] == '@') return *why = "a status text cannot start with @", false;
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
        // "file data\map.bin" reads "files/data/map.bin" and "patch data\map.bin" reads
        // "patches/data/map.bin.qcd". The UTF-8 word is used here, not the CP949 name, as this is
        // a path on the host.
        rel = (verb == "file" ? "files/" : "patches/") + words[1] + (verb == "patch" ? ".qcd" : "");
        std::replace(rel.begin(), rel.end(), '\\', '/');
      }
      std::vector<uint8_t> contents;
      if (!LevelFile(rel, &contents, why)) return false;
      if (verb == "file") return SendImage(rel, name, std::move(contents), why);
      // The length is tested first, so the four header characters are there to be read.
      if (contents.size() < 20 || std::string(contents.begin(), contents.begin() + 4) != "QCD0")
        return *why = "\"" + rel + "\" is not a delta patch (no QCD0 header)", false;
      // The delta arrives as a file under the transfer name, is applied to the target and then
      // deleted, so that each "patch" line can use the same name again.
      if (!SendImage(rel, kPatchTransferName, std::move(contents), why)) return false;
      Text(std::string("@UpdateByQCD ") + kPatchTransferName + " " + name);
      Text(std::string("@DeleteFile ") + kPatchTransferName);
      return true;
    }
    if (verb[0] == '@') {
      const RawCommand* raw = nullptr;
      for (const auto& c : kRawCommands)
        if (verb == c.word) raw = &c;
      // Commands outside the table are refused even when the protocol knows them: a handwritten
      // @SetPatchCount, for one, would compete with the step Read adds itself.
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
        // The table's count decides how a word is treated: both words of @CopyFile must be names
        // inside the installation, the one of @ServerAddress need not be.
        if (i <= raw->names) {
          w = InstallName(words[static_cast<size_t>(i)], why);
          if (w.empty()) return false;
        } else {
          w = platform::Utf8ToCp949(words[static_cast<size_t>(i)]);
        }
        out += " " + w;
      }
      // Measured after conversion, since CP949 bytes are what is sent.
      if (out.size() > kMaxSentText) return *why = "the command is longer than 4,089 bytes", false;
      Text(out);
      return true;
    }
    return *why = "unknown command \"" + verb + "\"", false;
  }

  // level.sig, when there: it must be whole, sign itself, and bind exactly this level; it is
  // then sent first.
  bool ReadSignature(std::string* error) {
    const fs::path file = dir_ / kLevelSignatureFile;
    std::error_code ec;
    // No signature file is not an error: the level loads with an empty signer, which Refresh
    // reports as "not signed".
    if (!fs::exists(file, ec)) return true;
    const std::string where = "level " + std::to_string(level_->number) + ": " + file.string();
    std::vector<uint8_t> bytes;
    if (!ReadFile(file, &bytes)) return *error = where + " cannot be read", false;
    std::string why;
    const auto m = updater::ReadLevelManifest(bytes, &why);
    if (!m) return *error = where + ": " + why, false;
    // Checked against the signer the manifest itself names. This shows that the file is whole; it
    // does not decide whose key is acceptable.
    if (!updater::LevelManifestSignedBy(bytes, m->signer, &why))
      return *error = where + ": " + why, false;
    const updater::TLevelManifest expected = ManifestOf(*level_);
    // The programs are not compared: ManifestOf leaves them empty, as SignPatchLevel fills them
    // from an installation that is not at hand here.
    if (m->level != expected.level || m->steps != expected.steps)
      return *error = where +
                      " does not match the level's commands and files (changed after it was "
                      "signed?): sign the level again",
             false;
    auto image = std::make_shared<std::vector<uint8_t>>(
        codec::WriteFileImage(updater::kLevelManifestName, bytes));
    if (image->size() > kDownloadArea)
      return *error = where + " is larger than the updater's download area", false;
    const std::string size = std::to_string(image->size());
    std::vector<PatchStep> first = {
        {"@FileSize " + size, nullptr},
        {{}, std::move(image)},
        {std::string("@MakeFile ") + updater::kLevelManifestName + " " + size, nullptr}};
    // Inserted only after the comparison, because the signature cannot cover the steps that carry
    // it.
    level_->steps.insert(level_->steps.begin(), first.begin(), first.end());
    level_->signer = updater::Hex(m->signer);
    return true;
  }

  fs::path dir_;
  std::shared_ptr<PatchLevel> level_ = std::make_shared<PatchLevel>();
};

// At most seven digits keep the value within an int. Refusing a leading zero rules out "0" and
// makes "7" and "07" unable to stand for the same level.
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

// Returns null with the reason in `error` when the level cannot be used. Without `with_signature`
// a signature file is ignored, which lets a level be signed again after its commands have changed.
std::shared_ptr<const PatchLevel> LoadPatchLevel(const std::string& level_dir, int number,
                                                 std::string* error, bool with_signature) {
  return LevelReader(level_dir, number).Read(error, with_signature);
}

// The same steps must always give the same manifest, since signing and checking both go through
// here. Text and image steps keep their order, so swapping two commands breaks the signature as
// well.
updater::TLevelManifest ManifestOf(const PatchLevel& level) {
  updater::TLevelManifest m;
  m.level = level.number;
  for (const auto& step : level.steps) {
    updater::TLevelStep s;
    if (step.image) {
      s.kind = updater::TLevelStep::Kind::kImage;
      // The cast loses nothing for a loaded level, whose images are held to the 10,240,000-byte
      // download area.
      s.size = static_cast<uint32_t>(step.image->size());
      s.hash = updater::Sha256(*step.image);
    } else {
      s.text = step.text;
    }
    m.steps.push_back(std::move(s));
  }
  return m;
}

bool SignPatchLevel(const std::string& level_dir, int number, const updater::SecretKey& key,
                    const std::string& install_dir, std::vector<std::string>* warnings,
                    std::string* error) {
  // An old signature file must not be checked here: it would not match changed commands, and its
  // steps would end up in the new manifest.
  const auto level = LoadPatchLevel(level_dir, number, error, /*with_signature=*/false);
  if (!level) return false;
  updater::TLevelManifest m = ManifestOf(*level);
  // The programs the level starts: one it sends is vouched for by its image; any other is
  // signed as the installation holds it.
  auto folded = [](std::string s) {
    for (char& c : s) c = c == '/' ? '\\' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    return s;
  };
  for (const auto& step : level->steps) {
    if (step.image || step.text.rfind("@WinExec ", 0) != 0) continue;
    // The second word is always there, as Command refuses @WinExec without an argument.
    const std::string program = platform::SplitAtBlanks(step.text)[1];
    bool sent = false;
    for (const auto& other : level->steps) {
      const auto words = platform::SplitAtBlanks(other.text);
      // Only a file sent whole matches. One updated by a delta arrives under the transfer name, so
      // its program is read from `install_dir`, which must therefore hold the files as the level
      // leaves them.
      sent = sent ||
             (words.size() == 3 && words[0] == "@MakeFile" && folded(words[1]) == folded(program));
    }
    if (sent) continue;
    std::optional<std::vector<uint8_t>> bytes;
    if (!install_dir.empty()) bytes = platform::Files(install_dir).ReadAll(program);
    // Not a failure: the level is still signed, only without this program's hash, and the operator
    // gets a warning.
    if (!bytes) {
      warnings->push_back("@WinExec " + platform::Cp949ToUtf8(program) +
                          ": not signed; the updater runs it only when a signed level of the same "
                          "run sends it (give --install DIR to sign it as it is there)");
      continue;
    }
    m.programs.push_back({program, updater::Sha256(*bytes)});
  }
  const std::vector<uint8_t> bytes = formats::SignLevelManifest(std::move(m), key);
  const fs::path file = fs::path(level_dir) / kLevelSignatureFile;
  // Written under another name and then put in place, so a signature file cut short never stands
  // under the real name.
  const fs::path part = fs::path(level_dir) / (std::string(kLevelSignatureFile) + ".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out || !platform::ReplaceHostFile(part.string(), file.string())) {
      std::error_code ec;
      fs::remove(part, ec);
      *error = "cannot write " + file.string();
      return false;
    }
  }
  // Read back as the patch server will.
  return LoadPatchLevel(level_dir, number, error) != nullptr;
}

// Other entries are passed over, among them the ".build-N" folders of BuildPatchLevel. On success
// `levels` holds exactly 1 to n.
bool ListLevels(const std::string& history_dir, std::vector<int>* levels, std::string* error) {
  levels->clear();
  std::error_code ec;
  // A history that does not exist yet counts as one without levels, so the first build can start
  // at level 1.
  if (!fs::exists(history_dir, ec)) return true;
  if (!fs::is_directory(history_dir, ec)) {
    *error = history_dir + " is not a folder";
    return false;
  }
  for (const auto& e : fs::directory_iterator(history_dir, ec)) {
    int n = 0;
    if (e.is_directory(ec) && LevelName(e.path().filename().string(), &n)) levels->push_back(n);
  }
  if (ec) {
    *error = "cannot read " + history_dir + ": " + ec.message();
    return false;
  }
  std::sort(levels->begin(), levels->end());
  for (size_t i = 0; i < levels->size(); ++i) {
    // With 1, 2 and 4 on disk, index 2 holds 4 where 3 is due, and level 3 is reported missing.
    if ((*levels)[i] != static_cast<int>(i) + 1) {
      *error = history_dir + ": level " + std::to_string(i + 1) +
               " is missing (levels must run 1, 2, 3, ... without a gap)";
      return false;
    }
  }
  return true;
}

// One unusable level empties the whole history, so after false nothing may be served from it.
bool PatchHistory::Load(std::string* error) {
  levels_.clear();
  std::vector<int> numbers;
  if (!ListLevels(dir_, &numbers, error)) return false;
  for (int n : numbers) {
    auto level = LoadPatchLevel((fs::path(dir_) / std::to_string(n)).string(), n, error);
    if (!level) {
      levels_.clear();
      return false;
    }
    levels_.push_back(std::move(level));
  }
  return true;
}

// Meant to be called again and again; returns log lines for what changed. Levels already loaded
// are not read again, and a refused level leaves them in place, unlike in Load.
std::vector<std::string> PatchHistory::Refresh() {
  std::vector<std::string> lines;
  for (;;) {
    const int n = Newest() + 1;
    const fs::path dir = fs::path(dir_) / std::to_string(n);
    std::error_code ec;
    // Taken before the level is read, so an edit made during the reading gives a different stamp
    // and leads to another try.
    const auto stamp = fs::last_write_time(dir / "commands.txt", ec);
    if (ec) break;  // not published
    // A level that was refused is read again only once its commands.txt has changed.
    if (refused_level_ == n && refused_stamp_ == stamp) break;
    std::string error;
    auto level = LoadPatchLevel(dir.string(), n, &error);
    if (!level) {
      refused_level_ = n;
      refused_stamp_ = stamp;
      lines.push_back("patch history: level " + std::to_string(n) + " refused: " + error);
      // Later levels have to wait, since the history must stay without a gap.
      break;
    }
    lines.push_back("patch history: level " + std::to_string(n) + " published (" +
                    std::to_string(level->files) + " files, " + std::to_string(level->image_bytes) +
                    " bytes of images, " +
                    (level->signer.empty() ? std::string("not signed")
                                           : "signed by " + level->signer.substr(0, 16) + "...") +
                    ")");
    // Moved only after the log line has used its counts and signer; the loop then looks for the
    // next number, so several new levels are taken in one call.
    levels_.push_back(std::move(level));
  }
  return lines;
}

}  // namespace devserver
