#include "platform/process.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/text.h"

extern char** environ;

namespace platform {

namespace {

bool Spawn(const std::string& path, const std::vector<std::string>& args,
           const std::string& working_dir, bool search_path) {
  std::vector<std::string> argv_s;
  argv_s.push_back(path);
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
  if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
#else
  (void)working_dir;
#endif
  // A new session: the child outlives us and does not share our terminal's signals.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = search_path
                     ? posix_spawnp(&pid, path.c_str(), &actions, &attr, argv.data(), environ)
                     : posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0;
}

}  // namespace

bool StartProgram(const std::string& host_path, const std::vector<std::string>& args,
                  const std::string& working_dir) {
  if (host_path.empty() || access(host_path.c_str(), X_OK) != 0) return false;
  return Spawn(host_path, args, working_dir, false);
}

bool IsWebAddress(const std::string& url) {
  auto starts = [&](const char* p) { return url.compare(0, std::strlen(p), p) == 0; };
  if (!(starts("http://") || starts("https://"))) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

bool OpenUrl(const std::string& url) {
  if (!IsWebAddress(url)) return false;
  return Spawn("xdg-open", {url}, {}, true);
}

void ShowMessage(const std::string& title, const std::string& text) {
  const std::string t = Cp949ToUtf8(title);
  const std::string m = Cp949ToUtf8(text);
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
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

namespace {
std::string ProgramPath() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf - 1) return {};
  return std::string(buf, static_cast<size_t>(n));
}
}  // namespace

std::string ProgramName() {
  const std::string path = ProgramPath();
  return path.substr(path.rfind('/') + 1);
}

std::string ProgramDirectory() {
  const std::string path = ProgramPath();
  if (path.empty()) return {};
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace platform
