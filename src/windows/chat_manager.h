// TChatManager: every chat line the player sees, in one place. It keeps the lines with their
// colours (oldest first, at most 501), the whisper partners (oldest first, at most 500, letter
// case ignored) with the one who whispered last, and three notice lines that scroll away one
// every 2.5 seconds. It draws the notices and, when asked, the last twenty lines over the game
// view; the history window and the bottom bar read the lines.
//
// Which lines are kept depends on the chat's four switches (shouts begin with "[", guild lines
// with "<", notices have the background 16912, the rest are normal): a line passes when its kind
// is switched on, and once one line of a text has passed every later line of it passes too.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/glyph_font.h"
#include "graphics/image.h"

namespace windows {

// The chat's four switches, as the program keeps them (the session's, or a test's).
struct TChatSwitches {
  const bool* shout;
  const bool* guild;
  const bool* notice;
  const bool* normal;
};

struct TChatLine {
  std::string text;    // CP949
  uint32_t value = 0;  // text colour in the low 16 bits, background in the high 16 (15-bit pixels)
  uint16_t Colour() const { return static_cast<uint16_t>(value & 0xFFFF); }
  uint16_t Background() const { return static_cast<uint16_t>(value >> 16); }
};

class TChatManager {
 public:
  static constexpr size_t kMaxLines = 501;
  static constexpr size_t kMaxNames = 500;
  static constexpr uint16_t kNoticeBackground = 16912;
  static constexpr int32_t kNoticeTicks = 250;
  static constexpr int kOverlayLines = 20;

  // font: the overlay's and the notices' (none: they are not drawn).
  explicit TChatManager(TChatSwitches switches, graphics::TA2FontClass* font = nullptr)
      : switches_(switches), font_(font) {}

  // Adds the lines of a text (cut at carriage returns, up to the first empty line) that pass
  // the chat's switches.
  void AddLine(std::string_view text, uint16_t colour, uint16_t background);
  const std::deque<TChatLine>& Lines() const { return lines_; }
  // Runs after a line was appended (the history window's list, the chat log).
  std::function<void(const TChatLine& line)> OnLineAdded;
  // Runs after the oldest line was dropped to make room.
  std::function<void()> OnOldestDropped;
  // Runs once after the lines of one AddLine were added (the bottom bar repaints).
  std::function<void()> OnChanged;

  // Whisper partners.
  void AddWhisperName(const std::string& name, bool is_sender);
  std::string LastWhisperName() const;
  const std::string& LastSender() const { return last_sender_; }
  std::string PreviousWhisperName(const std::string& name) const;
  std::string NextWhisperName(const std::string& name) const;
  const std::deque<std::string>& WhisperNames() const { return whisper_names_; }

  // Notices: the newest is index 2.
  void AddNotice(std::string text, int32_t now);
  const std::array<std::string, 3>& Notices() const { return notices_; }
  int32_t NoticeTime() const { return notice_time_; }

  // The last twenty lines over the game view, in grey with a shadow.
  void DrawOverlay(graphics::TA2Image& target) const;
  // Scrolls a notice away after 2.5 s without news, then draws the notices.
  void DrawNotices(graphics::TA2Image& target, int32_t now);

 private:
  int FindName(const std::string& name) const;
  TChatSwitches switches_;
  graphics::TA2FontClass* font_;
  std::deque<TChatLine> lines_;
  std::deque<std::string> whisper_names_;
  std::string last_sender_;
  std::array<std::string, 3> notices_;
  int32_t notice_time_ = 0;
  // The overlay's lines drawn with their shadows, by text.
  mutable std::unordered_map<std::string, graphics::TA2Image> overlay_pictures_;
};

// "name" of a line the player can answer: the text between "[" and the first "]" of a shout,
// else the text before the first " :"; empty when the line has neither form or is a notice.
std::string SpeakerOf(const TChatLine& line);

}  // namespace windows
