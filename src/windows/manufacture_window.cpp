/*
 * Lets the player pick a product of a craft and sends the materials for it. OpenManufacture sets
 * the craft and grade, SelectOrder fills the goods buttons from the recipe book, and SelectGoods
 * lists the materials of the chosen recipe. SelectMaterials finds those materials through FindItem
 * and sends their slots, after which Run passes the make order on through PressMake. The steps
 * share the selected order, goods and gender, from which RecipeKey builds the book's key, so each
 * step relies on the ones before it. Captions that change are drawn in Paint over blank button
 * faces.
 */
#include "windows/manufacture_window.h"

#include <algorithm>
#include <charconv>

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

// For the chat lines that tell why SelectMaterials sent nothing.
const uint16_t kRefusalColour = Pack(24, 24, 0);
const uint16_t kSelectedColour = Pack(31, 31, 0);

// A face greyed out: every channel halved.
TA2Image Darkened(TA2Image img) {
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      const uint16_t p = img.Pixel(x, y);
      // A pixel of 0 stays 0, and the line below never turns another pixel into 0.
      if (p == 0) continue;
      // The mask removes the bit that each five bit channel would pass down to its neighbour when
      // shifted. The or then sets the lowest bit of every channel: 0x7FFF becomes 0x3DEF, and
      // 0x0001 becomes 0x0421 instead of 0.
      img.Row(y)[x] = static_cast<uint16_t>(((p >> 1) & 0x3DEF) | 0x0421);
    }
  return img;
}

// Reads the digits at the start, so "12x" gives 12. Empty text, a leading space or a number too
// large for int gives 0, which SelectMaterials takes as no count.
int ToInt(std::string_view text) {
  int value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() ? value : 0;
}

}  // namespace

namespace {

TControlDesc ManufactureRow(TKind kind, const char* name, int left, int top, int width, int height,
                            int tag = 0, const char* caption = "") {
  return {.kind = kind,
          .name = name,
          .left = left,
          .top = top,
          .width = width,
          .height = height,
          .caption = caption,
          .tag = tag};
}

struct ManufactureTable {
  std::vector<TControlDesc> rows;
  ui::TWindowDesc window;
};

const char* const kOrderButtons[] = {"btnOrder0", "btnOrder1", "btnOrder2", "btnOrder3"};
const char* const kGoodsButtons[] = {"btnGoods0", "btnGoods1", "btnGoods2", "btnGoods3",
                                     "btnGoods4", "btnGoods5", "btnGoods6", "btnGoods7",
                                     "btnGoods8", "btnGoods9"};
const char* const kMaterialLines[] = {"lblMaterial0", "lblMaterial1", "lblMaterial2",
                                      "lblMaterial3"};

// Built once, on the first call, and kept for the life of the program. The window description is
// filled in last, when all rows have been added.
const ManufactureTable& Manufacture() {
  static const ManufactureTable table = [] {
    ManufactureTable t;
    // The craft and the grade stand in the middle of their wells, clear of the edges.
    t.rows.push_back(ManufactureRow(TKind::kLabel, "lblJob", 48, 12, 57, 12));
    t.rows.back().centred = true;
    t.rows.push_back(ManufactureRow(TKind::kLabel, "lblGrade", 144, 12, 36, 12));
    t.rows.back().centred = true;
    for (int i = 0; i < TfrmSkillManufact::kOrders; ++i)
      t.rows.push_back(
          ManufactureRow(TKind::kButton, kOrderButtons[i], 14 + 52 * i, 40, 52, 25, i));
    t.rows.push_back(ManufactureRow(TKind::kButton, "btnMan", 28, 76, 64, 25, 0, "남자"));
    t.rows.push_back(ManufactureRow(TKind::kButton, "btnWoman", 28, 108, 64, 25, 1, "여자"));
    for (int i = 0; i < 4; ++i)
      t.rows.push_back(ManufactureRow(TKind::kLabel, kMaterialLines[i], 130, 76 + 15 * i, 84, 13));
    const int ys[] = {152, 179, 206, 233, 260};
    // Two columns of five: goods 0 to 4 stand at 26 and 5 to 9 at 128. Number 7 takes the right
    // column and ys[2] = 206.
    for (int i = 0; i < TfrmSkillManufact::kGoods; ++i)
      t.rows.push_back(
          ManufactureRow(TKind::kButton, kGoodsButtons[i], i < 5 ? 26 : 128, ys[i % 5], 80, 25, i));
    t.rows.push_back(ManufactureRow(TKind::kButton, "btnSelect", 20, 300, 60, 25, 0, "선택"));
    t.rows.push_back(ManufactureRow(TKind::kButton, "btnRun", 88, 300, 60, 25, 0, "제작"));
    t.rows.push_back(ManufactureRow(TKind::kButton, "btnClose", 156, 300, 60, 25, 0, "닫기"));
    t.window = ui::TWindowDesc{.name = "TfrmSkillManufact",
                               .left = 10,
                               .top = 10,
                               .width = 236,
                               .height = 336,
                               .image_file = "manufacture.bmp",
                               .controls = t.rows};
    return t;
  }();
  return table;
}

// The orders and the gendered flags go by the same index, which is also the number of the order
// button. An empty order name marks a button this craft does not use.
struct TCraft {
  const char* name;
  const char* orders[4];
  bool gendered[4];
};

const TCraft kCrafts[] = {
    {"연금술사", {"검", "도", "창", "도끼"}, {false, false, false, false}},
    {"복식가", {"활복", "갑옷", "", ""}, {true, true, false, false}},
    {"장인", {"삿갓", "갑박", "신발", "장갑"}, {true, true, true, false}},
    {"연단술사", {"기술약", "가공약", "", ""}, {false, false, false, false}},
};

// The table names go through Ui().Text before they are compared, so the job must be given in that
// same form. An unknown craft returns null, which callers have to check.
const TCraft* CraftOf(const ui::TUiContext& ui, const std::string& job) {
  for (const TCraft& c : kCrafts)
    if (ui.Text(c.name) == job) return &c;
  return nullptr;
}

}  // namespace

