// Starting programs, opening web pages, message boxes.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Starts a program without a shell and without waiting for it. The path is a host path; the
// arguments go to it as they are. The new program's working directory is `working_dir` when
// given. False when it could not be started.
bool StartProgram(const std::string& host_path, const std::vector<std::string>& args,
                  const std::string& working_dir = {});

// A program started with everything it starts in turn (the updater and the game it starts),
// so that its starter can tell when all of them have ended. One a process, and the starter
// starts no other programs of its own while it runs: on Linux the starter takes in every
// orphan of the group as its child.
class ProgramGroup {
 public:
  ProgramGroup();
  ~ProgramGroup();
  ProgramGroup(const ProgramGroup&) = delete;
  ProgramGroup& operator=(const ProgramGroup&) = delete;

  // Starts the program (a host path, no shell, the current folder) as the group's first. False
  // when it could not be started or the group has one already.
  bool Start(const std::string& host_path, const std::vector<std::string>& args = {});
  // True while the program or anything it started (and so on) still runs.
  bool Running();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Hands an http or https address to the desktop's browser (xdg-open); anything else is
// refused (false).
bool OpenUrl(const std::string& url);
bool IsWebAddress(const std::string& url);

// A message box (texts in CP949); on standard error when there is no display.
void ShowMessage(const std::string& title, const std::string& text);

// Splits a command line at blanks, keeping nothing else special.
std::vector<std::string> SplitAtBlanks(const std::string& line);

// The file name of a program on this system: "Client.exe" on Windows, "Client" elsewhere.
std::string ExecutableFileName(const std::string& program);

// The running program's name, without its folder (and without ".exe").
std::string ProgramName();
// The directory that holds the running program's executable, as a host path with '/' between
// folders and without a trailing slash; empty when it cannot be told.
std::string ProgramDirectory();

}  // namespace platform
