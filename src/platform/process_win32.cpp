#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "platform/process.h"
#include "platform/process_sys.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

// One argument as the C runtime's command-line parser (CommandLineToArgvW) reads it back:
// quoted when it is empty or has blanks or quotes; quotes and the backslashes before them
// escaped.
std::wstring QuoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

std::wstring NativePath(const std::string& host_path) {
  std::wstring w = sys::WideFromUtf8(host_path);
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  return w;
}

// Creates the process (its first thread suspended with CREATE_SUSPENDED in `flags`).
bool Create(const std::string& host_path, const std::vector<std::string>& args,
            const std::string& working_dir, DWORD flags, PROCESS_INFORMATION* info) {
  const std::wstring program = NativePath(host_path);
  if (program.empty()) return false;
  const DWORD attributes = GetFileAttributesW(program.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  std::wstring line = QuoteArgument(program);
  for (const auto& a : args) {
    const std::wstring w = sys::WideFromUtf8(a);
    if (w.empty() && !a.empty()) return false;  // not UTF-8
    line += L' ';
    line += QuoteArgument(w);
  }
  const std::wstring dir = NativePath(working_dir);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  return CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                        flags | CREATE_UNICODE_ENVIRONMENT, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &startup, info);
}

}  // namespace

bool StartProgram(const std::string& host_path, const std::vector<std::string>& args,
                  const std::string& working_dir) {
  PROCESS_INFORMATION info{};
  // Its own process group: the new program outlives us and takes no Ctrl+C of our console.
  if (!Create(host_path, args, working_dir, CREATE_NEW_PROCESS_GROUP, &info)) return false;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

// A job object holds the program, and every process it creates joins it: the job counts them.
struct ProgramGroup::Impl {
  HANDLE job = nullptr;
  ~Impl() {
    if (job) CloseHandle(job);
  }
};

ProgramGroup::ProgramGroup() : impl_(std::make_unique<Impl>()) {}

ProgramGroup::~ProgramGroup() = default;

bool ProgramGroup::Start(const std::string& host_path, const std::vector<std::string>& args) {
  if (impl_->job) return false;
  impl_->job = CreateJobObjectW(nullptr, nullptr);
  if (!impl_->job) return false;
  PROCESS_INFORMATION info{};
  if (!Create(host_path, args, {}, CREATE_SUSPENDED, &info)) return false;
  // Suspended until it is in the job, so nothing it starts escapes the count.
  const bool held = AssignProcessToJobObject(impl_->job, info.hProcess);
  if (!held) TerminateProcess(info.hProcess, 1);
  ResumeThread(info.hThread);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return held;
}

bool ProgramGroup::Running() {
  if (!impl_->job) return false;
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  if (!QueryInformationJobObject(impl_->job, JobObjectBasicAccountingInformation, &accounting,
                                 sizeof accounting, nullptr))
    return false;
  return accounting.ActiveProcesses > 0;
}

bool OpenUrl(const std::string& url) {
  if (!IsWebAddress(url)) return false;
  const std::wstring w = sys::WideFromUtf8(url);
  if (w.empty()) return false;
  const auto r = reinterpret_cast<intptr_t>(
      ShellExecuteW(nullptr, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return r > 32;
}

namespace sys {

const char* const kExecutableSuffix = ".exe";

std::string ProgramPath() {
  std::wstring buf(1024, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    if (buf.size() >= 32768) return {};
    buf.resize(buf.size() * 2);
  }
  std::string path = Utf8FromWide(buf);
  for (auto& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace sys

}  // namespace platform