TfrmSkillManufact::TfrmSkillManufact(shell::TSession& session, const ui::TUiContext& ctx)
    : session_(session), window_(std::make_unique<ui::TWindow>(Manufacture().window, ctx)) {
  namespace pic = ui::pictures;
  // The order and goods faces carry no text because their words change with the craft and the
  // order; Paint writes them on top. The faces are kept as members since the Select methods swap
  // them later.
  order_up_ = pic::ButtonFace(&window_->Ui().Font(), 52, 25, "", false);
  order_down_ = pic::ButtonFace(&window_->Ui().Font(), 52, 25, "", true);
  goods_up_ = pic::ButtonFace(&window_->Ui().Font(), 80, 25, "", false);
  goods_disable_ = Darkened(pic::ButtonFace(&window_->Ui().Font(), 80, 25, "", false));
  man_up_ = pic::ButtonFace(&window_->Ui().Font(), 64, 25, window_->Ui().Text("남자"), false);
  woman_up_ = pic::ButtonFace(&window_->Ui().Font(), 64, 25, window_->Ui().Text("여자"), false);
  ui::TWindow& w = *window_;
  for (int i = 0; i < kOrders; ++i) {
    ui::TA2Button& b = OrderButton(i);
    b.SetUpImage(order_up_);
    b.SetDownImage(order_down_);
    b.OnClick = [this, i] { SelectOrder(i); };
  }
  for (int i = 0; i < kGoods; ++i) {
    ui::TA2Button& b = GoodsButton(i);
    b.SetUpImage(goods_up_);
    b.SetDownImage(pic::ButtonFace(&window_->Ui().Font(), 80, 25, "", true));
    b.OnClick = [this, i] { SelectGoods(i); };
  }
  for (int g = 0; g < 2; ++g) {
    ui::TA2Button& b = GenderButton(g);
    // The gender word is already drawn into the faces, so the button's own caption is emptied.
    b.Caption.clear();
    b.SetUpImage(g == 0 ? man_up_ : woman_up_);
    gender_down_[static_cast<size_t>(g)] = pic::ButtonFace(
        &window_->Ui().Font(), 64, 25, window_->Ui().Text(g == 0 ? "남자" : "여자"), true);
    b.SetDownImage(gender_down_[static_cast<size_t>(g)]);
    b.OnClick = [this, g] { SelectGender(g); };
  }
  for (const char* n : {"btnSelect", "btnRun", "btnClose"})
    ui::UseDrawnFaces(w.Get<ui::TA2Button>(n));
  w.Get<ui::TA2Button>("btnSelect").OnClick = [this] { SelectMaterials(); };
  w.Get<ui::TA2Button>("btnRun").OnClick = [this] { Run(); };
  w.Get<ui::TA2Button>("btnClose").OnClick = [this] { window_->Form().Hide(); };
  // Stays hidden until SelectMaterials has sent the materials.
  RunButton().Visible = false;
  for (const char* n : {"lblJob", "lblGrade"}) w.Get<ui::TA2Label>(n).Shadow = true;
  w.Painter().OnAdxPaint = [this](TA2Image& image) { Paint(image); };
}

