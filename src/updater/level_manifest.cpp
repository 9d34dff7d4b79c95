/*
 * Turns the bytes of a signed patch level into its steps and programs, verifies the signature over
 * them, and supplies the hash, hex and key file helpers that go with this. ReadLevelManifest
 * judges the layout alone; LevelManifestSignedBy reads the same bytes through it again, compares
 * the signer and lets libsodium verify the rest. A caller that acts on a manifest needs both
 * calls, on the same bytes. Failures come back as a short reason in `why`, which may be null.
 */
#include "updater/level_manifest.h"

#include <sodium.h>

#include <cstring>

#include "shell/bytes.h"

namespace updater {

namespace {

constexpr char kMagic[8] = {'M', 'V', 'L', 'E', 'V', 'E', 'L', '1'};
// SendText counts 3 bytes beside the text in a frame's length, so 4,093 bytes of text make the
// 4,096 that TakeMessage accepts at most.
constexpr size_t kMaxText = 4093;
constexpr uint32_t kMaxImage = 10240000;
constexpr size_t kMaxSteps = 65535;
constexpr size_t kMaxPrograms = 255;
constexpr size_t kMaxName = 259;

bool Sodium() {
  // sodium_init gives 0 the first time, 1 when the library is already set up and -1 on failure,
  // hence the test for 0 or more. The static runs it once.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

int HexDigit(char c) {
  // '7' gives 7, 'b' and 'B' both give 11; -1 marks a character that is no hex digit.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The array's own size sets how many bytes are read. A cut is not reported here; the caller asks
// Short() afterwards.
template <size_t N>
void ReadArray(shell::ByteReader& r, std::array<uint8_t, N>& out) {
  r.Bytes(out);
}

}  // namespace

std::optional<TLevelManifest> ReadLevelManifest(std::span<const uint8_t> bytes, std::string* why) {
  auto fail = [why](const std::string& reason) -> std::optional<TLevelManifest> {
    if (why) *why = reason;
    return std::nullopt;
  };
  shell::ByteReader r(bytes);
  char magic[8];
  r.Bytes({reinterpret_cast<uint8_t*>(magic), sizeof magic});
  if (r.Short() || std::memcmp(magic, kMagic, sizeof magic) != 0)
    return fail("not a signed patch level");
  TLevelManifest m;
  m.level = r.I32();
  if (m.level < 1) return fail("level " + std::to_string(m.level) + " is not a level number");
  ReadArray(r, m.signer);
  const uint32_t steps = r.U32();
  if (r.Short()) return fail("cut short");
  if (steps == 0 || steps > kMaxSteps) return fail(std::to_string(steps) + " steps");
  // Each step takes at least 3 bytes: a count beyond what remains is a lie, and nothing is
  // reserved for it.
  if (steps > r.Remaining() / 3) return fail("cut short");
  m.steps.reserve(steps);
  for (uint32_t i = 0; i < steps; ++i) {
    TLevelStep step;
    const uint8_t kind = r.U8();
    if (kind == static_cast<uint8_t>(TLevelStep::Kind::kText)) {
      const uint16_t n = r.U16();
      if (n == 0 || n > kMaxText)
        return fail("step " + std::to_string(i + 1) + ": a text of " + std::to_string(n) +
                    " bytes");
      // Asked before the read, so a length that runs past the end is reported as a cut and not as
      // a zero byte.
      if (n > r.Remaining()) return fail("cut short");
      step.text = r.FixedText(n);
      // Without this test the step would keep a text shorter than the signed one, and TLevelCheck
      // would compare the server's text with that.
      if (step.text.size() != n) return fail("step " + std::to_string(i + 1) + ": a zero byte");
    } else if (kind == static_cast<uint8_t>(TLevelStep::Kind::kImage)) {
      step.kind = TLevelStep::Kind::kImage;
      step.size = r.U32();
      ReadArray(r, step.hash);
      if (step.size == 0 || step.size > kMaxImage)
        return fail("step " + std::to_string(i + 1) + ": an image of " + std::to_string(step.size) +
                    " bytes");
    } else {
      // A kind byte missing at the end of the data may land here as well, so Short() picks the
      // reason that fits.
      return fail(r.Short() ? "cut short"
                            : "step " + std::to_string(i + 1) + " of kind " + std::to_string(kind));
    }
    if (r.Short()) return fail("cut short");
    m.steps.push_back(std::move(step));
  }
  const uint16_t programs = r.U16();
  if (r.Short()) return fail("cut short");
  if (programs > kMaxPrograms) return fail(std::to_string(programs) + " programs");
  for (uint16_t i = 0; i < programs; ++i) {
    TLevelProgram p;
    const uint16_t n = r.U16();
    if (n == 0 || n > kMaxName) return fail("a program name of " + std::to_string(n) + " bytes");
    if (n > r.Remaining()) return fail("cut short");
    p.name = r.FixedText(n);
    if (p.name.size() != n) return fail("a program name with a zero byte");
    ReadArray(r, p.hash);
    if (r.Short()) return fail("cut short");
    m.programs.push_back(std::move(p));
  }
  ReadArray(r, m.signature);
  if (r.Short()) return fail("cut short");
  // LevelManifestSignedBy relies on this: the signature is the last 64 bytes, with nothing behind
  // it.
  if (r.Remaining() != 0) return fail(std::to_string(r.Remaining()) + " bytes after the signature");
  // There is a last step, because a count of 0 was refused above.
  const TLevelStep& last = m.steps.back();
  // For level 42 the text must be "@SetPatchCount 42" to the letter, so the number that gets
  // installed is the level that was signed.
  if (last.kind != TLevelStep::Kind::kText ||
      last.text != "@SetPatchCount " + std::to_string(m.level))
    return fail("its last step is not \"@SetPatchCount " + std::to_string(m.level) + "\"");
  return m;
}

bool LevelManifestSignedBy(std::span<const uint8_t> bytes, const PublicKey& key, std::string* why) {
  auto fail = [why](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  const auto m = ReadLevelManifest(bytes, why);
  if (!m) return false;
  // The keys are compared before the signature, which gives a clearer reason; 8 bytes of each
  // appear as 16 hex digits.
  if (m->signer != key)
    return fail("it is signed by another key (" + Hex(std::span(m->signer).first(8)) +
                "..., not the trusted " + Hex(std::span(key).first(8)) + "...)");
  if (!Sodium()) return fail("the signature cannot be checked (no cryptography library)");
  // Cannot wrap below zero, since the read above found a whole signature. Of 500 bytes the first
  // 436 are verified, which takes in the level, the signer, the steps and the programs.
  const size_t body = bytes.size() - crypto_sign_BYTES;
  if (crypto_sign_verify_detached(m->signature.data(), bytes.data(), body, key.data()) != 0)
    return fail("its signature does not match its contents");
  return true;
}

Sha256Hash Sha256(std::span<const uint8_t> bytes) {
  Sha256Hash h{};
  Sodium();
  crypto_hash_sha256(h.data(), bytes.data(), bytes.size());
  return h;
}

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // The high half comes first: 0x3F gives "3f".
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

std::optional<std::vector<uint8_t>> ParseKeyFile(std::string_view text, std::string_view kind,
                                                 size_t size) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A file with Windows line ends leaves "\r" here, which would upset the exact length below.
    // Blanks at the start of a line are not removed.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    // The first line that is neither blank nor a comment decides; later ones are not looked at.
    // For "ed25519" and 32 bytes it must have 7 + 1 + 64 = 72 characters, and testing that first
    // keeps the later indexes inside the line.
    if (line.size() != kind.size() + 1 + size * 2 || line.substr(0, kind.size()) != kind ||
        line[kind.size()] != ' ')
      return std::nullopt;
    std::vector<uint8_t> key(size);
    for (size_t i = 0; i < size; ++i) {
      // With a kind of 7 characters, byte 0 comes from characters 8 and 9 and byte 31 from 70 and
      // 71.
      const int hi = HexDigit(line[kind.size() + 1 + 2 * i]);
      const int lo = HexDigit(line[kind.size() + 2 + 2 * i]);
      if (hi < 0 || lo < 0) return std::nullopt;
      key[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return key;
  }
  return std::nullopt;
}

std::optional<PublicKey> ParsePublicKeyFile(std::string_view text) {
  const auto bytes = ParseKeyFile(text, "ed25519", 32);
  if (!bytes) return std::nullopt;
  PublicKey key{};
  // ParseKeyFile returns exactly the 32 bytes asked for, so the copy fills the key and does not
  // overrun it.
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return key;
}

}  // namespace updater
