/*
 * Shows a small options window with two volume knobs and seven on/off buttons, all of which work
 * straight on fields of the shared session. The constructor paints the background, ties each knob
 * and button to its session field through a member pointer and sets its first look from the
 * current value. Dragging a knob changes its volume at once, while the ini file is written only on
 * release. A click on a button flips its flag and redraws its face.
 */
#include "windows/sound_window.h"

#include <algorithm>

#include "graphics/glyph_font.h"
#include "shell/ini_file.h"
#include "shell/session.h"
#include "sound/base_sound.h"
#include "ui/a2_controls.h"
#include "ui/pictures.h"

namespace windows {

using graphics::Pack;
using graphics::TA2Image;
using ui::TControlDesc;
using ui::TKind;

namespace {

const uint16_t kGold = Pack(31, 26, 12);
const uint16_t kDarkGold = Pack(18, 13, 4);
const uint16_t kWood = Pack(6, 4, 2);
const uint16_t kGroove = Pack(2, 1, 1);

// The knobs' sizes match KnobPicture and their tops, 32 and 73, match the tracks drawn by
// Background. Their lefts are only starting values, as SetUpKnob places them by volume.
const TControlDesc kControls[] = {
    {.kind = TKind::kLabel, .name = "Image1", .left = 0, .top = 0, .width = 148, .height = 208},
    {.kind = TKind::kLabel, .name = "Imgbaseup", .left = 115, .top = 32, .width = 11, .height = 19},
    {.kind = TKind::kLabel,
     .name = "ImgEffectup",
     .left = 25,
     .top = 73,
     .width = 11,
     .height = 19},
    {.kind = TKind::kButton,
     .name = "BtnOutcry",
     .left = 15,
     .top = 102,
     .width = 60,
     .height = 21,
     .caption = "외침"},
    {.kind = TKind::kButton,
     .name = "BtnGuild",
     .left = 75,
     .top = 102,
     .width = 60,
     .height = 21,
     .caption = "길드"},
    {.kind = TKind::kButton,
     .name = "BtnNotice",
     .left = 15,
     .top = 126,
     .width = 60,
     .height = 21,
     .caption = "공지"},
    {.kind = TKind::kButton,
     .name = "BtnNormal",
     .left = 75,
     .top = 126,
     .width = 60,
     .height = 21,
     .caption = "일반"},
    {.kind = TKind::kButton,
     .name = "BtnWalkOverDead",
     .left = 15,
     .top = 154,
     .width = 60,
     .height = 21,
     .caption = "시체통과"},
    {.kind = TKind::kButton,
     .name = "BtnMarkObjects",
     .left = 75,
     .top = 154,
     .width = 60,
     .height = 21,
     .caption = "물체표시"},
    {.kind = TKind::kButton,
     .name = "BtnChatLog",
     .left = 15,
     .top = 178,
     .width = 120,
     .height = 21,
     .caption = "대화 기록"},
};

const ui::TWindowDesc kWindow = {
    .name = "TFrmSound",
    .left = 0,
    .top = 14,
    .width = 148,
    .height = 208,
    .color = 0,
    .controls = kControls,
};

// Draws a one pixel outline; both corner points belong to it, so x1 and y1 must lie inside the
// picture.
void Frame(TA2Image& img, int x0, int y0, int x1, int y1, uint16_t colour) {
  for (int x = x0; x <= x1; ++x) {
    img.FillSpan(x, y0, colour, 1);
    img.FillSpan(x, y1, colour, 1);
  }
  for (int y = y0; y <= y1; ++y) {
    img.FillSpan(x0, y, colour, 1);
    img.FillSpan(x1, y, colour, 1);
  }
}

// Dark wood with a gold edge, the two tracks the knobs slide on and their names.
TA2Image Background(const ui::TUiContext& ui) {
  TA2Image img(148, 208);
  img.Clear(kWood);
  Frame(img, 0, 0, 146, 207, kDarkGold);
  Frame(img, 1, 1, 145, 206, kGold);
  ui.Font().DrawText(img, 10, 6, ui.Text("소리와 대화"), kGold);
  for (const int top : {32, 73}) {
    // A knob is 19 pixels high, so its middle row is top + 9 and the track runs through its
    // centre. For top 32 the track covers rows 40 to 42, the uppermost in the groove colour.
    const int mid = top + 9;
    for (int y = mid - 1; y <= mid + 1; ++y)
      for (int x = TFrmSound::kTrackLeft; x < TFrmSound::kTrackRight; ++x)
        img.FillSpan(x, y, y == mid - 1 ? kGroove : kDarkGold, 1);
  }
  ui.Font().DrawText(img, 10, 20, ui.Text("배경음"), Pack(28, 28, 28));
  ui.Font().DrawText(img, 10, 61, ui.Text("효과음"), Pack(28, 28, 28));
  return img;
}

// A knob of 11 x 19: gold, lit from above; pressed, darker.
TA2Image KnobPicture(bool pressed) {
  TA2Image img(11, 19);
  const uint16_t face = pressed ? Pack(22, 17, 6) : kGold;
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 11; ++x) {
      uint16_t c = face;
      // The order of these tests settles the corners: the right and bottom edges come later and
      // win where they meet the left and top ones. Pressing swaps the light and dark edges, which
      // makes the knob look pushed in.
      if (x == 0 || y == 0) c = pressed ? kDarkGold : Pack(31, 31, 22);
      if (x == 10 || y == 18) c = pressed ? Pack(31, 31, 22) : kDarkGold;
      // A short mark in the middle row, from x 3 to 7.
      if (y == 9 && x > 2 && x < 8) c = kDarkGold;
      img.Row(y)[x] = c;
    }
  return img;
}

}  // namespace