TfrmSkillManufact::~TfrmSkillManufact() = default;

bool TfrmSkillManufact::Visible() const { return window_->Form().Visible; }
ui::TA2Button& TfrmSkillManufact::OrderButton(int i) {
  return window_->Get<ui::TA2Button>(kOrderButtons[i]);
}
ui::TA2Button& TfrmSkillManufact::GoodsButton(int i) {
  return window_->Get<ui::TA2Button>(kGoodsButtons[i]);
}
ui::TA2Button& TfrmSkillManufact::GenderButton(int g) {
  return window_->Get<ui::TA2Button>(g == 0 ? "btnMan" : "btnWoman");
}
ui::TA2Button& TfrmSkillManufact::RunButton() { return window_->Get<ui::TA2Button>("btnRun"); }
ui::TA2Label& TfrmSkillManufact::MaterialLine(int i) {
  return window_->Get<ui::TA2Label>(kMaterialLines[i]);
}

// A lower rank opens more recipes, because SelectOrder allows those whose grade is at least this
// number. Rank 5 allows grades 5, 7 and 9 but not 3. A grade not in the table gets 11, beyond all
// the ranks listed.
int TfrmSkillManufact::GradeRank(const std::string& grade) const {
  struct Rank {
    const char* name;
    int rank;
  };
  static const Rank kRanks[] = {{"대인", 1},   {"명인", 2},   {"달인", 3},
                                {"숙련공", 5}, {"기능공", 7}, {"무명공", 9}};
  for (const Rank& r : kRanks)
    if (window_->Ui().Text(r.name) == grade) return r.rank;
  return 11;
}

// Depends on both the craft and the selected order, so the answer can change with every
// SelectOrder. An unknown craft or no selected order counts as not gendered.
bool TfrmSkillManufact::Gendered() const {
  const TCraft* c = CraftOf(window_->Ui(), job_);
  return c && selected_order_ >= 0 && selected_order_ < kOrders && c->gendered[selected_order_];
}

void TfrmSkillManufact::OpenManufacture(const std::string& craft, const std::string& grade) {
  // The book is read when it is first opened: the start of the program does not wait for it.
  if (!recipes_tried_) {
    // Set before the load, so a book that cannot be read is tried and logged once, not on every
    // opening.
    recipes_tried_ = true;
    if (!recipes_.LoadFromFile(session_.files, "ect\\manufacture.qld"))
      session_.Log.Write(1, "the recipe book ect\\manufacture.qld could not be read");
  }
  job_ = craft;
  grade_rank_ = GradeRank(grade);
  window_->Get<ui::TA2Label>("lblJob").Caption = craft;
  window_->Get<ui::TA2Label>("lblGrade").Caption = grade;
  const TCraft* c = CraftOf(window_->Ui(), craft);
  // An unknown craft has its order names emptied and returns before Show is reached.
  if (!c) {
    orders_ = {};
    return;
  }
  // An empty table name is stored as an empty string without a lookup. SelectOrder and Paint take
  // that as an unused button.
  for (int i = 0; i < kOrders; ++i)
    orders_[static_cast<size_t>(i)] = c->orders[i][0] ? window_->Ui().Text(c->orders[i]) : "";
  // Each craft in the table has at least two orders, so just the last two buttons may need hiding.
  OrderButton(2).Visible = !orders_[2].empty();
  OrderButton(3).Visible = !orders_[3].empty();
  RunButton().Visible = false;
  // The job, the grade rank and the order names must be set by now, because SelectOrder filters
  // the book with them.
  SelectOrder(0);
  SelectGoods(-1);
  window_->Form().Show();
}

