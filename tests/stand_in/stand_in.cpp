// A stand-in for a program the code under test starts (the client, a patch's tool): it writes
// its arguments ("a|b|") and its working directory to the files named in FILE.record beside
// it (FILE being its own path without ".exe"), each written whole under a temporary name
// first, so a test that waits for the file never reads half of it.
#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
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

}  // namespace

int main(int argc, char** argv) {
  fs::path record = OwnPath(argv[0]);
  if (record.extension() == ".exe") record.replace_extension();
  record += ".record";
  std::ifstream in(record, std::ios::binary);
  std::string args_file, pwd_file;
  std::getline(in, args_file);
  std::getline(in, pwd_file);
  std::string args;
  for (int i = 1; i < argc; ++i) args += std::string(argv[i]) + "|";
  WriteWhole(fs::path(pwd_file), fs::current_path().string() + "\n");
  WriteWhole(fs::path(args_file), args);
  return 0;
}
