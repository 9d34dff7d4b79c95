/*
 * Saves the picture from the Screen callback as a bitmap and writes a second file of facts about
 * it under the same name. Take does all of it in one pass: it checks the gap since the last
 * capture, makes the folder, writes the .bmp, then the .cib, and stops at the first step that
 * fails.
 */
#include "windows/screen_capture.h"

#include <cstdio>
#include <vector>

#include "data/archive.h"
#include "graphics/glyph_font.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "shell/log.h"
#include "shell/session.h"
#include "ui/window_desc.h"
#include "windows/chat_manager.h"

namespace windows {

TScreenCapture::TScreenCapture(shell::TSession& session, const ui::TUiContext& ctx,
                               TChatManager& chat)
    : session_(session), ctx_(ctx), chat_(chat) {}

void TScreenCapture::Take(const std::string& server_text) {
  const graphics::TA2Image* screen = Screen ? Screen() : nullptr;
  // Without a callback or a picture nothing is done, and the gap does not start.
  if (!screen) return;
  const int32_t now = platform::TicksOf(session_.clock);
  // kNoCapture is tested first because subtracting INT32_MIN could overflow.
  if (capture_tick_ != kNoCapture && now - capture_tick_ < kCaptureGapTicks) {
    if (!refusal_logged_) session_.Log.Write(1, "capture: asked again within a second; not taken");
    // Not reset anywhere, so only the first refusal is logged, however many follow.
    refusal_logged_ = true;
    return;
  }
  // Set before the files are written, so a failed attempt also holds off the next one.
  capture_tick_ = now;
  const std::vector<uint8_t> bitmap = graphics::BitmapFileBytes(*screen, 640, 480);
  const platform::Files& files = session_.files;
  if (!files.IsDirectory(".\\capture") && !files.MakeDirectory(".\\capture")) {
    session_.Log.Write(1, "capture: the folder capture cannot be made");
    chat_.AddLine(ctx_.Text("캡쳐할 폴더를 만들 수 없습니다."), 65535, 0);
    return;
  }
  const platform::DateTime t = platform::LocalDateTime();
  // Pads to two digits, 7 to "07", so names with years of equal length sort by time.
  auto two = [](int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return std::string(b);
  };
  const std::string name = std::to_string(t.year) + ctx_.Text("년") + two(t.month) +
                           ctx_.Text("월") + two(t.day) + ctx_.Text("일") + two(t.hour) +
                           ctx_.Text("시") + two(t.minute) + ctx_.Text("분") + two(t.second) +
                           ctx_.Text("초");
  if (!files.WriteAll(".\\capture\\" + name + ".bmp", bitmap.data(), bitmap.size())) {
    session_.Log.Write(1, "capture: the picture cannot be written");
    chat_.AddLine(ctx_.Text("캡쳐한 화면을 저장할 수 없습니다."), 65535, 0);
    return;
  }
  data::CaptureFacts facts;
  facts.server_text = server_text;
  // A transfer address, when set, is used with its port; otherwise the current server is recorded.
  facts.server_address =
      session_.TransferAddress.empty()
          ? session_.CurrentServer
          : session_.TransferAddress + ":" + std::to_string(session_.TransferPort);
  facts.map_name = MapName ? MapName() : std::string();
  facts.character = session_.PlayerName;
  for (const TChatLine& l : chat_.Lines()) facts.history.push_back(l.text);
  const data::TCIBFile cib(bitmap, facts);
  const std::vector<uint8_t> record = cib.Bytes();
  if (!files.WriteAll(".\\capture\\" + name + ".cib", record.data(), record.size())) {
    session_.Log.Write(1, "FALSE QZF File [SaveToFile]");
    chat_.AddLine("FALSE QZF File [SaveToFile]", 65535, 0);
    return;
  }
  // Reached only when both files are written; after a failed .cib the .bmp stays on disk and the
  // older name is kept.
  last_capture_ = name;
  chat_.AddLine(ctx_.Text("화면을 캡쳐했습니다. 파일(") + name + ")", 65535, 0);
}

}  // namespace windows
