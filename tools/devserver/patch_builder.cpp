/*
 * Turns two folder trees into one numbered level folder. ScanTree loads OLD and NEW whole into
 * memory under case-folded keys, and BuildPatchLevel walks both maps to sort the files into
 * renames, sends and deletes. The patches folder is not touched until every file has been sorted,
 * so a refusal up to then leaves nothing behind. The level is then written to a temporary folder,
 * run through LoadPatchLevel, signed when a key is given, and gets its number by a rename as the
 * last step.
 */
#include "devserver/patch_builder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

#include "codec/file_image.h"
#include "devserver/patch_frames.h"
#include "devserver/patch_history.h"
#include "patch_writer.h"
#include "platform/files.h"
#include "platform/text.h"

namespace devserver {

namespace fs = std::filesystem;

namespace {

// Both spellings are kept: `rel` finds the file on the host and inside the level folder, `win`
// goes into the command lines.
struct TreeFile {
  std::string rel;  // UTF-8, "/"-separated, as on disk
  std::string win;  // UTF-8, "\"-separated: the name in commands.txt
  std::vector<uint8_t> data;
};

// The key of "Data/Map.bin" is "data\map.bin". Both containers are ordered, so the commands come
// out in key order and do not depend on the order in which the host lists a folder.
struct Tree {
  std::map<std::string, TreeFile> files;  // by key: the CP949 name, ASCII letters lowered
  std::set<std::string> dirs;             // keys of the folders
};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// "data\map\a.bin" gives "data\map". A name at the top gives "", which BuildPatchLevel takes as
// the installation folder itself.
std::string ParentKey(const std::string& key) {
  const size_t slash = key.rfind('\\');
  return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

bool ReadFile(const fs::path& p, std::vector<uint8_t>* out) {
  auto bytes = platform::ReadHostFile(p.string());
  if (!bytes) return false;
  *out = std::move(*bytes);
  return true;
}

bool WriteFile(const fs::path& p, std::span<const uint8_t> data) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Closing flushes the last bytes, so a full disk shows in the stream's state before it is
  // tested.
  out.close();
  return static_cast<bool>(out);
}

// Stops at the first name or file a patch cannot carry, leaving `tree` partly filled. `which` only
// labels the messages, and `skipped` may be null.
bool ScanTree(const std::string& root, const char* which, Tree* tree,
              std::vector<std::string>* skipped, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    *error = std::string(which) + " " + root + " is not a folder";
    return false;
  }
  fs::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path rel_path = it->path().lexically_relative(root);
    const std::string rel = rel_path.generic_string();
    std::string win = rel;
    std::replace(win.begin(), win.end(), '/', '\\');
    const std::string where = std::string(which) + " " + rel;
    // The link itself is looked at, not its target; a status that followed links would let one
    // pass as a plain file.
    const auto st = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_symlink(st)) {
      *error = where + " is a symbolic link; a patch carries only files";
      return false;
    }
    const std::string cp = platform::Utf8ToCp949(win);
    // The way there and back must give the same name: a character that is lost or replaced in
    // CP949 shows as a difference.
    if (cp.empty() || platform::Cp949ToUtf8(cp) != win) {
      *error = where + ": the name cannot be written in the client's character set";
      return false;
    }
    if (win.find(' ') != std::string::npos || !platform::IsConfinedName(cp)) {
      *error = where +
               ": the patch protocol cannot carry this name (blanks and device names "
               "cannot be sent)";
      return false;
    }
    const std::string key = Lower(cp);
    if (fs::is_directory(st)) {
      // Folders pass the same name checks as files, and their contents are still visited. An empty
      // folder that only NEW has leaves just this entry and yields no command.
      tree->dirs.insert(key);
      continue;
    }
    if (!fs::is_regular_file(st)) {
      *error = where + " is not a regular file";
      return false;
    }
    // The whole key is compared, so only files at the top match; "sub\patch.dat" is handled like
    // any other file.
    if (key == "patch.dat" || key == "temp.dat" || key == "cpatch.ini") {
      if (skipped) skipped->push_back(rel);
      continue;
    }
    if (key == Lower(kPatchTransferName)) {
      *error = where + ": the name is the one the patch server uses for delta patches in transit";
      return false;
    }
    TreeFile f{rel, win, {}};
    if (!ReadFile(it->path(), &f.data)) {
      *error = "cannot read " + where;
      return false;
    }
    if (!tree->files.emplace(key, std::move(f)).second) {
      *error = where +
               ": another file has the same name but for letter case, which the client "
               "cannot hold";
      return false;
    }
  }
  // A failed increment also ends the loop, so only `ec` tells a tree read to its end from one cut
  // short.
  if (ec) {
    *error = std::string("cannot read ") + which + " " + root + ": " + ec.message();
    return false;
  }
  return true;
}

