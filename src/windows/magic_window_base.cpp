/*
 * Holds what a magic window needs whichever magic it shows: a close button that hides the form,
 * dragging by the background, the magic's name and icon, and the request to raise one of its
 * values. ShowMagic stores the key that SendPointUp later puts into its message, so a magic has to
 * be shown before a raise is sent. Centred draws text over a control's box for the windows' own
 * painting.
 */
#include "windows/magic_window_base.h"

#include "graphics/glyph_font.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "shell/session.h"
#include "ui/a2_controls.h"
#include "ui/a2_form.h"
#include "ui/pictures.h"

namespace windows {

using graphics::TA2Image;

namespace {

constexpr int kBottomHeight = 117;

// The raise button: a small gold plus, sunk when pressed.
TA2Image PlusFace(bool pressed) {
  TA2Image img(12, 12);
  namespace pic = ui::pictures;
  pic::Fill(img, 0, 0, 12, 12, pressed ? pic::kDarkGold : pic::kGold);
  pic::Fill(img, 1, 1, 10, 10, pressed ? pic::kSunken : pic::kWoodLight);
  const uint16_t ink = pressed ? pic::kDarkGold : pic::kGold;
  pic::Fill(img, 3 + (pressed ? 1 : 0), 5 + (pressed ? 1 : 0), 6, 2, ink);
  pic::Fill(img, 5 + (pressed ? 1 : 0), 3 + (pressed ? 1 : 0), 2, 6, ink);
  return img;
}

}  // namespace

TMagicWindowBase::TMagicWindowBase(shell::TSession& session, const ui::TUiContext& ctx,
                                   const ui::TWindowDesc& desc)
    : session_(session), window_(std::make_unique<ui::TWindow>(desc, ctx)) {
  ui::TA2Button& close = window_->Get<ui::TA2Button>("btnClose");
  ui::UseDrawnFaces(close);
  close.OnClick = [this] { window_->Form().Hide(); };
  window_->Get<ui::TA2Label>("lblMagicName").Shadow = true;
  // The limit is 480 - 117 = 363, which keeps the form above the bottom bar.
  ui::MoveByBackground(window_->Form(), 480 - kBottomHeight);
}

TMagicWindowBase::~TMagicWindowBase() = default;

int TMagicWindowBase::Points() const { return session_.MagicPoints; }

bool TMagicWindowBase::Visible() const { return window_->Form().Visible; }
const std::string& TMagicWindowBase::MagicName() const {
  return window_->Get<ui::TA2Label>("lblMagicName").Caption;
}
ui::TA2ILabel& TMagicWindowBase::MagicImage() {
  return window_->Get<ui::TA2ILabel>("lblMagicImage");
}

void TMagicWindowBase::ShowMagic(uint8_t key, const std::string& name, uint16_t icon) {
  window_->Get<ui::TA2Label>("lblMagicName").Caption = name;
  key_ = key;
  ui::TA2ILabel& image = MagicImage();
  // Icon 0 or an unset MagicIcon gives no picture. The image is then set to null with back colour
  // 0, so the previous magic's icon does not stay.
  const TA2Image* picture = icon != 0 && MagicIcon ? MagicIcon(icon) : nullptr;
  image.SetA2Image(picture);
  if (!picture) image.SetBackColor(0);
}

void TMagicWindowBase::SendPointUp(uint8_t part) {
  net::CPointUp m;
  m.key = key_;
  m.button = part;
  session_.SendData(net::WriteMessage(m));
}

void TMagicWindowBase::PlusButton(ui::TA2Button& b) {
  b.SetUpImage(PlusFace(false));
  b.SetDownImage(PlusFace(true));
}

void TMagicWindowBase::Centred(const toolkit::TControl& box, graphics::TA2Image& image,
                               const std::string& text) {
  graphics::TA2FontClass& font = window_->Ui().Font();
  const auto [left, top] = box.OriginInForm();
  // The text is taken as 12 high: in a box of 28 by 15, a text 18 wide starts 5 to the right and 1
  // down.
  font.DrawText(image, left + (box.Width - font.TextWidth(text)) / 2, top + (box.Height - 12) / 2,
                text, ui::TA2Form::kWhite);
}

}  // namespace windows
