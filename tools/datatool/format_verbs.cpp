// info and export: each data format says whether a file is its own, and how to show and
// convert it.
#include <filesystem>
#include <string>
#include <vector>

#include "verbs.h"

namespace datatool {

namespace {

// The order here is the order in which Find asks the formats, so a format listed earlier wins when
// two would accept the same file.
std::vector<FormatHandler> All() {
  std::vector<FormatHandler> all;
  for (auto* list : {PictureFormats, TableFormats, EffectFormats, SoundFormats, WorldFormats})
    for (const auto& h : list()) all.push_back(h);
  return all;
}

// Returns the first handler whose detect accepts the file, or null when none does. The pointer
// leads into a static list that is never changed, so it stays valid for the whole run.
const FormatHandler* Find(const std::string& path, const std::vector<uint8_t>& bytes) {
  static const auto all = All();
  for (const auto& h : all)
    if (h.detect(path, bytes)) return &h;
  return nullptr;
}

std::string Known() {
  std::string names;
  for (const auto& h : All()) names += std::string(names.empty() ? "" : ", ") + h.name;
  return names;
}

int Info(const Args& a) {
  if (a.size() != 1) return Fail("info needs FILE");
  std::vector<uint8_t> bytes;
  if (!ReadFile(a[0], bytes)) return Fail("cannot read " + a[0]);
  const FormatHandler* h = Find(a[0], bytes);
  if (!h) return Fail(a[0] + ": not a file this tool knows (" + Known() + ")");
  return h->info(a[0], bytes);
}

// The format is found before OUTDIR is made, so an unknown file leaves no empty folder behind. An
// export handler can count on the folder existing, and makes only the subfolders it needs itself.
int Export(const Args& a) {
  if (a.size() != 2) return Fail("export needs FILE OUTDIR");
  std::vector<uint8_t> bytes;
  if (!ReadFile(a[0], bytes)) return Fail("cannot read " + a[0]);
  const FormatHandler* h = Find(a[0], bytes);
  if (!h) return Fail(a[0] + ": not a file this tool knows (" + Known() + ")");
  std::error_code ec;
  std::filesystem::create_directories(a[1], ec);
  if (ec) return Fail("cannot make " + a[1] + ": " + ec.message());
  return h->export_to(a[0], bytes, a[1]);
}

}  // namespace

const std::vector<Verb>& FormatVerbs() {
  static const std::vector<Verb> verbs = {
      {"info", "FILE", "prints what the file holds: its format, counts and sizes", &Info},
      {"export", "FILE OUTDIR",
       "converts the file's contents into OUTDIR (pictures as NNNN.png with pixel 0 transparent, "
       "tiles as tile_ID_vV.png, objects as object_ID_fF.png, tables as table.csv)",
       &Export},
  };
  return verbs;
}

}  // namespace datatool
