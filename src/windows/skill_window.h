// TfrmSkill: the work at a tool. It shows the craft, its grade and the player's talent, the
// tool's animation, four material slots and the made-item slot. Make sends the materials to
// the server; the server answers with a making (message 69) that runs 6.33 seconds: the progress
// bar fills, the work sound plays three times, the materials vanish one by one, and at the end
// the slots show what the server put there meanwhile (message 70), with the result in the chat.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "graphics/image.h"
#include "graphics/image_lib.h"
#include "ui/window_desc.h"

namespace shell {
class TSession;
}
namespace ui {
class TA2Button;
class TA2ILabel;
class TA2Label;
class TA2ProgressBar;
class TDragItem;
}  // namespace ui

namespace net {
struct SManufactureStarts;
struct SMaterialSlot;
struct SSkillWindow;
}  // namespace net

namespace windows {

class TfrmSkill {
 public:
  static constexpr int kSlots = 5;
  static constexpr int kMadeSlot = 4;
  static constexpr int32_t kMakingTicks = 633;

  struct TSkillSlot {
    uint16_t SlotImage = 0;
    uint8_t SlotColour = 0;
    int32_t SlotCount = 0;
    std::string SlotName;
  };

  TfrmSkill(shell::TSession& session, const ui::TUiContext& ctx, ui::TDragItem& drag_item);
  ~TfrmSkill();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Messages 68 (open), 69 (a making starts) and 70 (a slot).
  void ApplySkillMessage(const net::SSkillWindow& m);
  void ApplySkillMessage(const net::SManufactureStarts& m);
  void ApplySkillMessage(const net::SMaterialSlot& m);
  // The talent as the window shows it (empty until the server said).
  std::string TalentShown() const;
  bool HasMadeItem() const;
  bool AllEmpty() const;
  // The make button.
  void Make();
  // One frame: the talent flash, the making's progress, sounds, vanishing slots and its end,
  // and the tool's frame. Runs while the window is drawn.
  void Advance(int32_t now);

  // Ties to the other windows.
  std::function<const graphics::TA2Image*(int index)> ItemImage;
  std::function<void(const std::string& craft, const std::string& grade)> OpenManufacture;
  std::function<void()> OnHidden;  // the manufacture window closes with this one
  std::function<void(uint8_t code, uint8_t window, uint16_t slot)> QueueMouseEvent;
  std::function<void(const ui::TDragItem& d)> DropOnInventory;

  // What the window shows, for those who look at it.
  const TSkillSlot& Slot(int i) const { return slots_[static_cast<size_t>(i)]; }
  ui::TA2ILabel& SlotLabel(int i) { return *slot_labels_[static_cast<size_t>(i)]; }
  ui::TA2ProgressBar& Progress() { return *progress_; }
  ui::TA2Button& MakeButton() { return *make_; }
  ui::TA2Button& CloseButton() { return *close_; }
  ui::TA2ILabel& Tool() { return *tool_; }
  const std::string& Craft() const;
  const std::string& Grade() const;
  ui::TA2Label& TalentLabel() { return *talent_; }
  const std::string& ToolLibraryName() const { return tool_library_name_; }
  int ToolFrame() const { return tool_frame_; }
  bool Making() const { return making_; }
  bool Busy() const { return busy_; }
  const std::string& WorkSound() const { return work_sound_; }
  const std::string& DoneSound() const { return done_sound_; }

 private:
  void ShowSlot(int i);
  void SetUpSlot(int i);
  void LoadTool();
  void FinishMaking(int32_t now);
  int32_t Now() const;

  shell::TSession& session_;
  ui::TDragItem& drag_item_;
  std::unique_ptr<ui::TWindow> window_;
  std::array<TSkillSlot, kSlots> slots_{};
  std::array<ui::TA2ILabel*, kSlots> slot_labels_{};
  ui::TA2ProgressBar* progress_ = nullptr;
  ui::TA2Button* make_ = nullptr;
  ui::TA2Button* close_ = nullptr;
  ui::TA2ILabel* tool_ = nullptr;
  ui::TA2Label* talent_ = nullptr;
  graphics::TA2ImageLib tool_lib_;
  std::string tool_library_name_;
  std::string loaded_library_;
  std::string result_text_;
  std::string work_sound_, done_sound_;
  bool making_ = false;
  bool busy_ = false;
  int32_t busy_since_ = 0;
  int32_t make_start_ = 0;
  int sound_stage_ = 0;
  int tool_frame_ = 0;
  int32_t last_frame_tick_ = 0;
  int32_t point_flash_start_ = 0;
};

}  // namespace windows
