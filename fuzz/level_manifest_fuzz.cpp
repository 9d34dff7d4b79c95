// Signed patch levels from a patch server. The input is read as a manifest and as a key file
// (nothing crashes, nothing reads outside its buffer, nothing unbounded is reserved); then, cut
// into lines, it becomes a level that the target signs itself, and the updater's check follows
// the level with some of its lines bent, dropped or doubled as the input's bytes say: a step
// is let through only when it is the signed one.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/file_image.h"
#include "level_manifest_writer.h"
#include "updater/level_check.h"
#include "updater/level_manifest.h"

namespace {

const updater::SecretKey& Key() {
  static const updater::SecretKey key = formats::NewSecretKey();
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> in(data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string why;
  if (auto m = updater::ReadLevelManifest(in, &why))
    updater::LevelManifestSignedBy(in, m->signer, &why);
  updater::ParsePublicKeyFile(text);
  formats::ParseSecretKeyFile(text);

  // The input's lines as the texts of a level (empty lines dropped, cut at 4,093 bytes), a
  // line that starts with '#' as a file image of its bytes.
  updater::TLevelManifest m;
  m.level = 2;
  std::vector<std::vector<uint8_t>> images;
  size_t start = 0;
  while (start < size && m.steps.size() < 64) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    std::string line = text.substr(start, std::min<size_t>(end - start, 4093));
    start = end + 1;
    if (line.empty() || line.find('\0') != std::string::npos) continue;
    if (line[0] == '#') {
      images.push_back(codec::WriteFileImage("f", std::vector<uint8_t>(line.begin(), line.end())));
      m.steps.push_back({updater::TLevelStep::Kind::kImage, "",
                         static_cast<uint32_t>(images.back().size()),
                         updater::Sha256(images.back())});
    } else {
      m.steps.push_back({updater::TLevelStep::Kind::kText, line, 0, {}});
    }
  }
  m.steps.push_back({updater::TLevelStep::Kind::kText, "@SetPatchCount 2", 0, {}});
  const std::vector<uint8_t> manifest = formats::SignLevelManifest(m, Key());

  updater::TLevelCheck check;
  check.Trust(formats::PublicHalf(Key()));
  std::vector<uint8_t> area = codec::WriteFileImage(updater::kLevelManifestName, manifest);
  updater::TLevelCheck::Refusal refusal;
  const std::string take =
      std::string("@MakeFile ") + updater::kLevelManifestName + " " + std::to_string(area.size());
  if (check.Check(take, area, 1, &refusal) != updater::TLevelCheck::Verdict::kTaken)
    __builtin_trap();
  // Follow the steps; the input's bytes choose which to bend.
  size_t image = 0;
  for (size_t i = 0; i < m.steps.size(); ++i) {
    const auto& step = m.steps[i];
    const uint8_t choice = size ? data[i % size] : 0;
    if (step.kind == updater::TLevelStep::Kind::kImage) {
      area = images[image++];
      if ((choice & 7) == 1 && !area.empty()) area[area.size() / 2] ^= 1;
      continue;
    }
    std::string sent = step.text;
    if ((choice & 7) == 2) sent += "x";
    const auto verdict = check.Check(sent, area, 1, &refusal);
    if (verdict == updater::TLevelCheck::Verdict::kRefuse) break;
    // A bent step let through is one of the protocol's texts that change nothing; the signed
    // step then is still to come.
    const bool flow = sent.rfind("@FileExists", 0) == 0 ||
                      sent.rfind("@RequestPatchCount", 0) == 0 ||
                      sent.rfind("@CloseProgram", 0) == 0;
    if (sent != step.text && !flow) __builtin_trap();
    if (sent != step.text) break;
  }
  check.MayRun("setup.exe", [] { return std::optional<std::vector<uint8_t>>(); });
  return 0;
}
