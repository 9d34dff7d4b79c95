/*
 * Lets the player put together a martial art from a name, one of five kinds and fifteen numbers in
 * four groups, and sends it to the server. One table of fields drives the layout, the default
 * values, the group sums and the order in which Return walks through the fields. OpenMagicCreation
 * shows the window with the defaults; a click on a field then shows the rule of its group with the
 * present sum. The sums are for the player to read: Ok compares the name with a local list and
 * sends the numbers as they stand. Cancel sends an answer of 0 instead.
 */
#include "windows/magic_creation.h"

#include <deque>
#include <vector>

#include "data/string_db.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/input.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"
#include "ui/pictures.h"

namespace windows {

using ui::TControlDesc;
using ui::TKind;

namespace {

// One edit field: its control name, its place in the window, the text Reset puts in and the group
// whose sum ShowRule displays.
struct TField {
  const char* name;
  int left, top;
  const char* value;  // the default
  int group;          // 0 the name, 1 to 4 the value groups
};

// The position in this table is the field's order number everywhere: in fields_, in the Return
// key's path and in the calls v(1) to v(15) in Ok. Moving a row therefore sends its value under
// another name. The defaults meet the rules: 50 + 50 = 100 for groups 1 and 2, 3 * 20 + 48 + 3 *
// 40 = 228 for group 3 and 4 * 20 = 80 for group 4.
const TField kFieldTable[TFrmMuMagicOffer::kFields] = {
    {"A2EditMunpaName", 153, 79, "", 0},     {"A2EditSpeed", 94, 146, "50", 1},
    {"A2EditDamegeBody", 174, 146, "50", 1}, {"A2EditRecovery", 252, 146, "50", 2},
    {"A2EditAvoid", 333, 146, "50", 2},      {"A2EditDamageHead", 94, 164, "20", 3},
    {"A2EditDamageArm", 174, 164, "20", 3},  {"A2EditDamageLeg", 252, 164, "20", 3},
    {"A2EditArmorBody", 333, 164, "48", 3},  {"A2EditArmorHead", 94, 183, "40", 3},
    {"A2EditArmorArm", 174, 183, "40", 3},   {"A2EditArmorLeg", 252, 183, "40", 3},
    {"A2EditOutPower", 174, 201, "20", 4},   {"A2EditInPower", 94, 201, "20", 4},
    {"A2EditMagicPower", 252, 201, "20", 4}, {"A2EditLife", 333, 201, "20", 4},
};

const int kKindX[TFrmMuMagicOffer::kKinds] = {48, 108, 169, 232, 292};
// The marker stands one pixel to the left of the kind's caption, as in 47 for 48.
const int kMarkerX[TFrmMuMagicOffer::kKinds] = {47, 107, 168, 231, 291};
constexpr uint32_t kEditColour = 657930;
constexpr uint16_t kMessageColour = 3171;

// Built once, on the first call, and kept until the program ends, so the reference stays valid for
// every window made from it.
const ui::TDescriptionTable& Description() {
  static const ui::TDescriptionTable table = [] {
    ui::TDescriptionTable t;
    // The field captions: the name's, the kind's, the five kinds, then one left of each value.
    t.rows.push_back({.kind = TKind::kILabel,
                      .name = t.Name("A2ILabel0"),
                      .left = 88,
                      .top = 78,
                      .width = 60,
                      .height = 14});
    t.rows.push_back({.kind = TKind::kILabel,
                      .name = t.Name("A2ILabel1"),
                      .left = 48,
                      .top = 103,
                      .width = 60,
                      .height = 14});
    for (int k = 0; k < TFrmMuMagicOffer::kKinds; ++k)
      t.rows.push_back({.kind = TKind::kILabel,
                        .name = t.Name("A2ILabel" + std::to_string(2 + k)),
                        .left = kKindX[k],
                        .top = 121,
                        .width = 45,
                        .height = 14,
                        .tag = k});
    // The numbers continue after the five kinds: field 1 gets A2ILabel7 and field 15 gets
    // A2ILabel21. That makes 22 captions with A2ILabel0, the count the constructor's picture loop
    // uses. Each caption ends two pixels before its field: for a field at 94 it runs from 44 to
    // 92.
    for (int f = 1; f < TFrmMuMagicOffer::kFields; ++f)
      t.rows.push_back({.kind = TKind::kILabel,
                        .name = t.Name("A2ILabel" + std::to_string(6 + f)),
                        .left = kFieldTable[f].left - 50,
                        .top = kFieldTable[f].top,
                        .width = 48,
                        .height = 13});
    t.rows.push_back({.kind = TKind::kILabel,
                      .name = "A2ILabelCaption",
                      .left = 116,
                      .top = 51,
                      .width = 173,
                      .height = 20});
    t.rows.push_back({.kind = TKind::kILabel,
                      .name = "A2ILabelMagic",
                      .left = kMarkerX[0],
                      .top = 121,
                      .width = 19,
                      .height = 15,
                      .visible = false});
    t.rows.push_back({.kind = TKind::kButton,
                      .name = "A2ButtonOk",
                      .left = 328,
                      .top = 226,
                      .width = 44,
                      .height = 25});
    t.rows.push_back({.kind = TKind::kButton,
                      .name = "A2ButtonCancel",
                      .left = 328,
                      .top = 253,
                      .width = 44,
                      .height = 25});
    t.rows.push_back({.kind = TKind::kLabel,
                      .name = "A2LabelMsg1",
                      .left = 42,
                      .top = 232,
                      .width = 270,
                      .height = 13,
                      .font_color = kMessageColour});
    t.rows.push_back({.kind = TKind::kLabel,
                      .name = "A2LabelMsg2",
                      .left = 42,
                      .top = 248,
                      .width = 270,
                      .height = 13,
                      .font_color = kMessageColour});
    // Names may have up to 20 characters and values two, so a value is at most 99.
    for (int f = 0; f < TFrmMuMagicOffer::kFields; ++f)
      t.rows.push_back({.kind = TKind::kEdit,
                        .name = kFieldTable[f].name,
                        .left = kFieldTable[f].left,
                        .top = kFieldTable[f].top,
                        .width = f == 0 ? 72 : 28,
                        .height = 13,
                        .max_length = f == 0 ? 20 : 2,
                        .edit_color = kEditColour});
    t.SetWindow({.name = "TFrmMuMagicOffer",
                 .left = 0,
                 .top = 0,
                 .width = 400,
                 .height = 329,
                 .image_file = "mubase.bmp",
                 .transparent = true,
                 .controls = {}});
    return t;
  }();
  return table;
}

}  // namespace

TFrmMuMagicOffer::TFrmMuMagicOffer(shell::TSession& session, const ui::TUiContext& ctx,
                                   const graphics::TA2ImageLib* munetc)
    : session_(session), window_(std::make_unique<ui::TWindow>(Description().window, ctx)) {
  ui::TWindow& w = *window_;
  // Without the picture library each lookup gives null, and the controls are still created and
  // wired up.
  auto image = [munetc](int index) { return munetc ? munetc->Images(index) : nullptr; };
  // Captions 0 to 21 take pictures 75 to 96 in order, so the numbering of the captions has to
  // follow that of the library.
  for (int i = 0; i < 22; ++i)
    w.Get<ui::TA2ILabel>("A2ILabel" + std::to_string(i)).SetA2Image(image(75 + i));
  w.Get<ui::TA2ILabel>("A2ILabelCaption").SetA2Image(image(74));
  KindMarker().SetA2Image(image(99));
  ui::TA2Button& ok = w.Get<ui::TA2Button>("A2ButtonOk");
  ok.SetUpA2Image(image(97));
  ok.SetDownA2Image(image(98));
  ok.OnClick = [this] { Ok(); };
  ui::TA2Button& cancel = w.Get<ui::TA2Button>("A2ButtonCancel");
  cancel.SetUpA2Image(image(41));
  cancel.SetDownA2Image(image(42));
  cancel.OnClick = [this] { Cancel(); };
  for (int k = 0; k < kKinds; ++k)
    w.Get<ui::TA2ILabel>("A2ILabel" + std::to_string(2 + k)).OnClick = [this, k] { ChooseKind(k); };
  // Each field sits in a light well on the parchment, so that its dark text reads.
  w.Painter().OnAdxPaintStart = [](graphics::TA2Image& image) {
    for (int f = 0; f < kFields; ++f) {
      const int width = f == 0 ? 72 : 28;
      // The dark fill goes first and the light one covers all of it but one pixel at the left and
      // one at the top, which gives the sunken edge. For the field at 94, 28 wide, the dark fill
      // spans 91 to 122 and the light one 92 to 122. In the other order the dark would hide the
      // light.
      ui::pictures::Fill(image, kFieldTable[f].left - 3, kFieldTable[f].top - 2, width + 4, 17,
                         graphics::Pack(15, 11, 6));
      ui::pictures::Fill(image, kFieldTable[f].left - 2, kFieldTable[f].top - 1, width + 3, 16,
                         graphics::Pack(30, 28, 23));
    }
  };
  for (int f = 0; f < kFields; ++f) {
    ui::TA2Edit& e = w.Get<ui::TA2Edit>(kFieldTable[f].name);
    // These pointers refer to controls that belong to window_, and they are stored in table order
    // so that an order number can serve as the index.
    fields_[static_cast<size_t>(f)] = &e;
    e.OnMouseDown = [this, f](platform::MouseButton, int, int) { ShowRule(f); };
    e.OnKeyDown = [this, f](int& key, uint32_t) {
      if (key != platform::vk::kReturn) return;
      // Return is used up here, so that nothing after this handler acts on it. It leads to the
      // next field, and from the last one to the chat line.
      key = 0;
      if (f + 1 < kFields) {
        fields_[static_cast<size_t>(f + 1)]->SetFocus();
      } else if (FocusChat) {
        FocusChat();
      }
    };
  }
}

TFrmMuMagicOffer::~TFrmMuMagicOffer() = default;

bool TFrmMuMagicOffer::Visible() const { return window_->Form().Visible; }
// The order isn't checked: it has to be 0 to kFields - 1, and the same holds for ValueOf.
ui::TA2Edit& TFrmMuMagicOffer::Field(int order) { return *fields_[static_cast<size_t>(order)]; }
const std::string& TFrmMuMagicOffer::Message1() const {
  return window_->Get<ui::TA2Label>("A2LabelMsg1").Caption;
}
const std::string& TFrmMuMagicOffer::Message2() const {
  return window_->Get<ui::TA2Label>("A2LabelMsg2").Caption;
}
ui::TA2ILabel& TFrmMuMagicOffer::KindMarker() {
  return window_->Get<ui::TA2ILabel>("A2ILabelMagic");
}

int TFrmMuMagicOffer::ValueOf(int order) const {
  return shell::StrToIntSafe(fields_[static_cast<size_t>(order)]->Text());
}

// Starts at 1 because field 0 holds the name, not a number. The texts are read afresh on each
// call, so the sum includes what has just been typed.
int TFrmMuMagicOffer::Sum(int group) const {
  int sum = 0;
  for (int f = 1; f < kFields; ++f)
    if (kFieldTable[f].group == group) sum += ValueOf(f);
  return sum;
}

// Puts back the texts only. The kind chosen last and its marker stay as they were, also when the
// window is opened again.
void TFrmMuMagicOffer::Reset() {
  for (int f = 0; f < kFields; ++f) fields_[static_cast<size_t>(f)]->SetText(kFieldTable[f].value);
}

void TFrmMuMagicOffer::OpenMagicCreation() {
  toolkit::TForm& form = window_->Form();
  // Centres the window on row 181, and on column 230 while AttribVisible reports true or 320
  // otherwise. With a size of 400 by 329 that gives Top 181 - 164 = 17 and Left 30 or 120.
  form.Top = 181 - form.Height / 2;
  form.Left = (AttribVisible && AttribVisible() ? 230 : 320) - form.Width / 2;
  form.Show();
  Reset();
  window_->Get<ui::TA2Label>("A2LabelMsg1").Caption =
      window_->Ui().Text("문파무공이름을 적으시기 바랍니다.");
  window_->Get<ui::TA2Label>("A2LabelMsg2").Caption.clear();
  // The name field gets the focus last, once the form is shown and the defaults are in.
  fields_[0]->SetFocus();
}

// Only hides the window. Unlike Cancel it sends nothing to the server and leaves the focus alone.
void TFrmMuMagicOffer::CloseMagicCreation() { window_->Form().Hide(); }

// The sum is worked out at the moment of the call, so a number typed afterwards appears in the
// message only after another click on a field.
void TFrmMuMagicOffer::ShowRule(int order) {
  if (order < 0 || order >= kFields) return;
  const int group = kFieldTable[order].group;
  // Goes at the end of the rule: with 60 and 50 in group 1 it reads "(110)", next to the 100 the
  // rule asks for.
  auto sum = [this, group] { return "(" + std::to_string(Sum(group)) + ")"; };
  // Both start empty, so a rule of one line also clears the second label of what a longer rule
  // left there.
  std::string first, second;
  switch (group) {
    case 0:
      first = window_->Ui().Text("문파무공이름을 적으시기 바랍니다.");
      break;
    case 1:
      first = window_->Ui().Text("공격속도 + 몸통공격의 합은 100 이어야 합니다.") + sum();
      break;
    case 2:
      first = window_->Ui().Text("자세보정 + 회피율의 합은 100 이어야 합니다.") + sum();
      break;
    case 3:
      first = window_->Ui().Text("머리공격 + 팔공격 + 다리공격 + 몸통방어 + 머리방어");
      second = window_->Ui().Text("+ 팔방어 + 다리방어의 합은 228 이어야 합니다.") + sum();
      break;
    default:
      first = window_->Ui().Text("외공소모 + 내공소모 + 무공소모 +");
      second = window_->Ui().Text("활력소모의 합은 80 이어야 합니다.") + sum();
      break;
  }
  window_->Get<ui::TA2Label>("A2LabelMsg1").Caption = first;
  window_->Get<ui::TA2Label>("A2LabelMsg2").Caption = second;
}

void TFrmMuMagicOffer::ChooseKind(int kind) {
  // Keeps kind within the range of kMarkerX and of the cast to uint8_t.
  if (kind < 0 || kind >= kKinds) return;
  kind_ = static_cast<uint8_t>(kind);
  ui::TA2ILabel& marker = KindMarker();
  marker.Left = kMarkerX[kind];
  marker.Visible = true;
}

void TFrmMuMagicOffer::Ok() {
  const std::string& name = fields_[0]->Text();
  data::TUserStringDb used;
  // The list is read anew on every press. A name found in it is refused here: the message changes,
  // the name field is emptied, and the window stays open with nothing sent. If the file can't be
  // loaded, the comparison is skipped and the request goes out.
  if (used.LoadFromFile(session_.files, "ect\\Cdata.sdb")) {
    for (int i = 0; i < used.RowCount(); ++i)
      if (used.RowKey(i) == name) {
        window_->Get<ui::TA2Label>("A2LabelMsg1").Caption =
            window_->Ui().Text("Morvane에 적용될 무공명입니다.");
        fields_[0]->SetText("");
        return;
      }
  }
  net::CMartialArtCreation m;
  m.window = kWindowKind;
  m.name = name;
  m.kind = kind_;
  // The numbers passed to v are positions in kFieldTable, not places on the screen: 12 is
  // A2EditOutPower, although 13 stands to its left.
  auto v = [this](int order) { return static_cast<uint16_t>(ValueOf(order)); };
  m.speed = v(1);
  m.body_damage = v(2);
  m.recovery = v(3);
  m.avoidance = v(4);
  m.head_damage = v(5);
  m.arm_damage = v(6);
  m.leg_damage = v(7);
  m.body_armour = v(8);
  m.head_armour = v(9);
  m.arm_armour = v(10);
  m.leg_armour = v(11);
  m.outer_power = v(12);
  m.inner_power = v(13);
  m.magic_power = v(14);
  m.life = v(15);
  session_.SendData(net::WriteMessage(m));
  if (FocusChat) FocusChat();
  // The window closes as soon as the request is sent, without waiting for a reply.
  window_->Form().Hide();
}

// Tells the server that the window was given up, with the same window number that Ok uses, before
// hiding it.
void TFrmMuMagicOffer::Cancel() {
  net::CWindowAnswer a;
  a.window = kWindowKind;
  a.answer = 0;
  session_.SendData(net::WriteMessage(a));
  if (FocusChat) FocusChat();
  window_->Form().Hide();
}

}  // namespace windows
