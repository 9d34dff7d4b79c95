#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process.h"
#include "platform/process_sys.h"

extern char** environ;

namespace platform {

namespace {

// `new_session`: the child outlives us and does not share our terminal's signals.
pid_t Spawn(const std::string& path, const std::vector<std::string>& args,
            const std::string& working_dir, bool search_path, bool new_session = true) {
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
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (new_session) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = search_path
                     ? posix_spawnp(&pid, path.c_str(), &actions, &attr, argv.data(), environ)
                     : posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

}  // namespace

bool StartProgram(const std::string& host_path, const std::vector<std::string>& args,
                  const std::string& working_dir) {
  if (host_path.empty() || access(host_path.c_str(), X_OK) != 0) return false;
  return Spawn(host_path, args, working_dir, false) > 0;
}

bool OpenUrl(const std::string& url) {
  if (!IsWebAddress(url)) return false;
  return Spawn("xdg-open", {url}, {}, true) > 0;
}

// The starter becomes the subreaper of everything the program starts: a process whose parent
// ends (the game, when the updater that started it ends) becomes its child, so the starter
// counts them all as its children.
struct ProgramGroup::Impl {
  bool started = false;
};

ProgramGroup::ProgramGroup() : impl_(std::make_unique<Impl>()) {}

ProgramGroup::~ProgramGroup() = default;

bool ProgramGroup::Start(const std::string& host_path, const std::vector<std::string>& args) {
  if (impl_->started || host_path.empty() || access(host_path.c_str(), X_OK) != 0) return false;
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return false;
  impl_->started = Spawn(host_path, args, {}, false, false) > 0;
  return impl_->started;
}

bool ProgramGroup::Running() {
  if (!impl_->started) return false;
  // Every ended child is reaped; the group runs while a child is left.
  for (;;) {
    const pid_t pid = waitpid(-1, nullptr, WNOHANG);
    if (pid > 0) continue;
    return pid == 0 || errno == EINTR;
  }
}

namespace sys {

const char* const kExecutableSuffix = "";

std::string ProgramPath() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink cuts a long path silently, so a result filling all 4095 bytes counts as cut; 4094 is
  // the longest accepted.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf - 1) return {};
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace sys

}  // namespace platform
