// Runs a program with arguments, as a command line, and returns its exit status and what it
// printed (standard error too unless told otherwise), on either system.
#pragma once

#include <cstdio>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace test {

struct ProgramRun {
  int code = -1;
  std::string out;
};

// `args` is the rest of the command line, quoted as a shell would need.
inline ProgramRun RunProgramOnce(const std::string& program, const std::string& args,
                                 bool with_errors) {
#ifdef _WIN32
  std::string path = program;
  for (char& c : path)
    if (c == '/') c = '\\';
  // cmd.exe drops the outermost quotes of the line, so the whole line is quoted once more.
  const std::string cmd = "\"\"" + path + "\" " + args + (with_errors ? " 2>&1" : " 2>NUL") + "\"";
  FILE* p = _popen(cmd.c_str(), "rb");
#else
  const std::string cmd = program + " " + args + (with_errors ? " 2>&1" : " 2>/dev/null");
  FILE* p = popen(cmd.c_str(), "r");
#endif
  ProgramRun r;
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
#ifdef _WIN32
  r.code = _pclose(p);
  // The program's standard output is in text mode: its line ends arrive as CR LF.
  std::string lf;
  for (size_t i = 0; i < r.out.size(); ++i)
    if (!(r.out[i] == '\r' && i + 1 < r.out.size() && r.out[i + 1] == '\n')) lf += r.out[i];
  r.out = std::move(lf);
#else
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  return r;
}

inline ProgramRun RunProgram(const std::string& program, const std::string& args,
                             bool with_errors = true) {
  ProgramRun r = RunProgramOnce(program, args, with_errors);
#ifdef _WIN32
  // 9009 is cmd.exe's "not recognised": the program never started. Under Wine on a loaded
  // machine cmd.exe now and then fails to find a program that is there; the line is tried again.
  for (int attempt = 0; attempt < 3 && r.code == 9009; ++attempt)
    r = RunProgramOnce(program, args, with_errors);
#endif
  return r;
}

}  // namespace test
