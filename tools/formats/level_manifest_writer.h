// The operator's side of signed patch levels (src/updater/level_manifest.h has the layout):
// key pairs, their files, and manifests signed with the secret key.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "updater/level_manifest.h"

namespace formats {

// A new key pair from the system's random numbers; the public key is its second half.
updater::SecretKey NewSecretKey();
updater::PublicKey PublicHalf(const updater::SecretKey& key);

std::string PublicKeyFileText(const updater::PublicKey& key);
std::string SecretKeyFileText(const updater::SecretKey& key);
std::optional<updater::SecretKey> ParseSecretKeyFile(std::string_view text);

// The manifest's bytes without the signature, and the manifest signed by `key` (its signer
// field set to the key's public half).
std::vector<uint8_t> LevelManifestBody(const updater::TLevelManifest& m);
std::vector<uint8_t> SignLevelManifest(updater::TLevelManifest m, const updater::SecretKey& key);

}  // namespace formats