// Ignores a number out of range or an unused order and leaves the selection as it was. Otherwise
// the chosen goods and the material lines are cleared first, since they belonged to the former
// order.
void TfrmSkillManufact::SelectOrder(int i) {
  if (i < 0 || i >= kOrders || orders_[static_cast<size_t>(i)].empty()) return;
  selected_order_ = i;
  selected_goods_ = -1;
  for (int k = 0; k < 4; ++k) MaterialLine(k).Caption.clear();
  // The selected order gets the pressed face as its normal one, so it looks held down until
  // another is chosen.
  for (int k = 0; k < kOrders; ++k) OrderButton(k).SetUpImage(k == i ? order_down_ : order_up_);
  goods_ = {};
  int next = 0;
  // Rows for women are passed over, so goods with one row per gender take a single button.
  // RecipeKey finds the right row later from the chosen gender.
  const std::string woman = window_->Ui().Text("여");
  for (int row = 0; row < recipes_.RowCount() && next < kGoods; ++row) {
    const std::string key = recipes_.RowKey(row);
    if (recipes_.GetValue(key, "Job") != job_ ||
        recipes_.GetValue(key, "Order") != orders_[static_cast<size_t>(i)] ||
        recipes_.GetValue(key, "Sex") == woman)
      continue;
    goods_[static_cast<size_t>(next)] = recipes_.GetValue(key, "ViewName");
    ui::TA2Button& b = GoodsButton(next);
    // Goods above the player's grade still take a button, grey and disabled, so their names can be
    // read but not chosen.
    const bool allowed = recipes_.GetInteger(key, "Grade") >= grade_rank_;
    b.SetUpImage(allowed ? goods_up_ : goods_disable_);
    b.Enabled = allowed;
    ++next;
  }
  // Buttons left over are disabled too. Their names were emptied above, so SelectGoods would
  // refuse them as well.
  for (int k = next; k < kGoods; ++k) {
    GoodsButton(k).SetUpImage(goods_disable_);
    GoodsButton(k).Enabled = false;
  }
  const bool gendered = Gendered();
  GenderButton(0).Visible = gendered;
  GenderButton(1).Visible = gendered;
}

// Builds the book's key from the selection. Goods without gender use their view name as the key;
// gendered goods put the word for man or woman in front. The book's keys must follow this form or
// the lookup finds no materials. Without selected goods the key is empty.
std::string TfrmSkillManufact::RecipeKey() const {
  if (selected_goods_ < 0 || selected_goods_ >= kGoods) return {};
  const std::string& goods = goods_[static_cast<size_t>(selected_goods_)];
  if (!Gendered()) return goods;
  return window_->Ui().Text(gender_ == 1 ? "여자" : "남자") + goods;
}

void TfrmSkillManufact::SelectGoods(int i) {
  // An unused button leaves the former selection standing, while a negative number clears it.
  if (i >= kGoods || (i >= 0 && goods_[static_cast<size_t>(i)].empty())) return;
  selected_goods_ = i < 0 ? -1 : i;
  for (int k = 0; k < 4; ++k) MaterialLine(k).Caption.clear();
  if (selected_goods_ < 0) return;
  const std::string key = RecipeKey();
  for (int j = 1; j <= 4; ++j) {
    const std::string field = recipes_.GetValue(key, "Material" + std::to_string(j));
    if (field.empty()) continue;
    const size_t colon = field.find(':');
    // A field has the form "name:count": "iron:3" is shown as "iron 3" with the counting word
    // behind it. An empty field leaves its line blank.
    const std::string name = field.substr(0, colon);
    const std::string count = colon == std::string::npos ? std::string() : field.substr(colon + 1);
    MaterialLine(j - 1).Caption = name + " " + count + window_->Ui().Text("개");
  }
}

