// Starting programs, opening web pages, message boxes.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts a program without a shell and without waiting for it. The path is a host path; the
// arguments go to it as they are. The new program's working directory is `working_dir` when
// given. False when it could not be started.
bool StartProgram(const std::string& host_path, const std::vector<std::string>& args,
                  const std::string& working_dir = {});

// Hands an http or https address to the desktop's browser (xdg-open); anything else is
// refused (false).
bool OpenUrl(const std::string& url);
bool IsWebAddress(const std::string& url);

// A message box (texts in CP949); on standard error when there is no display.
void ShowMessage(const std::string& title, const std::string& text);

// Splits a command line at blanks, keeping nothing else special.
std::vector<std::string> SplitAtBlanks(const std::string& line);

// The directory that holds the running program's executable (from /proc/self/exe), as a host
// path without a trailing slash; empty when it cannot be told.
// The running program's file name, without its folder.
std::string ProgramName();
std::string ProgramDirectory();

}  // namespace platform
