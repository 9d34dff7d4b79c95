// A stand-in for a program the code under test starts (the client, a patch's tool): it writes
// its arguments ("a|b|") and its working directory to the files named in FILE.record beside
// it (FILE being its own path without ".exe"), each written whole under a temporary name
// first, so a test that waits for the file never reads half of it. Two more lines of the
// record, when there, name a program it starts and leaves running, as the updater starts the
// game, and a file it waits for before it ends (at most a minute).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#endif

namespace fs = std::filesystem;

namespace {

fs::path OwnPath(const char* argv0) {
#ifdef _WIN32
  (void)argv0;
  wchar_t buf[4096];
  const DWORD n = GetModuleFileNameW(nullptr, buf, 4096);
  return fs::path(std::wstring(buf, n));
#else
  (void)argv0;
  return fs::read_symlink("/proc/self/exe");
#endif
}

void WriteWhole(const fs::path& file, const std::string& text) {
  if (file.empty()) return;
  fs::path part = file;
  part += ".part";
  std::ofstream(part, std::ios::binary) << text;
  std::error_code ec;
  fs::rename(part, file, ec);
}

void StartDetached(const fs::path& program) {
  if (program.empty()) return;
#ifdef _WIN32
  std::wstring line = L"\"" + program.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &info)) {
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
#else
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid;
  posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, nullptr);
  posix_spawnattr_destroy(&attr);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  fs::path record = OwnPath(argv[0]);
  if (record.extension() == ".exe") record.replace_extension();
  record += ".record";
  std::ifstream in(record, std::ios::binary);
  std::string args_file, pwd_file;
  std::getline(in, args_file);
  std::getline(in, pwd_file);
  std::string then_program, wait_for;
  std::getline(in, then_program);
  std::getline(in, wait_for);
  std::string args;
  for (int i = 1; i < argc; ++i) args += std::string(argv[i]) + "|";
  WriteWhole(fs::path(pwd_file), fs::current_path().string() + "\n");
  StartDetached(fs::path(then_program));
  WriteWhole(fs::path(args_file), args);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!wait_for.empty() && !fs::exists(fs::path(wait_for)) &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return 0;
}
