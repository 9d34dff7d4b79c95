/*
 * Small helpers, with no state of their own, for checking web addresses, showing messages,
 * splitting command lines and deriving the running program's name and folder from
 * sys::ProgramPath.
 */
#include "platform/process.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/name_resolver.h"
#include "platform/process_sys.h"
#include "platform/text.h"

namespace platform {

bool IsWebAddress(const std::string& url) {
  auto starts = [&](const char* p) { return url.compare(0, std::strlen(p), p) == 0; };
  if (!(starts("http://") || starts("https://"))) return false;
  // The unsigned type matters: as negative chars, bytes from 0x80 up would count as blanks and be
  // refused.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

void ShowMessage(const std::string& title, const std::string& text) {
  const std::string t = Cp949ToUtf8(title);
  const std::string m = Cp949ToUtf8(text);
  // Without a started video driver, with the dummy one, or when the box fails, the text goes to
  // standard error instead.
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  if (driver && std::strcmp(driver, "dummy") != 0 &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, t.c_str(), m.c_str(), nullptr) == 0)
    return;
  std::fprintf(stderr, "[%s] %s\n", t.c_str(), m.c_str());
}

std::vector<std::string> SplitAtBlanks(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      if (!cur.empty()) out.push_back(std::move(cur));
      // A moved-from string has unspecified contents, so it is cleared before reuse.
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

std::string ExecutableFileName(const std::string& program) {
  return program + sys::kExecutableSuffix;
}

std::string ProgramName() {
  const std::string path = sys::ProgramPath();
  // Without a slash, rfind gives npos, and npos + 1 wraps to 0, keeping the whole path.
  std::string name = path.substr(path.rfind('/') + 1);
  // "Client.exe" is the program Client.
  if (name.size() > 4 && LowerAscii(name.substr(name.size() - 4)) == ".exe")
    name.resize(name.size() - 4);
  return name;
}

std::string ProgramDirectory() {
  const std::string path = sys::ProgramPath();
  if (path.empty()) return {};
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // A program directly in the root yields "/", because an empty result would mean the folder is
  // unknown.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace platform
