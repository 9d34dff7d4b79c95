/*
 * Runs the crafting window: four material slots, a slot for the made item, a tool picture and a
 * progress bar. Server messages fill the slots and the tool; Make sends a start or a stop and sets
 * busy_, which holds back slot redraws, and the server's start message sets making_. From then on
 * the paint handler calls Advance, which moves the bar, sounds, tool frames and slots by the clock
 * until FinishMaking redraws the slots and frees the buttons. slots_ holds the latest contents
 * throughout, even while the labels lag behind.
 */
#include "windows/skill_window.h"

#include <algorithm>

#include "graphics/glyph_font.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/clock.h"
#include "scene/char_list.h"
#include "shell/log.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "ui/a2_controls.h"
#include "ui/a2_form.h"
#include "ui/pictures.h"

namespace windows {

using graphics::Pack;
using graphics::TA2Image;
using ui::TControlDesc;
using ui::TKind;

namespace {

const uint16_t kResultColour = Pack(22, 22, 0);
// Ticks are hundredths of a second: the flash lasts 1.5 seconds and the tool moves at most ten
// frames a second.
constexpr int32_t kFlashTicks = 150;
constexpr int32_t kFrameTicks = 10;
// A make the server did not start within this time was refused: the slots show again.
constexpr int32_t kRefusedAfter = 300;

const TControlDesc kSkill[] = {
    {.kind = TKind::kLabel,
     .name = "lblJobKind",
     .left = 18,
     .top = 7,
     .width = 48,
     .height = 15,
     .centred = true},
    {.kind = TKind::kLabel,
     .name = "lblJobGrade",
     .left = 23,
     .top = 27,
     .width = 36,
     .height = 15,
     .centred = true},
    {.kind = TKind::kLabel,
     .name = "A2Label3",
     .left = 9,
     .top = 48,
     .width = 24,
     .height = 15,
     .caption = "재능"},
    {.kind = TKind::kLabel,
     .name = "lblJobPoint",
     .left = 37,
     .top = 48,
     .width = 36,
     .height = 15,
     .right = true},
    {.kind = TKind::kILabel, .name = "imgTool", .left = 76, .top = 4, .width = 60, .height = 60},
    {.kind = TKind::kProgressBar,
     .name = "MakingProgress",
     .left = 19,
     .top = 69,
     .width = 112,
     .height = 9},
    {.kind = TKind::kButton,
     .name = "btnMake",
     .left = 16,
     .top = 84,
     .width = 36,
     .height = 19,
     .caption = "제작"},
    {.kind = TKind::kButton,
     .name = "btnClose",
     .left = 16,
     .top = 104,
     .width = 36,
     .height = 19,
     .caption = "닫기"},
    {.kind = TKind::kILabel,
     .name = "material1",
     .left = 56,
     .top = 86,
     .width = 33,
     .height = 33,
     .tag = 0},
    {.kind = TKind::kILabel,
     .name = "material2",
     .left = 96,
     .top = 86,
     .width = 33,
     .height = 33,
     .tag = 1},
    {.kind = TKind::kILabel,
     .name = "material3",
     .left = 56,
     .top = 125,
     .width = 33,
     .height = 33,
     .tag = 2},
    {.kind = TKind::kILabel,
     .name = "material4",
     .left = 96,
     .top = 125,
     .width = 33,
     .height = 33,
     .tag = 3},
    {.kind = TKind::kILabel,
     .name = "MadeItem",
     .left = 17,
     .top = 127,
     .width = 33,
     .height = 33,
     .tag = 4},
};

const ui::TWindowDesc kSkillWindow = {.name = "TfrmSkill",
                                      .left = 630 - 180 - 148,
                                      .top = 10,
                                      .width = 148,
                                      .height = 167,
                                      .image_file = "skill.bmp",
                                      .controls = kSkill};

// In slot order: an index into this table is also the index into slots_, slot_labels_ and the
// vanish times, and the slot number in material messages.
const char* const kSlotNames[] = {"material1", "material2", "material3", "material4", "MadeItem"};

// "work.snd" -> "work.wav".
std::string AsWave(const std::string& name) {
  // Only the text after the last dot is replaced, and a name without a dot just gains ".wav".
  const size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".wav";
}

// The progress bar's filling: a gold band, lighter at the top.
TA2Image ProgressPicture(int w, int h) {
  TA2Image img(w, h);
  for (int y = 0; y < h; ++y) {
    // Falls from 31 in row 0 to 15 in row 8 of the 9 pixel bar; from row 16 on it would be
    // negative. By whole-number division row 0 is Pack(31, 23, 7).
    const int level = 31 - y * 2;
    ui::pictures::Fill(img, 0, y, w, 1, Pack(level, level * 3 / 4, level / 4));
  }
  return img;
}

}  // namespace

// ---- The skill window ----

TfrmSkill::TfrmSkill(shell::TSession& session, const ui::TUiContext& ctx, ui::TDragItem& drag_item)
    : session_(session),
      drag_item_(drag_item),
      window_(std::make_unique<ui::TWindow>(kSkillWindow, ctx)) {
  ui::TWindow& w = *window_;
  progress_ = &w.Get<ui::TA2ProgressBar>("MakingProgress");
  progress_->MaxValue = 1000;
  progress_->SetPicture(ProgressPicture(112, 9));
  make_ = &w.Get<ui::TA2Button>("btnMake");
  close_ = &w.Get<ui::TA2Button>("btnClose");
  ui::UseDrawnFaces(*make_);
  ui::UseDrawnFaces(*close_);
  make_->OnClick = [this] { Make(); };
  close_->OnClick = [this] { window_->Form().Hide(); };
  tool_ = &w.Get<ui::TA2ILabel>("imgTool");
  talent_ = &w.Get<ui::TA2Label>("lblJobPoint");
  talent_->Alignment = ui::TTextAlign::kRight;
  for (const char* n : {"lblJobKind", "lblJobGrade", "A2Label3"})
    w.Get<ui::TA2Label>(n).Shadow = true;
  for (int i = 0; i < kSlots; ++i) SetUpSlot(i);
  auto manufacture = [this] {
    if (OpenManufacture) OpenManufacture(Craft(), Grade());
  };
  tool_->OnDblClick = manufacture;
  tool_->OnMouseDown = [manufacture](platform::MouseButton b, int, int) {
    if (b == platform::MouseButton::kRight) manufacture();
  };
  tool_->OnMouseMove = [this](int, int) { session_.StatusText = tool_->Hint; };
  w.Form().OnShow = [this] { progress_->Value = 0; };
  w.Form().OnHide = [this] {
    if (OnHidden) OnHidden();
  };
  w.Painter().OnAdxPaint = [this](TA2Image& image) {
    const int32_t now = Now();
    // Painting drives the timing, and Advance runs first so that the frame drawn below is the
    // current one.
    Advance(now);
    if (const TA2Image* frame = tool_lib_.Images(tool_frame_)) {
      const auto [x, y] = tool_->OriginInForm();
      image.Draw(frame, x + (tool_->Width - frame->Width()) / 2,
                 y + (tool_->Height - frame->Height()) / 2, true);
    }
  };
}

TfrmSkill::~TfrmSkill() = default;

bool TfrmSkill::Visible() const { return window_->Form().Visible; }
const std::string& TfrmSkill::Craft() const {
  return window_->Get<ui::TA2Label>("lblJobKind").Caption;
}
const std::string& TfrmSkill::Grade() const {
  return window_->Get<ui::TA2Label>("lblJobGrade").Caption;
}
int32_t TfrmSkill::Now() const { return platform::TicksOf(session_.clock); }

// Wires one slot as a drop target for inventory items and as a drag source of its own. Nothing
// here changes slots_: a drop only sends a message, and the slot changes when a material message
// arrives.
void TfrmSkill::SetUpSlot(int i) {
  ui::TA2ILabel& l = window_->Get<ui::TA2ILabel>(kSlotNames[i]);
  slot_labels_[static_cast<size_t>(i)] = &l;
  l.OnDragOver = [](toolkit::TDragObject& o, int, int) {
    return ui::DraggedFrom(o, ui::drag::kInventory) != nullptr;
  };
  // A drop on any of the material slots sends slot 0, so the place among them is not passed on;
  // the made-item slot sends its own index.
  l.OnDragDrop = [this, i](toolkit::TDragObject& o, int, int) {
    if (const ui::TDragItem* d = ui::DraggedFrom(o, ui::drag::kInventory))
      session_.SendData(net::WriteMessage(ui::DropMessage(
          *d, ui::drag::kSkillMaterial, static_cast<int16_t>(i == kMadeSlot ? kMadeSlot : 0))));
  };
  l.OnStartDrag = [this, i, &l]() -> toolkit::TDragObject* {
    if (!l.A2Image()) return nullptr;
    drag_item_ = ui::TDragItem{};
    drag_item_.SourceSlot = i;
    drag_item_.SourceKind = ui::drag::kSkillMaterial;
    return &drag_item_;
  };
  l.OnMouseDown = [this, i, &l](platform::MouseButton b, int, int) {
    if (b == platform::MouseButton::kRight && !l.Hint.empty() && QueueMouseEvent)
      QueueMouseEvent(42, ui::drag::kSkillMaterial, static_cast<uint16_t>(i));
  };
  l.OnDblClick = [this, i] {
    if (!DropOnInventory) return;
    ui::TDragItem d;
    d.SourceSlot = i;
    d.SourceKind = ui::drag::kSkillMaterial;
    DropOnInventory(d);
  };
  l.OnMouseMove = [this, &l](int, int) { session_.StatusText = l.Hint; };
}

// Copies slots_[i] to its label. A count of 3 gives the hint "name:3"; a count of 1 or 0 gives the
// name alone.
void TfrmSkill::ShowSlot(int i) {
  const TSkillSlot& s = slots_[static_cast<size_t>(i)];
  ui::TA2ILabel& l = *slot_labels_[static_cast<size_t>(i)];
  const scene::TDye d = scene::DyeOf(s.SlotColour);
  l.DyeColor = d.tint;
  l.DyeBrightness = static_cast<int16_t>(d.brightness);
  const TA2Image* picture = s.SlotImage != 0 && ItemImage ? ItemImage(s.SlotImage) : nullptr;
  l.SetA2Image(picture);
  if (s.SlotImage == 0) l.SetBackColor(0);
  l.Hint = s.SlotCount > 1 ? s.SlotName + ":" + std::to_string(s.SlotCount) : s.SlotName;
}

bool TfrmSkill::HasMadeItem() const {
  const TSkillSlot& s = slots_[kMadeSlot];
  return s.SlotImage != 0 || !s.SlotName.empty();
}

bool TfrmSkill::AllEmpty() const {
  return std::all_of(slots_.begin(), slots_.end(),
                     [](const TSkillSlot& s) { return s.SlotImage == 0; });
}

void TfrmSkill::LoadTool() {
  if (tool_library_name_ == loaded_library_) return;
  // Noted before the read, so a file that fails is logged once and not tried again until another
  // tool is named.
  loaded_library_ = tool_library_name_;
  tool_lib_.Clear();
  if (tool_lib_.LoadFromFile(session_.files, tool_library_name_) !=
      graphics::TA2ImageLib::Load::kComplete)
    session_.Log.Write(1, "tool animation " + tool_library_name_ + " could not be read whole");
}

std::string TfrmSkill::TalentShown() const {
  return session_.Talent ? shell::Hundredths(*session_.Talent) : std::string();
}

void TfrmSkill::ApplySkillMessage(const net::SSkillWindow& m) {
  window_->Get<ui::TA2Label>("lblJobKind").Caption = m.trade;
  window_->Get<ui::TA2Label>("lblJobGrade").Caption = m.grade;
  talent_->Caption = TalentShown();
  // At least two digits: tool 7 gives "m07.qln", tool 12 gives "m12.qln".
  tool_library_name_ = "m" + std::to_string(m.tool / 10) + std::to_string(m.tool % 10) + ".qln";
  LoadTool();
  tool_->Hint = m.hint;
  tool_frame_ = 0;
  point_flash_start_ = 0;
  window_->Form().Show();
}

// Starts the timed run that Advance carries on. The result text and the second sound are kept for
// FinishMaking, and both buttons stay locked until then.
void TfrmSkill::ApplySkillMessage(const net::SManufactureStarts& m) {
  const int32_t now = Now();
  make_start_ = now;
  making_ = true;
  make_->Enabled = false;
  close_->Enabled = false;
  result_text_ = m.text;
  work_sound_ = AsWave(m.first_sound);
  done_sound_ = AsWave(m.second_sound);
  session_.PlaySound(work_sound_);
  sound_stage_ = 2;
  tool_frame_ = 0;
  last_frame_tick_ = now;
}

void TfrmSkill::ApplySkillMessage(const net::SMaterialSlot& m) {
  // The slot number comes from the message and indexes an array, so numbers past the end are
  // dropped.
  if (m.slot >= kSlots) return;
  TSkillSlot& s = slots_[m.slot];
  s.SlotImage = m.image;
  s.SlotColour = m.colour;
  s.SlotCount = static_cast<int32_t>(m.count);
  s.SlotName = m.name;
  // While busy_ is set the new contents are only stored, so the labels keep the old materials for
  // the vanishing; FinishMaking or the refusal check in Advance shows them.
  if (!busy_) ShowSlot(m.slot);
}

// Sends a stop when a made item lies in its slot, otherwise a start; with all slots empty it sends
// nothing and leaves busy_ clear.
void TfrmSkill::Make() {
  if (HasMadeItem()) {
    session_.SendData(net::WriteMessage(net::CManufactureStop{}));
  } else if (AllEmpty()) {
    return;
  } else {
    session_.SendData(net::WriteMessage(net::CManufactureStart{}));
  }
  progress_->Value = 0;
  busy_ = true;
  busy_since_ = Now();
}

void TfrmSkill::FinishMaking(int32_t now) {
  // Brings the labels up to what arrived during the run and shows again those that Advance hid.
  for (int i = 0; i < kSlots; ++i) {
    ShowSlot(i);
    slot_labels_[static_cast<size_t>(i)]->Visible = true;
  }
  busy_ = false;
  making_ = false;
  session_.AddChat(result_text_, kResultColour);
  make_->Enabled = true;
  close_->Enabled = true;
  // The label still holds the talent from before the run, so a difference means it changed and
  // starts the flash.
  const std::string talent = TalentShown();
  if (talent_->Caption != talent) {
    talent_->Caption = talent;
    point_flash_start_ = now;
  }
  session_.PlaySound(done_sound_);
  progress_->Value = 0;
}

void TfrmSkill::Advance(int32_t now) {
  // The talent label flashes for a moment after it changed.
  if (point_flash_start_ == 0) {
    talent_->FontColor = ui::TA2Form::kWhite;
  } else if (point_flash_start_ + kFlashTicks < now) {
    talent_->FontColor = ui::TA2Form::kWhite;
    point_flash_start_ = 0;
  } else {
    talent_->FontColor = static_cast<uint16_t>(session_.Random(32767));
  }
  // making_ tells an accepted start from silence; a stop also sets busy_ and ends here when no
  // start follows.
  if (busy_ && !making_ && now - busy_since_ > kRefusedAfter) {
    busy_ = false;
    for (int i = 0; i < kSlots; ++i) ShowSlot(i);
  }
  if (!making_) {
    tool_frame_ = 0;
    return;
  }
  const int32_t c = now - make_start_;
  // Fast up to 900, then slower: c = 100 gives 300, c = 300 gives 900 and c = 400 gives 300 / 10 +
  // 900 = 930. Both parts meet at 900, so the bar does not jump.
  progress_->Value = c < 300 ? 3 * c : (3 * c - 900) / 10 + 900;
  // One stage is handled per call, so a late paint past 450 plays the sound now and once more at
  // the next call.
  if (sound_stage_ == 2 && c >= 230) {
    session_.PlaySound(work_sound_);
    sound_stage_ = 1;
  } else if (sound_stage_ == 1 && c >= 450) {
    session_.PlaySound(work_sound_);
    sound_stage_ = 0;
  }
  // The made-item slot goes first, then the materials one by one.
  const int32_t vanish[] = {150, 250, 350, 450, 50};
  // At c = 200 the times 50 and 150 have passed, so the made item and the first material are
  // hidden.
  for (int i = 0; i < kSlots; ++i)
    if (c > vanish[i]) slot_labels_[static_cast<size_t>(i)]->Visible = false;
  if (c > kMakingTicks) {
    FinishMaking(now);
    tool_frame_ = 0;
    return;
  }
  if (now - last_frame_tick_ >= kFrameTicks) {
    last_frame_tick_ = now;
    const int count = tool_lib_.Count();
    // Wraps to 0 after the last frame; an empty library stays at 0, which avoids a division by
    // zero.
    tool_frame_ = count > 0 ? (tool_frame_ + 1) % count : 0;
  }
}

}  // namespace windows
