/*
 * Write filters by level and Append stores one dated line, opening the file anew each time.
 */
#include "shell/log.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

namespace shell {

TLog::TLog(const platform::Files& files, std::string name, int32_t level, std::string file,
           const std::function<void(const std::string&)>& notice)
    : files_(files), name_(std::move(name)), level_(level), file_(std::move(file)) {
  if (level_ > 0 && notice) notice(platform::K("log 기록중"));
}

// files must outlive the log, as this still writes. If nothing was logged at level 1 or above, the
// file is still replaced and holds just the start and end lines.
TLog::~TLog() { Write(1, name_ + platform::K(" 로그 기록 종료")); }

void TLog::Append(const std::string& text) {
  const auto path = files_.Resolve(file_);
  if (!path) return;
  platform::File f;
  if (!f.Open(*path, platform::File::Mode::kAppend)) return;
  const std::string line = "[" + platform::LocalDateTimeText() + "] " + text + "\n\r";
  f.Write(line.data(), line.size());
}

void TLog::Write(int32_t message_level, const std::string& text) {
  if (level_ == 0 || level_ < message_level) return;
  if (first_write_) {
    // Cleared before the attempt, so a failed start line is not retried.
    first_write_ = false;
    files_.Remove(file_);
    Append(name_ + platform::K(" 로그 기록 시작"));
  }
  Append(text);
}

}  // namespace shell
