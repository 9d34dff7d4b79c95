/*
 * Turns two server messages into label captions in a window built from the control table here.
 * ShowVitals computes sums and looks up titles from the status, while ShowCharValues copies
 * thirteen numbers straight into their labels. The two write different labels, so the messages can
 * come in either order and neither undoes the other. No value is kept apart from the captions,
 * which Value reads back.
 */
#include "windows/char_attrib_window.h"

#include <algorithm>

#include "graphics/glyph_font.h"
#include "net/server_messages.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "ui/a2_controls.h"

namespace windows {

using shell::Hundredths;
using ui::TControlDesc;
using ui::TKind;

namespace {

// Paired by index with the values array in ShowCharValues, so both must keep the same length and
// order. This order differs from the window's table below: lblRecovery comes before lblAccuracy
// here.
const char* const kDetailLabels[] = {
    "lblAttackSpeed", "lblAvoid",      "lblRecovery",  "lblAccuracy",  "lblKeepRecovery",
    "lblDamageBody",  "lblDamageHead", "lblDamageArm", "lblDamageLeg", "lblArmorBody",
    "lblArmorHead",   "lblArmorArm",   "lblArmorLeg"};

TControlDesc Value(const char* name, int left, int top, int width = 40, int height = 11) {
  return {.kind = TKind::kLabel,
          .name = name,
          .left = left,
          .top = top,
          .width = width,
          .height = height};
}

// The labels are found by name, so a name changed here must change in ShowVitals or kDetailLabels
// too.
const TControlDesc kCharAttrib[] = {
    Value("lblEnergy", 96, 33, 56, 12),
    Value("lblEnergyName", 175, 33, 56, 12),
    Value("lblAttackSpeed", 75, 59),
    Value("lblAvoid", 75, 76),
    Value("lblAccuracy", 75, 93),
    Value("lblRecovery", 190, 73),
    Value("lblKeepRecovery", 190, 90),
    Value("lblDamageBody", 75, 121),
    Value("lblDamageHead", 75, 138),
    Value("lblDamageArm", 75, 155),
    Value("lblDamageLeg", 75, 172),
    Value("lblArmorBody", 190, 121),
    Value("lblArmorHead", 190, 138),
    Value("lblArmorArm", 190, 155),
    Value("lblArmorLeg", 190, 172),
    Value("lblInPower", 75, 198),
    Value("lblOutPower", 75, 215),
    Value("lblMagic", 75, 232),
    Value("lblLife", 75, 249),
    Value("lblDefaultValue", 75, 266),
    Value("lblAttribTotal", 176, 210),
    Value("lblShoutLevel", 176, 236, 56, 12),
    {.kind = TKind::kButton,
     .name = "btnClose",
     .left = 185,
     .top = 264,
     .width = 40,
     .height = 20,
     .caption = "닫기"},
};

const ui::TWindowDesc kCharAttribWindow = {.name = "TfrmCharAttrib",
                                           .left = 10,
                                           .top = 10,
                                           .width = 248,
                                           .height = 298,
                                           .image_file = "CharAttrib.bmp",
                                           .controls = kCharAttrib};

}  // namespace

TfrmCharAttrib::TfrmCharAttrib(shell::TSession& session, const ui::TUiContext& ctx)
    : session_(session), window_(std::make_unique<ui::TWindow>(kCharAttribWindow, ctx)) {
  ui::TA2Button& close = window_->Get<ui::TA2Button>("btnClose");
  ui::UseDrawnFaces(close);
  // FocusChat is read at each click, so it can be installed after construction; left empty, the
  // button just hides the window.
  close.OnClick = [this] {
    window_->Form().Hide();
    if (FocusChat) FocusChat();
  };
}

TfrmCharAttrib::~TfrmCharAttrib() = default;

bool TfrmCharAttrib::Visible() const { return window_->Form().Visible; }

const std::string& TfrmCharAttrib::Value(const std::string& label) const {
  return window_->Get<ui::TA2Label>(label).Caption;
}

// Takes the last rank whose from is not above e, so the table must stay in rising order. With e =
// 12500 the rows 4000, 8000 and 12000 match in turn and the third title stays. 300000 still has a
// title, 300001 has none.
std::string TfrmCharAttrib::EnergyTitle(uint32_t e) const {
  struct Rank {
    uint32_t from;
    const char* title;
  };
  static const Rank kRanks[] = {{4000, "초입경"},    {8000, "조화경"},     {12000, "현묘경"},
                                {18000, "생사경"},   {26000, "해탈경"},    {36000, "무위경"},
                                {48000, "신화경"},   {62000, "무념무상"},  {78000, "천인합일"},
                                {96000, "지존무상"}, {116000, "일념통천"}, {138000, "공전절후"},
                                {162000, "태산북두"}};
  if (e < 4000 || e > 300000) return {};
  const char* title = kRanks[0].title;
  for (const Rank& r : kRanks)
    if (e >= r.from) title = r.title;
  return window_->Ui().Text(title);
}

// Bounds in hundredths: below 33000 gives 1, to 36999 gives 2, to 40999 gives 3, to 44999 gives 4,
// to 48999 gives 5, to 99999 gives 6. From 100000 on, n is 0 and the text is empty.
std::string TfrmCharAttrib::ShoutLevel(int64_t t) const {
  int n = 0;
  if (t < 33000) {
    n = 1;
  } else if (t <= 36999) {
    n = 2;
  } else if (t < 41000) {
    n = 3;
  } else {
    const int64_t f = t - 41000;
    n = f < 4000 ? 4 : f < 8000 ? 5 : f <= 58999 ? 6 : 0;
  }
  return n == 0 ? std::string() : std::to_string(n) + window_->Ui().Text("단계");
}

void TfrmCharAttrib::ShowVitals(const net::SVitals& v) {
  auto set = [this](const char* label, std::string text) {
    window_->Get<ui::TA2Label>(label).Caption = std::move(text);
  };
  const int64_t a = v.age, p = v.inner_power_max, o = v.outer_power_max, m = v.magic_max;
  set("lblInPower", Hundredths(p));
  set("lblOutPower", Hundredths(o));
  set("lblMagic", Hundredths(m));
  set("lblLife", Hundredths(a + 2100));
  set("lblDefaultValue", Hundredths(a / 2 + 600));
  // Repeats the life and default value formulas above, so a change to one must be made in both
  // places. With age 1001 and the three powers at 2000 each, it is 500 + 600 + 6000 + 1001 + 2100
  // = 10201; the halving drops the odd hundredth.
  const int64_t total = (a / 2 + 600) + p + o + m + a + 2100;
  set("lblAttribTotal", Hundredths(total));
  set("lblEnergy", Hundredths(v.energy_max));
  set("lblShoutLevel", ShoutLevel(total));
  set("lblEnergyName", EnergyTitle(v.energy_max));
}

void TfrmCharAttrib::ShowCharValues(const net::SCharacterDetails& m) {
  const uint16_t values[] = {m.attack_speed,  m.avoidance,   m.recovery,    m.accuracy,
                             m.keep_recovery, m.body_damage, m.head_damage, m.arm_damage,
                             m.leg_damage,    m.body_armour, m.head_armour, m.arm_armour,
                             m.leg_armour};
  for (size_t i = 0; i < std::size(values); ++i)
    window_->Get<ui::TA2Label>(kDetailLabels[i]).Caption = std::to_string(values[i]);
}

}  // namespace windows
