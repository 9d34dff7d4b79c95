// lzrw, image, patch, level, qzf and cib verbs: the block codec, compressed file images, delta
// patches, signed levels, archives and capture records.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "codec/file_image.h"
#include "codec/lzrw1kh.h"
#include "data/archive.h"
#include "patch_writer.h"
#include "platform/safe_dir.h"
#include "platform/text.h"
#include "updater/level_manifest.h"
#include "updater/qcd.h"
#include "verbs.h"

namespace datatool {

namespace {

// The whole file becomes a single block: nothing is split here, so a file of 32,769 bytes is
// refused rather than written as two blocks.
int LzrwCompress(const Args& a) {
  if (a.size() != 2) return Fail("lzrw compress needs IN OUT");
  std::vector<uint8_t> in;
  if (!ReadFile(a[0], in)) return Fail("cannot read " + a[0]);
  if (in.size() > static_cast<size_t>(codec::kMaxBlock))
    return Fail(a[0] + " has " + std::to_string(in.size()) + " bytes; a block holds at most 32768");
  if (!WriteFile(a[1], codec::CompressBlock(in))) return Fail("cannot write " + a[1]);
  return 0;
}

int LzrwDecompress(const Args& a) {
  if (a.size() != 2) return Fail("lzrw decompress needs IN OUT");
  std::vector<uint8_t> in;
  if (!ReadFile(a[0], in)) return Fail("cannot read " + a[0]);
  // One byte more than LzrwCompress accepts as input: a compressed block may be up to 32,769 bytes
  // long, though it never expands to more than 32,768.
  if (in.size() > static_cast<size_t>(codec::kMaxBlock) + 1)
    return Fail(a[0] + " is larger than any compressed block");
  // The expanded size is known only once the block has been decoded, so the buffer starts at the
  // largest possible size and is cut to n afterwards.
  std::vector<uint8_t> out(codec::kMaxBlock);
  bool refused = false;
  const int n =
      codec::DecompressionChecked(in.data(), out.data(), static_cast<int>(in.size()), &refused);
  // Refusal has its own flag, so a length of 0 need not double as an error. It is tested before n
  // is used.
  if (refused) return Fail(a[0] + " is not a valid compressed block");
  out.resize(static_cast<size_t>(n));
  if (!WriteFile(a[1], out)) return Fail("cannot write " + a[1]);
  return 0;
}

int ImagePack(const Args& a) {
  if (a.size() != 2) return Fail("image pack needs IN OUT");
  std::vector<uint8_t> in;
  if (!ReadFile(a[0], in)) return Fail("cannot read " + a[0]);
  // Only the last part of the path goes into the image: "art/logo.bmp" is stored as "logo.bmp", so
  // ImageUnpack does not recreate the source's directories.
  const std::string name = std::filesystem::path(a[0]).filename().string();
  if (!WriteFile(a[1], codec::WriteFileImage(name, in))) return Fail("cannot write " + a[1]);
  return 0;
}

int ImageUnpack(const Args& a) {
  if (a.size() != 2) return Fail("image unpack needs IN OUTDIR");
  std::vector<uint8_t> in;
  if (!ReadFile(a[0], in)) return Fail("cannot read " + a[0]);
  codec::TQtcClass q;
  q.SetImage(in);
  std::vector<uint8_t> contents;
  std::string error;
  // Expand has to succeed before anything touches the disk, so a damaged image leaves no output
  // directory behind.
  if (!q.Expand(&contents, &error)) return Fail(a[0] + ": " + error);
  std::error_code ec;
  std::filesystem::create_directories(a[1], ec);
  // The stored name goes through the same confinement as the updater's.
  platform::SafeDir dir(a[1]);
  // An image can carry an empty name, which could not name a file in OUTDIR; its contents are then
  // written as unnamed.bin.
  const std::string name = q.StoredName().empty() ? "unnamed.bin" : q.StoredName();
  if (!dir.WriteAtomically(name, contents)) return Fail(a[0] + ": " + dir.LastError());
  std::printf("%s (%zu bytes)\n", name.c_str(), contents.size());
  return 0;
}

int PatchDiff(const Args& a) {
  if (a.size() != 3) return Fail("patch diff needs OLD NEW OUT");
  std::vector<uint8_t> old_v, new_v;
  if (!ReadFile(a[0], old_v)) return Fail("cannot read " + a[0]);
  if (!ReadFile(a[1], new_v)) return Fail("cannot read " + a[1]);
  const auto patch = formats::DiffQcd(old_v, new_v);
  if (!WriteFile(a[2], patch)) return Fail("cannot write " + a[2]);
  std::printf("%zu bytes of patch for %zu bytes\n", patch.size(), new_v.size());
  return 0;
}

// There is no OUT argument: TARGET itself is changed. It should hold the OLD contents that
// PatchDiff was given, since the patch describes only the way from those to NEW.
int PatchApply(const Args& a) {
  if (a.size() != 2) return Fail("patch apply needs PATCH TARGET");
  std::vector<uint8_t> patch;
  if (!ReadFile(a[0], patch)) return Fail("cannot read " + a[0]);
  updater::TQcdClass q;
  std::string error;
  if (!q.LoadBytes(patch, &error)) return Fail(a[0] + ": " + error);
  // Made absolute first because a bare name has an empty parent path. Run in /work, "data.bin"
  // becomes /work/data.bin, which splits into the directory /work for SafeDir and the name
  // data.bin for Apply.
  const std::filesystem::path target = std::filesystem::absolute(a[1]);
  platform::SafeDir dir(target.parent_path().string());
  // temp.dat is written beside the target, as the updater does.
  if (!q.Apply(dir, target.filename().string(), &error)) return Fail(error);
  return 0;
}

// A signed level's manifest (level.sig, or ~level.sig as received): its level, signer, steps
// and programs, and whether the signature holds, for its own signer or the key of a patch.pub.
int LevelShow(const Args& a) {
  if (a.size() != 1 && a.size() != 2) return Fail("level show needs LEVEL.SIG [PATCH.PUB]");
  std::vector<uint8_t> bytes;
  if (!ReadFile(a[0], bytes)) return Fail("cannot read " + a[0]);
  std::string why;
  // Reading the manifest and checking its signature are separate steps. The level, steps and
  // programs are printed before the check, so the listing also appears for a manifest whose
  // signature does not hold.
  const auto m = updater::ReadLevelManifest(bytes, &why);
  if (!m) return Fail(a[0] + ": " + why);
  std::printf("level %d, signed by %s\n", m->level, updater::Hex(m->signer).c_str());
  for (size_t i = 0; i < m->steps.size(); ++i) {
    const auto& step = m->steps[i];
    if (step.kind == updater::TLevelStep::Kind::kText)
      std::printf("%4zu  %s\n", i + 1, platform::Cp949ToUtf8(step.text).c_str());
    else
      std::printf("%4zu  (file image of %u bytes, sha256 %s)\n", i + 1, step.size,
                  updater::Hex(step.hash).c_str());
  }
  for (const auto& p : m->programs)
    std::printf("may run %s (sha256 %s)\n", platform::Cp949ToUtf8(p.name).c_str(),
                updater::Hex(p.hash).c_str());
  // Without a PATCH.PUB the key comes from the manifest itself. A signature that holds then shows
  // only that the bytes match the signer they name, not that this signer is the expected one.
  updater::PublicKey key = m->signer;
  if (a.size() == 2) {
    std::vector<uint8_t> pub;
    if (!ReadFile(a[1], pub)) return Fail("cannot read " + a[1]);
    const auto trusted = updater::ParsePublicKeyFile(
        std::string_view(reinterpret_cast<const char*>(pub.data()), pub.size()));
    if (!trusted) return Fail(a[1] + ": no \"ed25519\" key line");
    key = *trusted;
  }
  // The check runs over the raw bytes of the file, not over the parsed manifest, so bytes must
  // stay unchanged from ReadFile to here.
  if (!updater::LevelManifestSignedBy(bytes, key, &why)) {
    std::printf("signature: does not hold: %s\n", why.c_str());
    // Returns 1 directly instead of through Fail: a signature that does not hold is an answer to
    // the question asked, so it goes to standard output with the listing, while scripts can still
    // test the exit status.
    return 1;
  }
  std::printf("signature: holds for %s\n", a.size() == 2 ? a[1].c_str() : "its signer");
  return 0;
}

int QzfPack(const Args& a) {
  if (a.size() != 2) return Fail("qzf pack needs IN OUT");
  std::vector<uint8_t> in;
  if (!ReadFile(a[0], in)) return Fail("cannot read " + a[0]);
  // 2,147,483,647 bytes, the largest length a signed 32-bit integer can hold.
  if (in.size() > 0x7FFFFFFF) return Fail(a[0] + " is too large for an archive");
  data::TQuellonZip z;
  z.Compress(in);
  if (!WriteFile(a[1], z.Bytes())) return Fail("cannot write " + a[1]);
  return 0;
}

int QzfUnpack(const Args& a) {
  if (a.size() != 2) return Fail("qzf unpack needs IN OUT");
  std::vector<uint8_t> in, out;
  if (!ReadFile(a[0], in)) return Fail("cannot read " + a[0]);
  std::string error;
  // OUT is written only after the whole archive has expanded, so a damaged one leaves an existing
  // OUT as it was.
  if (!data::TQuellonZip::Expand(in, &out, &error)) return Fail(a[0] + ": " + error);
  if (!WriteFile(a[1], out)) return Fail("cannot write " + a[1]);
  return 0;
}

int CibUnpack(const Args& a) {
  if (a.size() != 2) return Fail("cib unpack needs IN OUTDIR");
  std::vector<uint8_t> in, bitmap;
  std::string text, error;
  if (!ReadFile(a[0], in)) return Fail("cannot read " + a[0]);
  if (!data::TCIBFile::Read(in, &bitmap, &text, &error)) return Fail(a[0] + ": " + error);
  // The error_code form keeps create_directories from throwing. ec is not examined: if the
  // directory could not be made, the writes below fail and report it.
  std::error_code ec;
  std::filesystem::create_directories(a[1], ec);
  const std::filesystem::path out(a[1]);
  // The picture goes first, and the text is not tried if that fails; if only the text fails,
  // picture.bmp stays behind. Both names are fixed, so each record needs its own OUTDIR. The text
  // is written byte for byte, with no conversion.
  if (!WriteFile((out / "picture.bmp").string(), bitmap) ||
      !WriteFile((out / "text.txt").string(), std::vector<uint8_t>(text.begin(), text.end())))
    return Fail("cannot write into " + a[1]);
  std::printf("picture.bmp (%zu bytes), text.txt (%zu bytes)\n", bitmap.size(), text.size());
  return 0;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The functions above are local to this file and are reached only through the pointers
// here; a new verb needs an entry to be found.
const std::vector<Verb>& ArchiveVerbs() {
  static const std::vector<Verb> verbs = {
      {"lzrw compress", "IN OUT", "compresses one block of at most 32,768 bytes", &LzrwCompress},
      {"lzrw decompress", "IN OUT", "expands one compressed block", &LzrwDecompress},
      {"image pack", "IN OUT", "writes a compressed file image of IN", &ImagePack},
      {"image unpack", "IN OUTDIR",
       "expands a compressed file image into OUTDIR under its stored name", &ImageUnpack},
      {"patch diff", "OLD NEW OUT", "writes a delta patch turning OLD into NEW", &PatchDiff},
      {"patch apply", "PATCH TARGET",
       "applies a delta patch to TARGET (its previous version is kept as temp.dat beside it)",
       &PatchApply},
      {"level show", "LEVEL.SIG [PATCH.PUB]",
       "prints a signed level's manifest and whether its signature holds (for its signer, or "
       "for the key in PATCH.PUB); exit status 1 when it does not",
       &LevelShow},
      {"qzf pack", "IN OUT", "writes a QZF archive of IN", &QzfPack},
      {"qzf unpack", "IN OUT", "expands a QZF archive", &QzfUnpack},
      {"cib unpack", "IN OUTDIR", "writes a capture record's picture.bmp and text.txt", &CibUnpack},
  };
  return verbs;
}

}  // namespace datatool
