// The patch history: a folder with one sub-folder per patch level ("1", "2", ...), each holding
// a commands.txt and the files that level brings. A level is read once into the frames the
// patch server sends for it; levels never change once published.
//
// commands.txt (UTF-8; one command per line, sent in this order; blank lines and lines starting
// with # are skipped; words are separated by blanks, so installation names cannot hold blanks):
//
//   file NAME [LEVELFILE]     send LEVELFILE (default files/NAME) as a compressed file image,
//                             made into the installation's file NAME
//   patch NAME [LEVELFILE]    send the delta patch LEVELFILE (default patches/NAME.qcd) and
//                             apply it to the installation's file NAME
//   say TEXT                  a status line for the player
//   @ReNameFile OLD NEW       sent as they are
//   @CopyFile FROM TO
//   @MoveFile FROM TO
//   @DeleteFile NAME
//   @WinExec PROGRAM [ARGS]
//   @ServerAddress ADDRESS
//
// NAME is an installation name written the Windows way (data\map1.map; "/" is taken for "\"),
// LEVELFILE a path inside the level folder. "@SetPatchCount LEVEL" follows the last command.
//
// A signed level also holds level.sig, the manifest the operator's key signed
// (updater/level_manifest.h): it must name the level's number and exactly the steps read from
// commands.txt and the files, or the level is refused (edited after signing). It is sent
// first, as the file image "~level.sig".
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "updater/level_manifest.h"

namespace devserver {

// The name under which a delta patch lives on the client between "@MakeFile" and "@DeleteFile".
inline constexpr const char* kPatchTransferName = "~update.qcd";

struct PatchStep {
  std::string text;                                   // a text to send (CP949), when no image
  std::shared_ptr<const std::vector<uint8_t>> image;  // else a file image sent block by block
};

struct PatchLevel {
  int number = 0;
  std::vector<PatchStep> steps;  // the last is "@SetPatchCount number"
  int files = 0;                 // images among the steps (the manifest's not counted)
  size_t image_bytes = 0;
  std::string signer;  // the signing key in hex, empty for a level without level.sig
};

inline constexpr const char* kLevelSignatureFile = "level.sig";

// Reads one level: its commands.txt and the files it names, and its level.sig unless
// `with_signature` is false. nullptr with the reason (naming the line) when something is wrong.
std::shared_ptr<const PatchLevel> LoadPatchLevel(const std::string& level_dir, int number,
                                                 std::string* error, bool with_signature = true);

// What a manifest of the level binds: its number and its steps (texts as sent, images by size
// and hash); the signer, programs and signature are left empty.
updater::TLevelManifest ManifestOf(const PatchLevel& level);

// Signs the level in `level_dir` (its number `number`) with the secret key and writes its
// level.sig, replacing one there. `install_dir`, when given, is the installation as the level
// leaves it: the programs its "@WinExec" commands start are signed from there (a program the
// level itself sends needs nothing). Warnings (programs that could not be signed) go to
// `warnings`. False with the reason.
bool SignPatchLevel(const std::string& level_dir, int number, const updater::SecretKey& key,
                    const std::string& install_dir, std::vector<std::string>* warnings,
                    std::string* error);

// The level numbers among the entries of a patch history folder (names made of digits, without
// a leading zero; other entries are not levels). False when they do not run 1, 2, ... N without
// a gap. A missing folder has no levels.
bool ListLevels(const std::string& history_dir, std::vector<int>* levels, std::string* error);

class PatchHistory {
 public:
  explicit PatchHistory(std::string dir) : dir_(std::move(dir)) {}

  const std::string& Dir() const { return dir_; }
  // Reads every level. False with the reason when a level is missing or broken.
  bool Load(std::string* error);
  // Reads levels published since (Newest() + 1, ...). Returns a line for the log per level read
  // or refused.
  std::vector<std::string> Refresh();
  int Newest() const { return static_cast<int>(levels_.size()); }
  // Level n, 1 <= n <= Newest().
  std::shared_ptr<const PatchLevel> Level(int n) const {
    return levels_.at(static_cast<size_t>(n - 1));
  }

 private:
  std::string dir_;
  std::vector<std::shared_ptr<const PatchLevel>> levels_;
  int refused_level_ = 0;
  std::filesystem::file_time_type refused_stamp_{};
};

}  // namespace devserver
