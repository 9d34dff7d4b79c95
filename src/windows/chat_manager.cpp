/*
 * Filters incoming text into a bounded queue of lines and keeps whisper names and notices beside
 * it. AddLine cuts, filters and stores, then tells its listeners through the callbacks; the
 * drawing methods read what is stored. The overlay's picture cache is filled while drawing. Time
 * comes in as the caller's tick count, so AddNotice and DrawNotices must be given the same clock.
 */
#include "windows/chat_manager.h"

#include <algorithm>

#include "graphics/glyph_font.h"
#include "graphics/image.h"
#include "shell/text_helpers.h"

namespace windows {

namespace {

constexpr uint16_t kShadow = 1057;
constexpr uint16_t kOverlayInk = 25368;  // (24, 24, 24)
constexpr uint16_t kNoticeInk = 23232;   // (22, 22, 0)

// Normal means none of the other three kinds. A line can be of two kinds at once: a notice
// beginning with "[" passes when either the notice or the shout switch is on.
bool Passes(const TChatSwitches& s, std::string_view line, uint16_t background) {
  const bool shout = !line.empty() && line[0] == '[';
  const bool guild = !line.empty() && line[0] == '<';
  const bool notice = background == TChatManager::kNoticeBackground;
  return (*s.shout && shout) || (*s.guild && guild) || (*s.notice && notice) ||
         (*s.normal && !notice && !shout && !guild);
}

}  // namespace

void TChatManager::AddLine(std::string_view text, uint16_t colour, uint16_t background) {
  bool pass = false;
  bool added = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\r', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line.empty()) break;
    pass = pass || Passes(switches_, line, background);
    if (pass) {
      // Dropping before appending keeps the queue at 501 or fewer, and a listener that mirrors it
      // can remove its oldest row before it gets the new one.
      if (lines_.size() >= kMaxLines) {
        lines_.pop_front();
        if (OnOldestDropped) OnOldestDropped();
      }
      lines_.push_back({std::string(line), colour + static_cast<uint32_t>(background) * 65536u});
      added = true;
      if (OnLineAdded) OnLineAdded(lines_.back());
    }
    start = end + 1;
  }
  if (added && OnChanged) OnChanged();
}

int TChatManager::FindName(const std::string& name) const {
  for (size_t i = 0; i < whisper_names_.size(); ++i)
    if (shell::SameTextIgnoringCase(whisper_names_[i], name)) return static_cast<int>(i);
  return -1;
}

void TChatManager::AddWhisperName(const std::string& name, bool is_sender) {
  const int at = FindName(name);
  // A known name moves to the newest end in its latest spelling, so it is held once and the others
  // keep their order.
  if (at >= 0) {
    whisper_names_.erase(whisper_names_.begin() + at);
  } else if (whisper_names_.size() >= kMaxNames) {
    whisper_names_.pop_front();
  }
  whisper_names_.push_back(name);
  if (is_sender) last_sender_ = name;
}

std::string TChatManager::LastWhisperName() const {
  return whisper_names_.empty() ? std::string() : whisper_names_.back();
}

// Steps toward the oldest name and stops there; an unknown name starts from the newest. With A, B,
// C held, C gives B and A gives A.
std::string TChatManager::PreviousWhisperName(const std::string& name) const {
  const int at = FindName(name);
  if (at < 0) return LastWhisperName();
  return whisper_names_[static_cast<size_t>(std::max(at - 1, 0))];
}

std::string TChatManager::NextWhisperName(const std::string& name) const {
  const int at = FindName(name);
  if (at < 0) return LastWhisperName();
  const size_t next = std::min(static_cast<size_t>(at) + 1, whisper_names_.size() - 1);
  return whisper_names_[next];
}

void TChatManager::AddNotice(std::string text, int32_t now) {
  notice_time_ = now;
  notices_[0] = std::move(notices_[1]);
  notices_[1] = std::move(notices_[2]);
  notices_[2] = std::move(text);
}

void TChatManager::DrawOverlay(graphics::TA2Image& target) const {
  // Each line is drawn with its shadow into a picture of its own once, while it is shown:
  // drawing twenty lines glyph by glyph, twice, every frame cost more than the whole map.
  if (!font_) return;
  const size_t first = lines_.size() > kOverlayLines ? lines_.size() - kOverlayLines : 0;
  // Lines that scrolled off leave their pictures behind, so past 60 the whole cache is emptied and
  // the visible lines are drawn again.
  if (overlay_pictures_.size() > 3 * kOverlayLines) overlay_pictures_.clear();
  for (int i = 0; i < kOverlayLines && first + static_cast<size_t>(i) < lines_.size(); ++i) {
    const std::string& text = lines_[first + static_cast<size_t>(i)].text;
    auto it = overlay_pictures_.find(text);
    if (it == overlay_pictures_.end()) {
      const int width = font_->TextWidth(text), height = font_->TextHeight(text);
      graphics::TA2Image picture(width + 1, height + 1);
      picture.Clear(0);
      font_->DrawText(picture, 1, 1, text, kShadow);
      font_->DrawText(picture, 0, 0, text, kOverlayInk);
      it = overlay_pictures_.emplace(text, std::move(picture)).first;
    }
    target.Draw(&it->second, 20, 20 + 16 * i, true);
  }
}

void TChatManager::DrawNotices(graphics::TA2Image& target, int32_t now) {
  // Expiry pushes an empty notice, which restarts the wait, so a new notice at index 2 needs three
  // such steps to leave. This comes before the font test, so notices age even when they cannot be
  // drawn.
  if (notice_time_ + kNoticeTicks < now) AddNotice(std::string(), now);
  if (!font_) return;
  for (int i = 0; i < 3; ++i) {
    const std::string& text = notices_[static_cast<size_t>(i)];
    if (text.empty()) continue;
    font_->DrawText(target, 21, 313 + 15 * i, text, kShadow);
    font_->DrawText(target, 20, 312 + 15 * i, text, kNoticeInk);
  }
}

std::string SpeakerOf(const TChatLine& line) {
  if (line.Colour() == TChatManager::kNoticeBackground ||
      line.Background() == TChatManager::kNoticeBackground)
    return {};
  const std::string& t = line.text;
  if (!t.empty() && t[0] == '[') {
    // In "[Ann] hi" the bracket closes at 4 and the name is the 3 characters from 1. A shout
    // without "]" gives an empty name and is not searched for " :".
    const size_t close = t.find(']');
    return close == std::string::npos ? std::string() : t.substr(1, close - 1);
  }
  const size_t at = t.find(" :");
  return at == std::string::npos ? std::string() : t.substr(0, at);
}

}  // namespace windows
