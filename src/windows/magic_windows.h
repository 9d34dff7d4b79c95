// Windows of numbers the server computes.
//
// TfrmCharAttrib: the character's combat values (message 96) and the totals derived from the
// status (message 5): powers, life, default value, their sum with the shout level it allows, and
// the energy with its rank title.
// TfrmBestMagic: one magic of the best-magic page with its five point values (messages 88 attack,
// 89 defence); a raise button per value while the player's magic points pay for its next point.
// TfrmSpecialMagic: one special magic (message 90), ten description lines and its raise cost.
// The two magic windows can be moved by their background, inside the screen above the bar.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "graphics/image.h"
#include "ui/window_desc.h"

namespace net {
struct SBestMagicWindow;
struct SSpecialMagicWindow;
struct SVitals;
struct SCharacterDetails;
}
namespace shell {
class TSession;
}
namespace ui {
class TA2Button;
class TA2ILabel;
class TA2Label;
}  // namespace ui

namespace windows {

class TfrmCharAttrib {
 public:
  TfrmCharAttrib(shell::TSession& session, const ui::TUiContext& ctx);
  ~TfrmCharAttrib();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Messages 5 (status) and 96 (character details).
  void ShowCharValues(const net::SCharacterDetails& m);
  void ShowVitals(const net::SVitals& v);
  const std::string& Value(const std::string& label) const;

  // The energy's rank title for a maximum energy in hundredths; "" outside the table.
  std::string EnergyTitle(uint32_t energy_max) const;
  // The shout level for a total in hundredths: "1단계" to "6단계", or "".
  std::string ShoutLevel(int64_t total) const;

  std::function<void()> FocusChat;

 private:
  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
};

// What the two magic windows share: the magic's name and icon, its key, the move by the
// background, the placing left of the attribute window.
class TMagicWindowBase {
 public:
  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  uint8_t Key() const { return key_; }
  const std::string& MagicName() const;
  ui::TA2ILabel& MagicImage();

  std::function<const graphics::TA2Image*(int icon)> MagicIcon;
  std::function<void()> HideItemHelp;

 protected:
  TMagicWindowBase(shell::TSession& session, const ui::TUiContext& ctx, const ui::TWindowDesc& desc);
  ~TMagicWindowBase();
  void ShowMagic(uint8_t key, const std::string& name, uint16_t icon);
  void SendPointUp(uint8_t part);
  int Points() const;

  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  uint8_t key_ = 0;
};

class TfrmBestMagic : public TMagicWindowBase {
 public:
  static constexpr int kParts = 5;
  TfrmBestMagic(shell::TSession& session, const ui::TUiContext& ctx);

  // Messages 88 and 89.
  void ShowBestMagic(const net::SBestMagicWindow& m);
  int Point(int part) const { return points_[static_cast<size_t>(part)]; }
  ui::TA2Button& RaiseButton(int part);
  const std::string& PartName(int part) const;
  const std::string& Grade() const;
  const std::string& Content(int line) const;
  void Raise(int part) { SendPointUp(static_cast<uint8_t>(part)); }

 private:
  void Paint(graphics::TA2Image& image);
  std::array<uint16_t, kParts> points_{};
};

class TfrmSpecialMagic : public TMagicWindowBase {
 public:
  static constexpr int kLines = 10;
  TfrmSpecialMagic(shell::TSession& session, const ui::TUiContext& ctx);

  // Message 90.
  void ShowSpecialMagic(const net::SSpecialMagicWindow& m);
  int64_t Cost() const { return cost_; }
  const std::string& Line(int i) const { return lines_[static_cast<size_t>(i)]; }
  ui::TA2Button& RaiseButton();
  ui::TA2Label& NeedPoint();
  std::function<void()> HideBestMagic;

 private:
  void Paint(graphics::TA2Image& image);
  int64_t cost_ = 0;
  std::array<std::string, kLines> lines_{};
};

}  // namespace windows
