// TLog: dated lines in a text file, written when the level allows. Level 0 writes nothing and
// touches no file; the first write of a run replaces the old file and opens it with a start
// line; Destroy closes it with an end line. Errors are swallowed: a line that cannot be written
// is lost and the program goes on.
//
// Line: "[date time] text" then the bytes 10 and 13, in that order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class Files;
}

namespace shell {

class TLog {
 public:
  // name: written in the opening and closing lines (CP949); file: a name of the installation.
  // A level above 0 tells the player once that a log is being written (ShowNotice).
  TLog(const platform::Files& files, std::string name, int32_t level, std::string file,
       const std::function<void(const std::string&)>& notice = nullptr);
  ~TLog();
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;

  // Writes when Level is not 0 and at least message_level.
  void Write(int32_t message_level, const std::string& text);

  const std::string& LogName() const { return name_; }
  const std::string& LogFile() const { return file_; }
  int32_t Level() const { return level_; }
  bool FirstWrite() const { return first_write_; }

 private:
  void Append(const std::string& text);
  const platform::Files& files_;
  std::string name_;
  int32_t level_;
  std::string file_;
  bool first_write_ = true;
};

}  // namespace shell