std::string TooBig(const std::string& name, size_t bytes) {
  return name + ": its compressed image is " + std::to_string(bytes) +
         " bytes, more than the updater's 10,240,000-byte download area";
}

}  // namespace

// Also returns true when nothing differs, with report->level still 0, so a caller must look at the
// level and not just at the result. After false the counts may cover only part of the files.
bool BuildPatchLevel(const std::string& old_dir, const std::string& new_dir,
                     const std::string& patches_dir, BuildReport* report, std::string* error,
                     const updater::SecretKey* sign_key) {
  *report = BuildReport{};
  Tree old_tree, new_tree;
  if (!ScanTree(old_dir, "OLD", &old_tree, nullptr, error) ||
      !ScanTree(new_dir, "NEW", &new_tree, &report->skipped, error))
    return false;

  struct Output {
    std::string rel;  // inside the level folder
    std::vector<uint8_t> data;
  };
  std::vector<std::string> renames, sends, deletes;
  std::vector<Output> outputs;

  // Files only in OLD, by size, as rename sources.
  std::multimap<size_t, std::string> gone;
  // Grouping by size means only files of equal length have their bytes compared.
  for (const auto& [key, f] : old_tree.files)
    if (!new_tree.files.count(key)) gone.emplace(f.data.size(), key);
  // A source can be renamed once, as it is gone afterwards; a second NEW file with the same bytes
  // is sent whole. The set also keeps renamed files out of the deletes below.
  std::set<std::string> renamed_from;

  for (const auto& [key, f] : new_tree.files) {
    const auto old_it = old_tree.files.find(key);
    if (old_it == old_tree.files.end()) {
      const std::string parent = ParentKey(key);
      // The direct parent is enough to check: if OLD has that folder, it has the ones above it
      // too.
      if (!parent.empty() && !old_tree.dirs.count(parent)) {
        *error = "NEW " + f.rel +
                 " is in a folder that OLD does not have, and the patch "
                 "protocol cannot make folders; ship the folder with the installation";
        return false;
      }
      bool renamed = false;
      for (auto [a, b] = gone.equal_range(f.data.size()); a != b; ++a) {
        const TreeFile& src = old_tree.files.at(a->second);
        if (!renamed_from.count(a->second) && src.data == f.data) {
          renames.push_back("@ReNameFile " + src.win + " " + f.win);
          renamed_from.insert(a->second);
          ++report->renamed;
          renamed = true;
          break;
        }
      }
      if (renamed) continue;
    } else if (old_it->second.data == f.data) {
      ++report->unchanged;
      continue;
    }
    const std::vector<uint8_t> whole = codec::WriteFileImage(platform::Utf8ToCp949(f.win), f.data);
    if (old_it != old_tree.files.end()) {
      std::vector<uint8_t> qcd = formats::DiffQcd(old_it->second.data, f.data);
      const size_t patch_image = codec::WriteFileImage(kPatchTransferName, qcd).size();
      // Compressed images are compared, since they are what travels. With a delta image of 3,000
      // bytes and a whole one of 50,000 the delta is sent; on a tie the whole file is.
      if (patch_image < whole.size()) {
        // The whole image is larger still here, so falling back to it would not help.
        if (patch_image > kDownloadArea) {
          *error = TooBig("the delta patch of NEW " + f.rel, patch_image);
          return false;
        }
        sends.push_back("patch " + f.win);
        outputs.push_back({"patches/" + f.rel + ".qcd", std::move(qcd)});
        ++report->patched;
        report->image_bytes += patch_image;
        report->changed_bytes += f.data.size();
        continue;
      }
    }
    if (whole.size() > kDownloadArea) {
      *error = TooBig("NEW " + f.rel, whole.size());
      return false;
    }
    sends.push_back("file " + f.win);
    outputs.push_back({"files/" + f.rel, f.data});
    ++report->whole;
    report->image_bytes += whole.size();
  }
  for (const auto& [key, f] : old_tree.files) {
    if (new_tree.files.count(key) || renamed_from.count(key)) continue;
    if (key == "patch.pub") {
      *error =
          "OLD has patch.pub and NEW has not: a level that deletes the key would end the "
          "updater's checks of every later level; put patch.pub (or the next key) into NEW";
      return false;
    }
    deletes.push_back("@DeleteFile " + f.win);
    ++report->deleted;
  }
  std::sort(report->skipped.begin(), report->skipped.end());
  if (renames.empty() && sends.empty() && deletes.empty()) return true;

  std::vector<int> levels;
  std::error_code ec;
  fs::create_directories(patches_dir, ec);
  if (!ListLevels(patches_dir, &levels, error)) return false;
  // ListLevels accepts only 1 to n without a gap, so with levels 1, 2 and 3 present the next is 4.
  const int level = static_cast<int>(levels.size()) + 1;
  // The leading dot keeps ListLevels from taking the folder for a level, and lying beside the
  // final folder lets the rename move it in one step.
  const fs::path tmp = fs::path(patches_dir) / (".build-" + std::to_string(level));
  const fs::path final_dir = fs::path(patches_dir) / std::to_string(level);
  // Clears what an interrupted build left. create_directories returns false for a folder that is
  // already there, so a leftover would stop the build.
  fs::remove_all(tmp, ec);
  if (!fs::create_directories(tmp, ec)) {
    *error = "cannot make " + tmp.string() + ": " + ec.message();
    return false;
  }
  auto fail = [&](const std::string& why) {
    *error = why;
    std::error_code ignored;
    fs::remove_all(tmp, ignored);
    return false;
  };

  std::string commands = "# Level " + std::to_string(level) +
                         ", made by devserver build-patch\n"
                         "#   from " +
                         fs::absolute(old_dir).lexically_normal().string() +
                         "\n"
                         "#   to   " +
                         fs::absolute(new_dir).lexically_normal().string() + "\n";
  // Renames can go first because their sources are only in OLD and their targets are new names:
  // none overwrites a file or touches one that a delta needs.
  for (const auto* group : {&renames, &sends, &deletes}) {
    for (const auto& line : *group) {
      commands += line + "\n";
      report->lines.push_back(line);
    }
  }
  if (!WriteFile(tmp / "commands.txt",
                 std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(commands.data()),
                                          commands.size())))
    return fail("cannot write " + (tmp / "commands.txt").string());
  // The paths are those LevelReader derives from the bare NAME ("files/NAME", "patches/NAME.qcd"),
  // so the command lines need no LEVELFILE.
  for (const auto& o : outputs)
    if (!WriteFile(tmp / o.rel, o.data)) return fail("cannot write " + (tmp / o.rel).string());

  // Read back as the server will.
  std::string why;
  if (!LoadPatchLevel(tmp.string(), level, &why))
    return fail("the level just written does not read back: " + why);
  // Signing follows the plain read-back because the signature covers the steps as loaded, not the
  // text of commands.txt.
  if (sign_key) {
    if (!SignPatchLevel(tmp.string(), level, *sign_key, new_dir, &report->warnings, &why))
      return fail("the level cannot be signed: " + why);
    report->signed_level = true;
  }
  // Another build may have taken the number since ListLevels ran, and on some systems a rename
  // would silently replace an empty folder.
  if (fs::exists(final_dir, ec)) return fail(final_dir.string() + " appeared meanwhile");
  fs::rename(tmp, final_dir, ec);
  if (ec)
    return fail("cannot rename " + tmp.string() + " to " + final_dir.string() + ": " +
                ec.message());
  report->level = level;
  report->level_dir = final_dir.string();
  return true;
}

}  // namespace devserver
