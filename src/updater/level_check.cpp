/*
 * Holds each text from the patch server against a signed list of steps and answers whether to
 * carry it out, to swallow it or to refuse the level. While no manifest is held, a level can begin
 * only with the "@MakeFile" of its manifest, which is expanded, read and verified; from then on
 * next_ walks the steps. The caller carries the text out, asks whether the level is complete and
 * then calls EndLevel, which makes room for the next manifest. A set of folded file names, kept in
 * step with the file commands, helps to settle which programs may run.
 */
#include "updater/level_check.h"

#include <algorithm>
#include <string_view>

#include "shell/text_helpers.h"

namespace updater {

namespace {

// The protocol's own texts, which change no file.
bool FlowCommand(std::string_view word) {
  return word == "@FileExists" || word == "@RequestPatchCount" || word == "@CloseProgram" ||
         word == "@CloseProgramDirect";
}

// An installation name as the case-blind file system compares it: ASCII letters folded, "/"
// taken for "\"; the second byte of a CP949 character is left alone.
std::string Folded(const std::string& name) {
  // "Data/Main.EXE" gives "data\main.exe", so both spellings are one entry in delivered_.
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // The second byte may have the value of a letter: 0x81 0x41 must stay as it is, while a lone
    // 0x41 becomes 0x61. A lead byte that ends the name has no partner and is copied by the last
    // branch.
    if (c >= 0x81 && i + 1 < name.size()) {
      out += name[i];
      out += name[++i];
    } else if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c == '/' ? '\\' : name[i];
    }
  }
  return out;
}

// A text for the log: printable ASCII as it is, other bytes as \xNN, cut at 80 characters.
std::string Shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // The limit is tested before a byte is added, so an escape begun at 79 characters is still
    // finished and the text can reach 83 before the dots.
    if (out.size() >= 80) return out + "...";
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

void TLevelCheck::Trust(const PublicKey& key) {
  // A manifest being followed, last_level_ and the delivered names all stay, so the key can be
  // replaced between two levels of one run.
  checking_ = true;
  key_ = key;
  no_key_why_.clear();
}

void TLevelCheck::TrustNothing(const std::string& why) {
  checking_ = true;
  // With checking_ on and no key, TakeManifest refuses before it reads anything, and its detail
  // gives this reason.
  key_.reset();
  no_key_why_ = why;
}

void TLevelCheck::TrustAll() {
  // A level in progress is dropped too, because Check returns early from now on and would not move
  // next_ any more.
  checking_ = false;
  key_.reset();
  no_key_why_.clear();
  manifest_.reset();
  next_ = 0;
}

TLevelCheck::Verdict TLevelCheck::Refuse(Refusal* refusal, std::string shown, std::string detail) {
  if (refusal) *refusal = {std::move(shown), std::move(detail)};
  return Verdict::kRefuse;
}

TLevelCheck::Verdict TLevelCheck::Check(const std::string& text,
                                        std::span<const uint8_t> download_area, int32_t installed,
                                        Refusal* refusal) {
  if (!checking_) return Verdict::kCarryOut;
  const auto [word, rest] = shell::SplitAt(text, ' ');

  if (!manifest_) {
    if (FlowCommand(word)) return Verdict::kCarryOut;
    const auto [name, size_text] = shell::SplitAt(rest, ' ');
    // The name is compared unfolded: "~LEVEL.SIG" counts as an ordinary command outside a level
    // and is refused.
    if (word == "@MakeFile" && name == kLevelManifestName)
      return TakeManifest(size_text, download_area, installed, refusal);
    // The manifest's own "@FileSize" only moves the gauge.
    if (word == "@FileSize") return Verdict::kCarryOut;
    return Refuse(refusal, "a level without a signature",
                  "the patch server sent \"" + Shown(text) +
                      "\" outside a signed level (a level must begin with its " +
                      kLevelManifestName + ")");
  }

  const std::string level = "level " + std::to_string(manifest_->level);
  const auto expected_text = [&] {
    return next_ < manifest_->steps.size() &&
           manifest_->steps[next_].kind == TLevelStep::Kind::kText &&
           manifest_->steps[next_].text == text;
  };
  // Tried before the flow commands, so that one which the manifest lists as a step moves next_ on.
  // In the other order it would pass uncounted, and the next signed text would be refused.
  if (expected_text()) {
    ++next_;
    return Verdict::kCarryOut;
  }
  // The server's pacing question may come between any two steps, before a file's blocks too.
  if (FlowCommand(word)) return Verdict::kCarryOut;
  // A file image is checked when the "@MakeFile" that takes it comes: the download area then
  // holds what the blocks brought.
  if (next_ < manifest_->steps.size() && manifest_->steps[next_].kind == TLevelStep::Kind::kImage) {
    const TLevelStep& image = manifest_->steps[next_];
    // The size test must come first, since first() may not ask for more bytes than the area has.
    if (image.size > download_area.size() || Sha256(download_area.first(image.size)) != image.hash)
      return Refuse(refusal, level + ": a file is not the signed one",
                    level + ": the file image before \"" + Shown(text) +
                        "\" is not the one signed (step " + std::to_string(next_ + 1) + ")");
    // With the steps "@FileSize 3000", image, "@MakeFile a.dat 3000", next_ is 1 when the
    // "@MakeFile" arrives: the image moves it to 2, and the matching text below to 3. Two image
    // steps in a row cannot be passed by one text.
    ++next_;
  }
  if (next_ >= manifest_->steps.size() || manifest_->steps[next_].kind != TLevelStep::Kind::kText ||
      manifest_->steps[next_].text != text) {
    const std::string expected = next_ >= manifest_->steps.size() ? std::string("nothing more")
                                 : manifest_->steps[next_].kind == TLevelStep::Kind::kText
                                     ? "\"" + Shown(manifest_->steps[next_].text) + "\""
                                     : std::string("a file image");
    return Refuse(refusal, level + ": a command is not the signed one",
                  level + ": the patch server sent \"" + Shown(text) + "\" where the signed step " +
                      std::to_string(next_ + 1) + " is " + expected);
  }
  ++next_;
  return Verdict::kCarryOut;
}

