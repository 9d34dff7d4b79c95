// A signed patch level ("~level.sig"): what the operator signed of one level, sent as the
// level's first file image. It binds the level's number, every text the patch server sends for
// the level (commands and status lines) in order, a hash of every file image it sends (whole
// files and delta patches alike), and the programs the level may run with their hashes, under
// an Ed25519 signature of the operator's key. Little-endian:
//
//   0   8   magic "MVLEVEL1"
//   8   4   level (signed 32-bit, 1 or more)
//   12  32  the public key that signed it
//   44  4   S, the steps (1 to 65,535), each:
//             1  kind: 1 text, 2 file image
//             text:   2  n (1 to 4,093)   n  the text as sent (CP949)
//             image:  4  size (1 to 10,240,000)   32  SHA-256 of the image as sent
//   .   2   P, the programs the level may start with @WinExec (0 to 255), each:
//             2  n (1 to 259)   n  the installation name   32  SHA-256 of the program file
//   .   64  Ed25519 signature of every byte before it
//
// The last step is the text "@SetPatchCount LEVEL". Nothing follows the signature.
//
// Key files are text: a public key "patch.pub" holds a line "ed25519 " and 64 hex digits, a
// secret key "patch.key" a line "ed25519-secret " and 128 hex digits (the seed, then the
// public key); blank lines and lines starting with "#" are comments.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

inline constexpr const char* kLevelManifestName = "~level.sig";
inline constexpr const char* kTrustedKeyName = "patch.pub";

using PublicKey = std::array<uint8_t, 32>;
using SecretKey = std::array<uint8_t, 64>;
using Sha256Hash = std::array<uint8_t, 32>;
using Signature = std::array<uint8_t, 64>;

struct TLevelStep {
  enum class Kind : uint8_t { kText = 1, kImage = 2 } kind = Kind::kText;
  std::string text;      // kText: as sent
  uint32_t size = 0;     // kImage: the image's bytes
  Sha256Hash hash = {};  // kImage
  bool operator==(const TLevelStep&) const = default;
};

struct TLevelProgram {
  std::string name;  // an installation name (CP949)
  Sha256Hash hash = {};
  bool operator==(const TLevelProgram&) const = default;
};

struct TLevelManifest {
  int32_t level = 0;
  PublicKey signer = {};
  std::vector<TLevelStep> steps;
  std::vector<TLevelProgram> programs;
  Signature signature = {};
};

// Reads a manifest's fields, checking its layout and its last step, but not its signature.
// Nothing with the reason when the bytes are not a whole manifest.
std::optional<TLevelManifest> ReadLevelManifest(std::span<const uint8_t> bytes, std::string* why);

// True when the manifest `bytes` is signed by `key` (the signer it names must be `key`, and
// the signature must be that key's over the body); otherwise false with the reason.
bool LevelManifestSignedBy(std::span<const uint8_t> bytes, const PublicKey& key, std::string* why);

Sha256Hash Sha256(std::span<const uint8_t> bytes);
std::string Hex(std::span<const uint8_t> bytes);

// A key file's key of the kind its line names ("ed25519" or "ed25519-secret"), `size` bytes
// from the hex digits; nothing when the text holds no such line. (The operator's side writes
// the files: tools/formats/level_manifest_writer.h.)
std::optional<std::vector<uint8_t>> ParseKeyFile(std::string_view text, std::string_view kind,
                                                 size_t size);
std::optional<PublicKey> ParsePublicKeyFile(std::string_view text);

}  // namespace updater
