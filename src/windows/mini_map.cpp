/*
 * Draws a chart window whose marks come from a fixed pool of labels, built once and reused for
 * each message. ShowMarks replaces the picture first, then turns each mark's map cell into picture
 * pixels, so the scaling in PictureX and PictureY always works on the new picture. FollowPlayer
 * puts the player's label through the same scaling. Map size, player cell and map file name come
 * through callbacks, and those left unset are tolerated.
 */
#include "windows/mini_map.h"

#include <algorithm>
#include <deque>

#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/files.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "ui/a2_controls.h"
#include "ui/pictures.h"

namespace windows {

using graphics::TA2Image;
using ui::TControlDesc;
using ui::TKind;

namespace {

constexpr uint16_t kMarkColour = 64512;
constexpr uint16_t kPlayerColour = 255;
constexpr uint16_t kDarken = 31;  // the darkening marker of the window's put

// The descriptions take c_str() pointers from names, so names is a deque: growing at its end
// leaves the earlier strings where they are, while a vector could move them.
struct Table {
  std::deque<std::string> names;
  std::vector<TControlDesc> rows;
  ui::TWindowDesc window;
};

const Table& Description() {
  static const Table table = [] {
    Table t;
    for (int i = 0; i < TFrmMiniMap::kMarks; ++i)
      t.rows.push_back({.kind = TKind::kILabel,
                        .name = t.names.emplace_back("A2ILabel" + std::to_string(i)).c_str(),
                        .left = -4,
                        .top = -4,
                        .width = 4,
                        .height = 4,
                        .tag = i,
                        .visible = false});
    t.rows.push_back({.kind = TKind::kILabel,
                      .name = "CenterIDLabel",
                      .left = 0,
                      .top = 0,
                      .width = 8,
                      .height = 8});
    t.rows.push_back({.kind = TKind::kILabel,
                      .name = "SearchIDLabel",
                      .left = 0,
                      .top = 0,
                      .width = 8,
                      .height = 8,
                      .visible = false});
    t.window = ui::TWindowDesc{.name = "TFrmMiniMap",
                               .left = 0,
                               .top = 0,
                               .width = 460,
                               .height = 363,
                               .color = 0,
                               .show_method = ui::TShowMethod::FSM_DARKEN,
                               .controls = t.rows};
    return t;
  }();
  return table;
}

TA2Image Block(int w, int h, uint16_t colour) {
  TA2Image img(w, h);
  img.Clear(colour);
  return img;
}

}  // namespace

TFrmMiniMap::TFrmMiniMap(shell::TSession& session, const ui::TUiContext& ctx)
    : session_(session),
      window_(std::make_unique<ui::TWindow>(Description().window, ctx)),
      picture_(Block(460, kMaxPictureHeight, kDarken)),
      mark_image_(Block(4, 4, kMarkColour)),
      player_image_(Block(4, 4, kPlayerColour)) {
  for (int i = 0; i < kMarks; ++i) {
    ui::TA2ILabel& l = window_->Get<ui::TA2ILabel>("A2ILabel" + std::to_string(i));
    marks_[static_cast<size_t>(i)] = &l;
    l.OnMouseMove = [this, &l](int, int) { session_.StatusText = l.Hint; };
  }
  player_ = &window_->Get<ui::TA2ILabel>("CenterIDLabel");
  player_->SetA2Image(&player_image_);
  player_->OnMouseMove = [this](int, int) { session_.StatusText = player_->Hint; };
  window_->Painter().OnAdxPaintStart = [this](TA2Image& image) {
    if (present_) {
      // A chart without a see-through pixel covers what is under it either way; copying its
      // rows is much cheaper than testing every pixel, every frame.
      image.Draw(&picture_, 0, 0, !opaque_);
    } else {
      ui::pictures::Fill(image, 0, 0, picture_.Width(), picture_.Height(), kDarken);
    }
  };
  // The address of picture_ stays the same when a new chart is moved into it, so the counter is
  // what tells the key that the content changed.
  window_->Painter().OnPaintKey = [this](ui::TPaintKey& key) {
    key.Add(present_);
    key.Add(opaque_);
    key.Add(&picture_);
    key.Add(picture_changes_);
    return true;
  };
  toolkit::TForm& form = window_->Form();
  // The handler already set on the form is kept and runs first; replacing it outright would lose
  // its work.
  auto shown = form.OnShow;
  form.OnShow = [this, shown] {
    if (shown) shown();
    if (present_) PlaceMiniMap();
  };
}

TFrmMiniMap::~TFrmMiniMap() = default;

bool TFrmMiniMap::Visible() const { return window_->Form().Visible; }

int TFrmMiniMap::PictureX(int column) const {
  const int width = MapSize ? MapSize().first : 0;
  // The product is taken in 64 bits before dividing, and a missing or zero map width gives 0.
  // Column 100 of a 200-cell map on a 460-pixel picture gives 230.
  return width > 0 ? static_cast<int>(static_cast<int64_t>(column) * picture_.Width() / width) : 0;
}

int TFrmMiniMap::PictureY(int row) const {
  const int height = MapSize ? MapSize().second : 0;
  // Rows scale over at most 345 pixels, even on a taller picture. Row 100 of 200 on a 400-pixel
  // picture gives 172, not 200.
  const int64_t scale =
      picture_.Height() >= kMaxPictureHeight + 1 ? kMaxPictureHeight : picture_.Height();
  return height > 0 ? static_cast<int>(row * scale / height) : 0;
}

void TFrmMiniMap::ClearMarks() {
  for (ui::TA2ILabel* l : marks_) {
    l->Visible = false;
    l->Left = -4;
    l->Top = -4;
    l->Hint.clear();
  }
}

void TFrmMiniMap::ShowMarks(const net::SMapMarks& m) {
  // The map's picture: the map file's name with ".bmp".
  std::string file = MapFile ? MapFile() : std::string();
  // Only a dot after the last path separator counts as the extension, so a dot in a folder name is
  // left alone.
  const size_t dot = file.rfind('.');
  if (dot != std::string::npos && file.find_first_of("\\/", dot) == std::string::npos)
    file.resize(dot);
  file += ".bmp";
  TA2Image loaded;
  present_ = session_.files.Exists(file) && loaded.LoadFromBitmap(session_.files, file, nullptr);
  // The fallback block keeps the picture size valid, so marks can still be placed without a chart.
  picture_ = present_ ? std::move(loaded) : Block(460, kMaxPictureHeight, kDarken);
  ++picture_changes_;
  opaque_ = true;
  // Pixel value 0 is the see-through one; the scan ends at the first row that holds one.
  for (int y = 0; y < picture_.Height() && opaque_; ++y) {
    const uint16_t* row = picture_.Row(y);
    opaque_ = std::find(row, row + picture_.Width(), uint16_t{0}) == row + picture_.Width();
  }
  ClearMarks();
  std::string rest = m.marks;
  int count = 0;
  // Entries read "name:column:row,". With a 200 by 200 map and a 460 by 345 picture, "Gate:100:50"
  // gives pixel 230, 86 and a label at 228, 84, the 2 centring the 4-pixel mark. Stopping at
  // kMarks keeps the index inside marks_.
  while (true) {
    const std::string name = shell::SplitAtText(rest, ":");
    const int column = shell::StrToIntSafe(shell::SplitAtText(rest, ":"));
    const int row = shell::StrToIntSafe(shell::SplitAtText(rest, ","));
    ui::TA2ILabel& l = *marks_[static_cast<size_t>(count)];
    l.SetA2Image(&mark_image_);
    l.Hint = name;
    l.Left = PictureX(column) - 2;
    l.Top = PictureY(row) - 2;
    l.Visible = true;
    ++count;
    if (rest.empty() || count == kMarks) break;
  }
  if (present_) PlaceMiniMap();
  window_->Form().Show();
}

void TFrmMiniMap::FollowPlayer() {
  if (!PlayerCell) return;
  const auto [column, row] = PlayerCell();
  player_->Hint = session_.PlayerName;
  player_->Left = PictureX(column) - player_->Width / 2;
  player_->Top = PictureY(row) - player_->Height / 2;
}

void TFrmMiniMap::PlaceMiniMap() {
  toolkit::TForm& f = window_->Form();
  f.Width = picture_.Width();
  f.Height = picture_.Height();
  // The window is centred on height 181 and on column 320, or 230 beside the attribute window. A
  // 460 by 345 picture lands at top 9 and left 90, or left 0.
  f.Top = 181 - f.Height / 2;
  f.Left = (AttribVisible && AttribVisible() ? 230 : 320) - f.Width / 2;
}

}  // namespace windows
