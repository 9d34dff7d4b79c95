// export and info for picture files: image libraries and 8-bit bitmaps.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "graphics/image_lib.h"
#include "platform/png_file.h"
#include "verbs.h"

namespace datatool {

namespace {

enum class Kind { kUnknown, kLibrary, kBitmap };

// Tells the kind from the first bytes alone, never from the file's extension. The name is set only
// when a kind is recognized; otherwise it is left as the caller passed it.
Kind Detect(const std::vector<uint8_t>& d, std::string* name) {
  // Gives 0 past the end, which equals no letter, so a file of one or two bytes fails the
  // comparison without being read out of range. Letters match in either case: qln0 is a library
  // too.
  auto upper = [&](size_t i) { return i < d.size() ? std::toupper(d[i]) : 0; };
  if (upper(0) == 'Q' && upper(1) == 'L' && upper(2) == 'N' && (d.size() > 3) &&
      (d[3] == '0' || d[3] == '1')) {
    *name = d[3] == '0' ? "image library QLN0 (8-bit, palette)" : "image library QLN1 (16-bit)";
    return Kind::kLibrary;
  }
  if (d.size() >= 2 && d[0] == 'B' && d[1] == 'M') {
    *name = "bitmap";
    return Kind::kBitmap;
  }
  return Kind::kUnknown;
}

// Pads to four digits but does not cut: 7 gives 0007.png and 12345 gives 12345.png. The longest
// int with its ending still fits the 16 bytes.
std::string Numbered(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d.png", i);
  return buf;
}

bool IsLibrary(const std::string&, const std::vector<uint8_t>& d) {
  std::string kind;
  return Detect(d, &kind) == Kind::kLibrary;
}
bool IsBitmap(const std::string&, const std::vector<uint8_t>& d) {
  std::string kind;
  return Detect(d, &kind) == Kind::kBitmap;
}

int LibraryInfo(const std::string&, const std::vector<uint8_t>& data) {
  std::string kind;
  Detect(data, &kind);
  graphics::TA2ImageLib lib;
  const auto result = lib.LoadFromBytes(data);
  // A library that loaded partly is still listed, with the pictures that could be read, and the
  // exit code is 0. BitmapInfo, with a single picture to show, fails instead.
  std::printf("%s\n%d pictures%s\n", kind.c_str(), lib.Count(),
              result == graphics::TA2ImageLib::Load::kPartial ? " (damaged: loaded partly)" : "");
  for (int i = 0; i < lib.Count(); ++i) {
    const auto* img = lib.Images(i);
    std::printf("%4d  %d x %d  pivot %d, %d\n", i, img->Width(), img->Height(), img->PivotX,
                img->PivotY);
  }
  return 0;
}

int BitmapInfo(const std::string& path, const std::vector<uint8_t>& data) {
  graphics::TA2Image img;
  std::string error;
  if (!img.LoadFromBitmapBytes(data, &error)) return Fail(path + ": " + error);
  std::printf("8-bit bitmap\n1 picture\n   0  %d x %d\n", img.Width(), img.Height());
  return 0;
}

int LibraryExport(const std::string& path, const std::vector<uint8_t>& data,
                  const std::string& outdir) {
  const std::filesystem::path out(outdir);
  graphics::TA2ImageLib lib;
  if (lib.LoadFromBytes(data) == graphics::TA2ImageLib::Load::kPartial)
    std::fprintf(stderr, "datatool: %s is damaged; exporting the %d pictures before the damage\n",
                 path.c_str(), lib.Count());
  for (int i = 0; i < lib.Count(); ++i) {
    const auto* img = lib.Images(i);
    // The number in a file name is the picture's index in the library, so a skipped picture leaves
    // a gap: with picture 3 empty, 0002.png is followed by 0004.png. The total printed at the end
    // counts skipped pictures as well.
    if (img->Width() == 0 || img->Height() == 0) continue;  // nothing to draw
    if (!platform::WritePng555((out / Numbered(i)).string(), img->Bits(), img->Width(),
                               img->Height(), img->Width(), true))
      return Fail("cannot write " + (out / Numbered(i)).string());
  }
  std::printf("%d pictures\n", lib.Count());
  return 0;
}

int BitmapExport(const std::string& path, const std::vector<uint8_t>& data,
                 const std::string& outdir) {
  const std::filesystem::path out(outdir);
  graphics::TA2Image img;
  std::string error;
  if (!img.LoadFromBitmapBytes(data, &error)) return Fail(path + ": " + error);
  // The last argument is false here and true for library pictures: a bitmap's pixel 0 is drawn
  // like its other pixels, not made transparent.
  if (!platform::WritePng555((out / Numbered(0)).string(), img.Bits(), img.Width(), img.Height(),
                             img.Width(), false))
    return Fail("cannot write " + (out / Numbered(0)).string());
  std::printf("1 picture\n");
  return 0;
}

}  // namespace

std::vector<FormatHandler> PictureFormats() {
  return {{"image library (QLN0, QLN1)", &IsLibrary, &LibraryInfo, &LibraryExport},
          {"8-bit bitmap (BM)", &IsBitmap, &BitmapInfo, &BitmapExport}};
}

}  // namespace datatool
