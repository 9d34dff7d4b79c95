// The sound window: two knobs for the music and effect volumes (written to "ClientIni.ini" when
// let go), the four switches of the chat's kinds of lines and the switch of the day's chat log.
#pragma once

#include <memory>
#include <string>

#include "ui/window_desc.h"

namespace shell {
class TSession;
}
namespace sound {
class TBaseSound;
}
namespace ui {
class TA2Button;
class TA2Label;
}  // namespace ui

namespace windows {

class TFrmSound {
 public:
  static constexpr int kTrackLeft = 25, kTrackRight = 125;

  TFrmSound(shell::TSession& session, const ui::TUiContext& ctx, sound::TBaseSound& music);
  ~TFrmSound();
  ui::TWindow& Window() { return *window_; }
  ui::TA2Label& MusicKnob() { return *music_knob_; }
  ui::TA2Label& EffectKnob() { return *effect_knob_; }
  static const ui::TWindowDesc& Description();

 private:
  struct Knob;
  void SetUpKnob(Knob& k);
  void SetUpSwitch(const char* name, bool shell::TSession::*flag);

  shell::TSession& session_;
  sound::TBaseSound& player_;
  std::unique_ptr<ui::TWindow> window_;
  ui::TA2Label* music_knob_ = nullptr;
  ui::TA2Label* effect_knob_ = nullptr;
  std::unique_ptr<Knob> music_, effect_;  // the knobs' state
};

}  // namespace windows
