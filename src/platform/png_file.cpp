/*
 * Converts pictures to and from PNG through libpng. Both writers check their input and pass
 * tightly packed 8-bit rows to WriteRows, which has WriteRowsTo encode them and then puts the
 * result in place. Reading uses libpng's simplified interface and yields RGBA whatever the file's
 * own format.
 */
#include "platform/png_file.h"

#include <png.h>

#include <cstdio>

#include "platform/files.h"

namespace platform {

namespace {

bool WriteRowsTo(const std::string& path, int w, int h, bool alpha,
                 const std::vector<uint8_t>& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  // libpng reports an error by jumping back here, so a failure in any later png_ call ends in this
  // cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(w) * (alpha ? 4 : 3);
  for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(data.data() + y * stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only at the close, so a full disk can first show up here and
  // must count as failure.
  return std::fclose(f) == 0;
}

// The picture is written under a temporary name beside the file and renamed into place, so
// that whoever watches for the file never reads half of it, and an old file stays whole when
// the writing fails.
bool WriteRows(const std::string& path, int w, int h, bool alpha,
               const std::vector<uint8_t>& data) {
  if (w <= 0 || h <= 0) return false;
  const std::string part = path + ".part";
  if (WriteRowsTo(part, w, h, alpha, data) && ReplaceHostFile(part, path)) return true;
  std::remove(part.c_str());
  return false;
}

}  // namespace

bool WritePng555(const std::string& path, const uint16_t* pixels, int w, int h, int pitch,
                 bool transparent_zero) {
  // pitch counts pixels, not bytes, and may exceed w when rows carry padding.
  if (!pixels || w <= 0 || h <= 0 || pitch < w) return false;
  const int ch = transparent_zero ? 4 : 3;
  std::vector<uint8_t> data(static_cast<size_t>(w) * h * ch);
  size_t o = 0;
  for (int y = 0; y < h; ++y) {
    const uint16_t* row = pixels + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < w; ++x) {
      const uint16_t p = row[x];
      data[o++] = Widen5((p >> 10) & 31);
      data[o++] = Widen5((p >> 5) & 31);
      data[o++] = Widen5(p & 31);
      // The test is on the whole pixel, while the channels ignore bit 15: 0 becomes transparent
      // black, but 0x8000 would be opaque black.
      if (transparent_zero) data[o++] = p == 0 ? 0 : 255;
    }
  }
  return WriteRows(path, w, h, transparent_zero, data);
}

bool WritePngRgba(const std::string& path, const RgbaImage& img) {
  // The row writer trusts the dimensions, so a buffer of another size would be read out of bounds
  // or cut short. An empty 0 x 0 picture passes here and is refused by WriteRows.
  if (img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4) return false;
  return WriteRows(path, img.width, img.height, true, img.rgba);
}

std::optional<RgbaImage> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // The format has to be set between the two read calls: it selects the conversion, and
  // PNG_IMAGE_SIZE depends on it.
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

}  // namespace platform
