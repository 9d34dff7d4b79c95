// TLevelCheck: under the operator's key, every text the patch server sends is held against
// the signed manifest of its level (updater/level_manifest.h) before it is carried out.
//
// A level begins with its manifest, sent as a file image named "~level.sig" ("@FileSize",
// its blocks, "@MakeFile ~level.sig SIZE"). The manifest must be signed by the trusted key and
// name a level above the installed one. Then each text must be the manifest's next step,
// exactly, and each file image (checked when its "@MakeFile" comes) must have the signed size
// and hash; the level ends with its "@SetPatchCount". The protocol's own texts, which change
// no file ("@FileExists", "@RequestPatchCount", "@CloseProgram", "@CloseProgramDirect"), may
// come at any time; anything else outside a level is refused. A program runs with "@WinExec"
// only when a signed level of this run wrote it, or the manifest gives its hash and the file
// has it.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "codec/file_image.h"
#include "updater/level_manifest.h"

namespace updater {

class TLevelCheck {
 public:
  // The key levels must be signed with (from the installation's patch.pub).
  void Trust(const PublicKey& key);
  // patch.pub is there but holds no key: every level is refused, with this reason.
  void TrustNothing(const std::string& why);
  // No patch.pub: nothing is checked.
  void TrustAll();
  bool Checking() const { return checking_; }

  enum class Verdict {
    kCarryOut,  // carry the text out
    kTaken,     // the level's manifest, taken: nothing to carry out
    kRefuse,    // refuse the level
  };
  struct Refusal {
    std::string shown;   // short, for a status line
    std::string detail;  // for the log
  };
  // Checks a text from the patch server. `download_area` holds the file images as the blocks
  // put them; `installed` is the installed patch level.
  Verdict Check(const std::string& text, std::span<const uint8_t> download_area, int32_t installed,
                Refusal* refusal);

  // The level being followed (0 when none), and whether its last step was just let through.
  int32_t Level() const { return manifest_ ? manifest_->level : 0; }
  bool LevelComplete() const { return manifest_ && next_ == manifest_->steps.size(); }
  // Called once the level's last step has been carried out.
  void EndLevel();

  // A signed level of this run wrote the file `name` (CP949, as the command named it); a
  // copy, rename or move carries that over to its destination, and a deletion ends it.
  void Delivered(const std::string& name);
  void Copied(const std::string& from, const std::string& to, bool source_kept);
  void Removed(const std::string& name);
  // May "@WinExec" start `name`? `read` gives the file's bytes now (nothing when unreadable).
  bool MayRun(const std::string& name,
              const std::function<std::optional<std::vector<uint8_t>>()>& read) const;

 private:
  Verdict Refuse(Refusal* refusal, std::string shown, std::string detail);
  Verdict TakeManifest(const std::string& size_text, std::span<const uint8_t> download_area,
                       int32_t installed, Refusal* refusal);

  bool checking_ = false;
  std::optional<PublicKey> key_;
  std::string no_key_why_;
  std::optional<TLevelManifest> manifest_;
  size_t next_ = 0;
  int32_t last_level_ = 0;           // the last level completed in this run
  std::set<std::string> delivered_;  // folded names
  codec::TQtcClass expander_;
};

}  // namespace updater
