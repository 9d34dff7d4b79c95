// The chat log: every chat line the player sees, appended to a plain text file of the day in
// ".\capture\" ("chat-YYYY-MM-DD.txt", UTF-8, one line each: "HH:MM:SS text"), so a player can
// look up what was said. Switched on and off in the sound window ("CHAT"/"LOG" in the settings).
// A folder or file that cannot be written stops only the log: the first failure is reported
// through OnError and the log keeps trying at the next line.
#pragma once

#include <functional>
#include <string>

namespace platform {
class Files;
struct DateTime;
}  // namespace platform

namespace windows {

class TChatLog {
 public:
  explicit TChatLog(const platform::Files& files) : files_(files) {}
  bool Enabled = true;
  // Appends one line (CP949) stamped with the local time.
  void Append(const std::string& cp949);
  void AppendAt(const std::string& cp949, const platform::DateTime& when);
  // The file of that day, as an installation path.
  static std::string FileName(const platform::DateTime& when);
  std::function<void(const std::string& problem)> OnError;

 private:
  const platform::Files& files_;
  bool reported_ = false;
};

}  // namespace windows
