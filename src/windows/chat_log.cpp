/*
 * Writes one stamped line per call by checking the folder, opening the day's file for appending
 * and writing, with no file kept between calls. Since the name comes from each line's own date,
 * the first line after midnight starts a new file.
 */
#include "windows/chat_log.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

namespace windows {

std::string TChatLog::FileName(const platform::DateTime& when) {
  char name[48];
  std::snprintf(name, sizeof name, ".\\capture\\chat-%04d-%02d-%02d.txt", when.year, when.month,
                when.day);
  return name;
}

void TChatLog::Append(const std::string& cp949) { AppendAt(cp949, platform::LocalDateTime()); }

void TChatLog::AppendAt(const std::string& cp949, const platform::DateTime& when) {
  if (!Enabled) return;
  // reported_ is never set back, so later failures stay silent even if writing worked in between.
  auto fail = [this](const std::string& problem) {
    if (reported_) return;
    reported_ = true;
    if (OnError) OnError(problem);
  };
  // The folder is checked at each line, so one deleted while the game runs is made again.
  if (!files_.IsDirectory(".\\capture") && !files_.MakeDirectory(".\\capture")) {
    fail("the chat log's folder capture cannot be made");
    return;
  }
  const std::string name = FileName(when);
  const auto path = files_.Resolve(name);
  platform::File f;
  if (!path || !f.Open(*path, platform::File::Mode::kAppend)) {
    fail("the chat log " + name + " cannot be opened");
    return;
  }
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", when.hour, when.minute, when.second);
  // One line each, whatever the text holds.
  std::string text = platform::Cp949ToUtf8(cp949);
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  const std::string line = stamp + text + "\n";
  if (f.Write(line.data(), line.size()) != line.size())
    fail("the chat log " + name + " cannot be written");
}

}  // namespace windows
