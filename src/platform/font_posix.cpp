/*
 * Asks fontconfig for the font file that best fits a family name or a language.
 */
#include <fontconfig/fontconfig.h>

#include "platform/font_sys.h"

namespace platform::sys {

namespace {

std::string Match(const std::string& pattern_text) {
  if (!FcInit()) return {};
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text.c_str()));
  if (!pat) return {};
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  // This gives the nearest font, so a file found need not be of the family asked for.
  FcPattern* font = FcFontMatch(nullptr, pat, &result);
  std::string file;
  if (font) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    // The path belongs to the pattern, hence the copy before this.
    FcPatternDestroy(font);
  }
  FcPatternDestroy(pat);
  return file;
}

}  // namespace

std::string FontFile(const std::string& family) { return Match(family); }

std::string KoreanFontFile() {
  std::string f = Match("NanumGothic");
  // Another family's file means NanumGothic is absent; it is kept only if the language search
  // finds nothing.
  if (f.empty() || f.find("Nanum") == std::string::npos) {
    std::string k = Match(":lang=ko");
    if (!k.empty()) f = k;
  }
  return f;
}

}  // namespace platform::sys
