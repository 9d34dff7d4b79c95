/*
 * Builds background windows without controls from a fixed table. PlaceholderLayouts hands out the
 * table, and a TPlaceholderWindow is made from one row of it, copying the row into a window
 * description and keeping its own copy of the name for ClassName.
 */
#include "windows/placeholder_windows.h"

namespace windows {

namespace {
// These centre a window in 640 by 363 pixels, the area above the 117 pixel bottom bar. A window of
// 400 by 195 gets left (640 - 400) / 2 = 120 and top (363 - 195) / 2 = 84.
constexpr int Centre(int w) { return (640 - w) / 2; }
constexpr int Middle(int h) { return (363 - h) / 2; }
const uint16_t kLeather = graphics::Pack(5, 3, 2);
using SM = ui::TShowMethod;
}  // namespace

// The table is built on the first call and lives until the program ends, so references to its rows
// stay good. The rows are filled by position, so a field added to or moved within
// TPlaceholderLayout must be matched in every row. The first two rows fit around a free area of
// 460 by 363: the bar begins at 363 and the side panel at 460.
const std::vector<TPlaceholderLayout>& PlaceholderLayouts() {
  static const std::vector<TPlaceholderLayout> layouts = {
      {"TFrmBottom", 0, 363, 640, 117, "", kLeather, SM::FSM_NONE, false},
      {"TFrmAttrib", 460, 0, 180, 363, "", kLeather, SM::FSM_NONE, false},
      {"TFrmExchange", Centre(360), Middle(240), 360, 240, "", kLeather, SM::FSM_NONE, false},
      {"TFrmSearch", Centre(208), Middle(92), 208, 92, "Search.bmp", 0, SM::FSM_NONE, false},
      {"TFrmQuantity", Centre(200), Middle(96), 200, 96, "", kLeather, SM::FSM_NONE, false},
      {"TFrmSound", Centre(240), Middle(160), 240, 160, "", kLeather, SM::FSM_NONE, false},
      {"TFrmDepository", Centre(371), Middle(233), 371, 233, "Deposi.bmp", 31, SM::FSM_DARKEN, false},
      {"TFrmMiniMap", Centre(345), Middle(345), 345, 345, "", kLeather, SM::FSM_NONE, false},
      {"TFrmbatList", Centre(400), Middle(329), 400, 329, "mubase.bmp", 0, SM::FSM_NONE, true},
      {"TFrmMuMagicOffer", Centre(400), Middle(329), 400, 329, "mubase.bmp", 0, SM::FSM_NONE, true},
      {"TFrmPassEtc", Centre(400), Middle(195), 400, 195, "Mess.bmp", 0, SM::FSM_NONE, true},
      {"TFrmEnergy", 4, 4, 36, 36, "", 0, SM::FSM_NONE, true},
      {"TfrmHelp", Centre(388), Middle(276), 388, 276, "ect\\base.bmp", 0, SM::FSM_NONE, false},
      {"TfrmNPCTrade", Centre(388), Middle(276), 388, 276, "ect\\base.bmp", 0, SM::FSM_NONE, false},
      {"TfrmItemHelp", Centre(256), Middle(187), 256, 187, "ect\\itembase2.bmp", 0, SM::FSM_NONE, false},
      {"TFrmcMessageBox", Centre(400), Middle(195), 400, 195, "Mess.bmp", 0, SM::FSM_NONE, true},
      {"TfrmSkill", Centre(148), Middle(167), 148, 167, "skill.bmp", 0, SM::FSM_NONE, false},
      {"TfrmHistory", 0, 0, 460, 363, "", 0, SM::FSM_NONE, true},
      {"TfrmEventInput", Centre(400), Middle(195), 400, 195, "Mess.bmp", 0, SM::FSM_NONE, true},
      {"TfrmSkillManufact", Centre(236), Middle(336), 236, 336, "manufacture.bmp", 0, SM::FSM_NONE, false},
      {"TfrmCharAttrib", Centre(248), Middle(298), 248, 298, "CharAttrib.bmp", 0, SM::FSM_NONE, false},
      {"TfrmSpecialMagic", Centre(256), Middle(256), 256, 256, "magicwnd.bmp", 0, SM::FSM_NONE, false},
      {"TfrmBestMagic", Centre(256), Middle(256), 256, 256, "magicwnd.bmp", 0, SM::FSM_NONE, false},
  };
  return layouts;
}

TPlaceholderWindow::TPlaceholderWindow(const TPlaceholderLayout& layout, const ui::TUiContext& ctx)
    : class_name_(layout.class_name) {
  // No controls are set in the description, so the window shows just its background.
  ui::TWindowDesc d;
  d.name = layout.class_name;
  d.left = layout.left;
  d.top = layout.top;
  d.width = layout.width;
  d.height = layout.height;
  d.image_file = layout.image_file;
  d.color = layout.color;
  d.show_method = layout.show_method;
  d.transparent = layout.transparent;
  window_ = std::make_unique<ui::TWindow>(d, ctx);
}

}  // namespace windows