TLevelCheck::Verdict TLevelCheck::TakeManifest(const std::string& size_text,
                                               std::span<const uint8_t> download_area,
                                               int32_t installed, Refusal* refusal) {
  if (!key_)
    return Refuse(refusal, "no trusted key in patch.pub",
                  "patch.pub holds no key (" + no_key_why_ + "): no level can be checked");
  const int32_t size = shell::StrToIntSafe(size_text);
  // Both ends are tested before the size becomes a size_t, where a negative number would turn into
  // a huge count.
  if (size <= 0 || static_cast<size_t>(size) > download_area.size())
    return Refuse(refusal, "a damaged level signature",
                  std::string(kLevelManifestName) + " of " + size_text + " bytes");
  expander_.SetImage(download_area.first(static_cast<size_t>(size)));
  std::vector<uint8_t> bytes;
  std::string why;
  if (!expander_.Expand(&bytes, &why))
    return Refuse(refusal, "a damaged level signature",
                  std::string(kLevelManifestName) + " does not expand: " + why);
  auto manifest = ReadLevelManifest(bytes, &why);
  if (!manifest)
    return Refuse(refusal, "a damaged level signature",
                  std::string(kLevelManifestName) + ": " + why);
  const std::string level = "level " + std::to_string(manifest->level);
  // The signature covers the expanded bytes, not the image as sent. Until it has been verified,
  // the level number read above serves only for messages.
  if (!LevelManifestSignedBy(bytes, *key_, &why))
    return Refuse(refusal,
                  manifest->signer != *key_ ? level + ": signed by another key"
                                            : level + ": its signature is false",
                  level + ": " + why);
  // With 41 installed and 42 completed in this run the floor is 42: another 42 is refused, while
  // 43 and also 50 may follow.
  const int32_t floor = std::max(installed, last_level_);
  if (manifest->level <= floor)
    return Refuse(refusal, level + " is old (installed: " + std::to_string(floor) + ")",
                  level + " is not above the installed level " + std::to_string(floor) +
                      ": an old level sent again is not applied");
  // Reached only when every test has passed, so a refused manifest leaves manifest_ empty and
  // next_ untouched.
  manifest_ = std::move(manifest);
  next_ = 0;
  return Verdict::kTaken;
}

void TLevelCheck::EndLevel() {
  if (!manifest_) return;
  // Kept beyond the level, so TakeManifest refuses a repeat whatever installed level its caller
  // passes.
  last_level_ = manifest_->level;
  manifest_.reset();
  next_ = 0;
}

void TLevelCheck::Delivered(const std::string& name) {
  if (checking_) delivered_.insert(Folded(name));
}

void TLevelCheck::Copied(const std::string& from, const std::string& to, bool source_kept) {
  // Looked up before the erase below, or a move would lose the mark it has to carry over.
  const bool signed_source = delivered_.count(Folded(from)) > 0;
  if (!source_kept) delivered_.erase(Folded(from));
  // The destination now holds the source's bytes, vouched for or not.
  if (signed_source)
    Delivered(to);
  else
    delivered_.erase(Folded(to));
}

void TLevelCheck::Removed(const std::string& name) { delivered_.erase(Folded(name)); }

bool TLevelCheck::MayRun(const std::string& name,
                         const std::function<std::optional<std::vector<uint8_t>>()>& read) const {
  if (!checking_) return true;
  if (delivered_.count(Folded(name))) return true;
  if (!manifest_) return false;
  for (const auto& p : manifest_->programs) {
    if (Folded(p.name) != Folded(name)) continue;
    // The file is read only once a name matches, and the first matching entry decides. An
    // unreadable file may not run.
    const auto bytes = read();
    return bytes && Sha256(*bytes) == p.hash;
  }
  return false;
}

}  // namespace updater
