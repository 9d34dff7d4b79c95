// info and export for effect data files (".eft").
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/effect_data.h"
#include "platform/png_file.h"
#include "verbs.h"

namespace datatool {

namespace {

// The signature is EFD, a digit from 0 to 2 and a zero byte. Five bytes are compared but six are
// required, so a file holding the signature alone is not taken.
bool IsEffect(const std::string&, const std::vector<uint8_t>& b) {
  return b.size() >= 6 && b[0] == 'E' && b[1] == 'F' && b[2] == 'D' && b[3] >= '0' && b[3] <= '2' &&
         b[4] == 0;
}

int EffectInfo(const std::string& path, const std::vector<uint8_t>& bytes) {
  data::TEffectDataClass e;
  e.Load(bytes);
  std::printf("effect data %s\n%zu frames; pictures: %zu main, %zu back, %zu third, %zu fourth\n",
              e.Format.c_str(), e.Frames.size(), e.MainImages.size(), e.BackImages.size(),
              e.ThirdImages.size(), e.FourthImages.size());
  // Damage does not make the verb fail: the counts above describe what was loaded, and the exit
  // code stays 0.
  if (!e.Error.empty()) std::printf("damaged: %s\n", e.Error.c_str());
  (void)path;
  return 0;
}

// An empty Format means the header was not understood, and that alone is refused. A damaged file
// is still exported as far as it loaded, with the damage told on stderr at the end.
int EffectExport(const std::string& path, const std::vector<uint8_t>& bytes,
                 const std::string& outdir) {
  data::TEffectDataClass e;
  e.Load(bytes);
  if (e.Format.empty()) return Fail(path + ": not an effect file");
  const std::filesystem::path out(outdir);
  const std::pair<const char*, const std::vector<graphics::TXDib>*> lists[] = {
      {"main", &e.MainImages},
      {"back", &e.BackImages},
      {"third", &e.ThirdImages},
      {"fourth", &e.FourthImages}};
  for (const auto& [name, list] : lists) {
    // Each list has its own folder, made even when the list is empty, and its own numbering from
    // 0000.png.
    std::filesystem::create_directories(out / name);
    for (size_t i = 0; i < list->size(); ++i) {
      const auto& d = (*list)[i];
      char file[32];
      std::snprintf(file, sizeof file, "%04zu.png", i);
      if (!platform::WritePng555((out / name / file).string(), d.Bits(), d.Width(), d.Height(),
                                 d.Width(), true))
        return Fail("cannot write into " + outdir);
    }
  }
  std::ofstream csv(out / "frames.csv", std::ios::trunc);
  csv << "frame,ticks,main,main_x,main_y,main_kind,back,back_x,back_y,back_kind,third,third_x,"
         "third_y,third_kind,fourth,fourth_x,fourth_y\n";
  for (size_t i = 0; i < e.Frames.size(); ++i) {
    const auto& f = e.Frames[i];
    // The unary plus promotes a byte-sized value to int. Without it the stream would print such a
    // value as a character, so 65 would come out as A.
    csv << i << ',' << +f.Ticks() << ',' << f.MainImage() << ',' << f.MainX() << ',' << f.MainY()
        << ',' << +f.MainKind() << ',' << f.BackImage() << ',' << f.BackX() << ',' << f.BackY()
        << ',' << +f.BackKind() << ',' << f.ThirdImage() << ',' << f.ThirdX() << ',' << f.ThirdY()
        << ',' << +f.ThirdKind() << ',' << f.FourthImage() << ',' << f.FourthX() << ','
        << f.FourthY() << '\n';
  }
  // The rows may still sit in the stream's buffer; only after the flush is it known whether they
  // could be written.
  if (!csv.flush()) return Fail("cannot write into " + outdir);
  std::printf("%zu frames\n", e.Frames.size());
  if (!e.Error.empty())
    std::fprintf(stderr, "datatool: %s is damaged: %s\n", path.c_str(), e.Error.c_str());
  return 0;
}

}  // namespace

std::vector<FormatHandler> EffectFormats() {
  return {{"effect data (EFD0, EFD1, EFD2)", &IsEffect, &EffectInfo, &EffectExport}};
}

}  // namespace datatool