void TfrmSkillManufact::SelectGender(int g) {
  // Any number but 1 counts as 0, which keeps the two array lookups below in range.
  gender_ = g == 1 ? 1 : 0;
  GenderButton(gender_).SetUpImage(gender_down_[static_cast<size_t>(gender_)]);
  GenderButton(1 - gender_).SetUpImage(gender_ == 0 ? woman_up_ : man_up_);
  // The gender is part of the recipe key, so the materials of the chosen goods have to be read
  // again.
  if (selected_goods_ >= 0) SelectGoods(selected_goods_);
}

void TfrmSkillManufact::SelectMaterials() {
  if (selected_goods_ < 0) {
    session_.AddChat(window_->Ui().Text("제조물품을 선택해주세요"), kRefusalColour);
    return;
  }
  // Without a SkillSlotsEmpty handler this check is passed over.
  if (SkillSlotsEmpty && !SkillSlotsEmpty()) {
    session_.AddChat(window_->Ui().Text("기술제조칸을 비워주세요"), kRefusalColour);
    return;
  }
  const std::string key = RecipeKey();
  net::CManufacture m;
  for (int j = 1; j <= 4; ++j) {
    const std::string field = recipes_.GetValue(key, "Material" + std::to_string(j));
    const size_t colon = field.find(':');
    const std::string name = field.substr(0, colon);
    const int count = colon == std::string::npos ? 0 : ToInt(field.substr(colon + 1));
    // The first field without a name or a positive count ends the list; the remaining slots of the
    // message keep their initial values.
    if (name.empty() || count <= 0) break;
    // One missing material stops everything before the message is sent, so no partial list goes
    // out. Without a FindItem handler each material counts as missing.
    const int slot = FindItem ? FindItem(name, count) : -1;
    if (slot < 0) {
      session_.AddChat(window_->Ui().Text("재료가 부족합니다"), kRefusalColour);
      return;
    }
    // j runs from 1 like the field names, the arrays from 0. For "iron:3" as the first material,
    // found in slot 7, entry 0 gets slot 7 and quantity 3.
    m.slots[static_cast<size_t>(j - 1)] = static_cast<int16_t>(slot);
    m.quantities[static_cast<size_t>(j - 1)] = static_cast<int16_t>(count);
  }
  session_.SendData(net::WriteMessage(m));
  // Shown as soon as the request is sent, without waiting for an answer.
  RunButton().Visible = true;
}

void TfrmSkillManufact::Run() {
  if (PressMake) PressMake();
  // Hidden again after one press, so the next make has to go through SelectMaterials first.
  RunButton().Visible = false;
}

void TfrmSkillManufact::Paint(TA2Image& image) {
  auto caption = [this, &image](const ui::TA2Button& b, const std::string& text, bool selected) {
    if (text.empty()) return;
    const auto [left, top] = b.OriginInForm();
    const int x = left + (b.Width - window_->Ui().Font().TextWidth(text)) / 2;
    // The text counts as 12 high, which puts it (25 - 12) / 2 = 6 below the top of a button.
    const int y = top + (b.Height - 12) / 2;
    // The shadow is drawn first, one pixel right and down, so that the text lies over it.
    window_->Ui().Font().DrawText(image, x + 1, y + 1, text, ui::TA2Form::kShadowBlack);
    window_->Ui().Font().DrawText(image, x, y, text,
                                  selected ? kSelectedColour : ui::TA2Form::kWhite);
  };
  // Hidden order buttons are left out, or their words would stand on the bare background. Goods
  // buttons are never hidden here; an empty name draws nothing.
  for (int i = 0; i < kOrders; ++i)
    if (OrderButton(i).Visible)
      caption(OrderButton(i), orders_[static_cast<size_t>(i)], i == selected_order_);
  for (int i = 0; i < kGoods; ++i)
    caption(GoodsButton(i), goods_[static_cast<size_t>(i)], i == selected_goods_);
}

}  // namespace windows
