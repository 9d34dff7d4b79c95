/*
 * Creates Ed25519 key pairs, turns them to and from key file text, and serialises and signs level
 * manifests with libsodium. A new or parsed secret key goes to the signing function, which derives
 * the signer from it, builds the body and appends a detached signature. Functions that call into
 * libsodium's key or signing routines initialise it first, so callers need no setup call.
 */
#include "level_manifest_writer.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

#include "shell/bytes.h"

namespace formats {

namespace {

// sodium_init returns 1 when already initialised, so repeated calls pass and only a negative
// result throws.
void Ready() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

}  // namespace

updater::SecretKey NewSecretKey() {
  Ready();
  updater::SecretKey secret;
  updater::PublicKey ignored;
  crypto_sign_keypair(ignored.data(), secret.data());
  return secret;
}

// libsodium stores a secret key as a 32-byte seed followed by the 32-byte public key, so bytes 32
// to 63 are the answer.
updater::PublicKey PublicHalf(const updater::SecretKey& key) {
  updater::PublicKey p{};
  std::copy(key.begin() + 32, key.end(), p.begin());
  return p;
}

std::string PublicKeyFileText(const updater::PublicKey& key) {
  return "# Morvane patch key (public). The updater applies only patch levels signed with its\n"
         "# secret half. It belongs in the installation as patch.pub.\n"
         "ed25519 " +
         updater::Hex(key) + "\n";
}

std::string SecretKeyFileText(const updater::SecretKey& key) {
  return "# Morvane patch key (SECRET). Whoever holds this file can sign patch levels that every\n"
         "# installation trusting its public half applies. Keep it off the patch server.\n"
         "ed25519-secret " +
         updater::Hex(key) + "\n";
}

std::optional<updater::SecretKey> ParseSecretKeyFile(std::string_view text) {
  auto bytes = updater::ParseKeyFile(text, "ed25519-secret", 64);
  if (!bytes) return std::nullopt;
  updater::SecretKey key{};
  std::copy(bytes->begin(), bytes->end(), key.begin());
  // The key has been copied out, so the parsed buffer is wiped before it is freed.
  sodium_memzero(bytes->data(), bytes->size());
  // The second half must be the public key of the first (the seed).
  Ready();
  updater::PublicKey pub;
  updater::SecretKey again;
  crypto_sign_seed_keypair(pub.data(), again.data(), key.data());
  const bool whole = again == key;
  sodium_memzero(again.data(), again.size());
  if (!whole) return std::nullopt;
  return key;
}

std::vector<uint8_t> LevelManifestBody(const updater::TLevelManifest& m) {
  shell::ByteWriter w;
  w.Bytes(std::string_view("MVLEVEL1", 8));
  w.I32(m.level);
  w.Bytes(m.signer);
  w.U32(static_cast<uint32_t>(m.steps.size()));
  for (const auto& s : m.steps) {
    w.U8(static_cast<uint8_t>(s.kind));
    // The kind byte tells a reader which layout follows: a three-byte text takes 1 + 2 + 3 = 6
    // bytes.
    if (s.kind == updater::TLevelStep::Kind::kText) {
      w.U16(static_cast<uint16_t>(s.text.size()));
      w.Bytes(s.text);
    } else {
      w.U32(s.size);
      w.Bytes(s.hash);
    }
  }
  w.U16(static_cast<uint16_t>(m.programs.size()));
  for (const auto& p : m.programs) {
    w.U16(static_cast<uint16_t>(p.name.size()));
    w.Bytes(p.name);
    w.Bytes(p.hash);
  }
  return w.Take();
}

std::vector<uint8_t> SignLevelManifest(updater::TLevelManifest m, const updater::SecretKey& key) {
  Ready();
  // Replaces any signer the caller set, and must precede serialising so that the signature covers
  // it.
  m.signer = PublicHalf(key);
  std::vector<uint8_t> bytes = LevelManifestBody(m);
  updater::Signature sig;
  crypto_sign_detached(sig.data(), nullptr, bytes.data(), bytes.size(), key.data());
  bytes.insert(bytes.end(), sig.begin(), sig.end());
  return bytes;
}

}  // namespace formats
