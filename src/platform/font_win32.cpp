// Fonts on Windows: first the "fonts" folder beside the program (the game ships the fonts it
// was drawn with there, so it looks the same on every machine), then the system's fonts folder
// through the registry's list of installed fonts. Korean family names have English aliases.
#include <windows.h>

#include <vector>

#include "platform/font_sys.h"
#include "platform/name_resolver.h"
#include "platform/process.h"
#include "platform/wide_text.h"

namespace platform::sys {

namespace {

bool IsFile(const std::string& path) {
  const DWORD a = GetFileAttributesW(WideFromUtf8(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string SystemFontsFolder() {
  wchar_t dir[MAX_PATH] = {};
  const UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return Utf8FromWide(std::wstring(dir, n)) + "\\Fonts";
}

// The file the registry lists for a family ("Arial (TrueType)" -> "arial.ttf"), as a path.
std::string RegisteredFont(const std::string& family) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
                    0, KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  const std::string want = LowerAscii(family);
  std::string found;
  for (DWORD i = 0; found.empty(); ++i) {
    wchar_t name[512];
    DWORD name_len = 512;
    wchar_t value[MAX_PATH];
    DWORD value_bytes = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    if (RegEnumValueW(key, i, name, &name_len, nullptr, &type, reinterpret_cast<BYTE*>(value),
                      &value_bytes) != ERROR_SUCCESS)
      break;
    if (type != REG_SZ) continue;
    value[value_bytes / sizeof(wchar_t)] = L'\0';
    // "Gulim & GulimChe & Dotum & DotumChe (TrueType)": each family before the style.
    std::string listed = LowerAscii(Utf8FromWide(std::wstring(name, name_len)));
    listed = listed.substr(0, listed.find(" ("));
    size_t start = 0;
    while (start <= listed.size()) {
      size_t end = listed.find(" & ", start);
      if (end == std::string::npos) end = listed.size();
      if (listed.substr(start, end - start) == want) {
        const std::string file = Utf8FromWide(value);
        found = file.find('\\') != std::string::npos ? file : SystemFontsFolder() + "\\" + file;
        break;
      }
      start = end + 3;
    }
  }
  RegCloseKey(key);
  return IsFile(found) ? found : std::string();
}

// Family names as the game writes them, and the files that carry them, plain and bold.
struct Alias {
  const char* family;
  std::vector<const char*> files;
  std::vector<const char*> bold_files;
};

const std::vector<Alias>& Aliases() {
  static const std::vector<const char*> kGothic = {"gulim.ttc", "NanumGothic.ttf"};
  static const std::vector<const char*> kGothicBold = {"NanumGothicBold.ttf", "gulim.ttc"};
  static const std::vector<const char*> kSerif = {"batang.ttc", "NanumMyeongjo.ttf"};
  static const std::vector<Alias> kAliases = {
      {"arial",
       {"arial.ttf", "LiberationSans-Regular.ttf"},
       {"arialbd.ttf", "LiberationSans-Bold.ttf"}},
      {"\xea\xb5\xb4\xeb\xa6\xbc", kGothic, kGothicBold},  // 굴림
      {"gulim", kGothic, kGothicBold},
      {"\xeb\x8f\x8b\xec\x9b\x80", kGothic, kGothicBold},  // 돋움
      {"dotum", kGothic, kGothicBold},
      {"\xeb\xb0\x94\xed\x83\x95", kSerif, kSerif},  // 바탕
      {"batang", kSerif, kSerif},
      {"\xea\xb6\x81\xec\x84\x9c", kSerif, kSerif},  // 궁서
      {"\xeb\xa7\x91\xec\x9d\x80 \xea\xb3\xa0\xeb\x94\x95",
       {"malgun.ttf", "NanumGothic.ttf"},
       {"malgunbd.ttf", "NanumGothicBold.ttf"}},  // 맑은 고딕
      {"malgun gothic", {"malgun.ttf", "NanumGothic.ttf"}, {"malgunbd.ttf", "NanumGothicBold.ttf"}},
  };
  return kAliases;
}

std::vector<std::string> Folders() {
  std::vector<std::string> folders;
  const std::string own = ProgramDirectory();
  if (!own.empty()) folders.push_back(own + "/fonts");
  const std::string system = SystemFontsFolder();
  if (!system.empty()) folders.push_back(system);
  return folders;
}

std::string FirstFile(const std::vector<const char*>& files) {
  for (const auto& folder : Folders())
    for (const char* f : files)
      if (IsFile(folder + "/" + f)) return folder + "/" + f;
  return {};
}

}  // namespace

// `pattern` is a family, or a family and its style the way the toolkit writes it ("Arial:bold").
std::string FontFile(const std::string& pattern) {
  const size_t colon = pattern.find(':');
  const std::string family = pattern.substr(0, colon);
  const bool bold =
      colon != std::string::npos && LowerAscii(pattern.substr(colon + 1)).find("bold") == 0;
  const std::string want = LowerAscii(family);
  for (const auto& a : Aliases()) {
    if (want != a.family) continue;
    const std::string file = FirstFile(bold ? a.bold_files : a.files);
    if (!file.empty()) return file;
  }
  // A font file of the family's own name beside the program, then the system's list.
  for (const char* ext : {".ttf", ".ttc", ".otf"}) {
    const std::string own = ProgramDirectory() + "/fonts/" + family + (bold ? "-Bold" : "") + ext;
    if (IsFile(own)) return own;
  }
  std::string file = bold ? RegisteredFont(family + " Bold") : std::string();
  if (file.empty()) file = RegisteredFont(family);
  if (file.empty())
    file = FirstFile(
        bold ? std::vector<const char*>{"arialbd.ttf", "LiberationSans-Bold.ttf", "tahomabd.ttf"}
             : std::vector<const char*>{"arial.ttf", "LiberationSans-Regular.ttf", "tahoma.ttf"});
  return file;
}

std::string KoreanFontFile() {
  return FirstFile({"NanumGothic.ttf", "malgun.ttf", "gulim.ttc", "batang.ttc"});
}

}  // namespace platform::sys