// What one knob needs, so that the same handlers serve both: its label, the session field it sets,
// its ini key, whether it drives the music player, and the state of a drag. The constructor fills
// the first four by position, so their order matters.
struct TFrmSound::Knob {
  ui::TA2Label* label = nullptr;
  int32_t shell::TSession::*volume = nullptr;
  const char* key = "";
  bool music = false;
  bool dragging = false;
  int press_x = 0;
};

const ui::TWindowDesc& TFrmSound::Description() { return kWindow; }

TFrmSound::TFrmSound(shell::TSession& session, const ui::TUiContext& ctx, sound::TBaseSound& music)
    : session_(session), player_(music), window_(std::make_unique<ui::TWindow>(kWindow, ctx)) {
  window_->Get<ui::TA2Label>("Image1").Picture = Background(window_->Ui());
  music_knob_ = &window_->Get<ui::TA2Label>("Imgbaseup");
  effect_knob_ = &window_->Get<ui::TA2Label>("ImgEffectup");
  music_ =
      std::make_unique<Knob>(Knob{music_knob_, &shell::TSession::BaseVolume, "BASEVOLUME", true});
  effect_ = std::make_unique<Knob>(
      Knob{effect_knob_, &shell::TSession::EffectVolume, "EFFECTVOLUME", false});
  SetUpKnob(*music_);
  SetUpKnob(*effect_);
  SetUpSwitch("BtnOutcry", &shell::TSession::ShowShout);
  SetUpSwitch("BtnGuild", &shell::TSession::ShowGuild);
  SetUpSwitch("BtnNotice", &shell::TSession::ShowNotice);
  SetUpSwitch("BtnNormal", &shell::TSession::ShowNormal);
  // The player's options for the world, and (our addition) the day's chat log.
  SetUpSwitch("BtnWalkOverDead", &shell::TSession::WalkOverDead);
  SetUpSwitch("BtnMarkObjects", &shell::TSession::MarkObjects);
  SetUpSwitch("BtnChatLog", &shell::TSession::ChatLog);
}

// Defaulted here because destroying the owned knobs needs the full definition of Knob, which
// exists only in this file.
TFrmSound::~TFrmSound() = default;

void TFrmSound::SetUpKnob(Knob& k) {
  ui::TA2Label& l = *k.label;
  l.Picture = KnobPicture(false);
  int left = std::max(sound::VolumeToKnob(session_.*k.volume), kTrackLeft);
  if (left >= kTrackRight) left = kTrackRight - l.Width;
  l.Left = left;
  // The handlers keep a reference to the knob, which stays valid because each Knob is allocated on
  // its own and held by the window object.
  l.OnMouseDown = [&k](platform::MouseButton button, int x, int) {
    if (button != platform::MouseButton::kLeft) return;
    k.dragging = true;
    k.press_x = x;
    k.label->Picture = KnobPicture(true);
  };
  l.OnMouseMove = [this, &k](int x, int) {
    if (!k.dragging) return;
    ui::TA2Label& knob = *k.label;
    // x is measured from the label's own left edge, so the knob moves by the distance from the
    // point where it was gripped. Gripped at 5 with the mouse now at 8, a knob at 40 goes to 43.
    // The clamp keeps the whole knob on the track.
    knob.Left = std::clamp(knob.Left + x - k.press_x, kTrackLeft, kTrackRight - knob.Width);
    // The volume comes from the clamped place, so it agrees with what the user sees even when the
    // mouse runs past the end.
    const int volume = sound::KnobToVolume(knob.Left);
    session_.*k.volume = volume;
    // Music is already playing and must be told at once; for effects only the session's value
    // changes.
    if (k.music) player_.SetVolume(volume);
  };
  l.OnMouseUp = [this, &k](platform::MouseButton button, int, int) {
    if (button != platform::MouseButton::kLeft || !k.dragging) return;
    k.dragging = false;
    k.label->Picture = KnobPicture(false);
    // Saving waits for the release, so a drag does not write the file at every mouse move.
    session_.Ini.WriteInteger("SOUND", k.key, session_.*k.volume);
    session_.Ini.UpdateFile();
  };
}

void TFrmSound::SetUpSwitch(const char* name, bool shell::TSession::*flag) {
  ui::TA2Button& b = window_->Get<ui::TA2Button>(name);
  // Copied before the button's own caption is cleared below, as the faces are redrawn with these
  // words at every click.
  const std::string caption = b.Caption;
  // Raised and lit while the kind of line is shown, sunken while it is not.
  auto show = [this, &b, caption](bool on) {
    b.SetUpImage(ui::pictures::ButtonFace(&window_->Ui().Font(), b.Width, b.Height, caption, !on));
  };
  // The pressed picture is the sunken face in both states; only the resting picture tells whether
  // the flag is on.
  b.SetDownImage(ui::pictures::ButtonFace(&window_->Ui().Font(), b.Width, b.Height, caption, true));
  b.Caption.clear();  // the words are on the faces
  show(session_.*flag);
  // The flag is flipped first and the face drawn from the new value. The lambda holds its own copy
  // of `show`, which would otherwise end with this function.
  b.OnClick = [this, flag, show] {
    session_.*flag = !(session_.*flag);
    show(session_.*flag);
    session_.PlaySound("click.wav");
  };
}

}  // namespace windows
