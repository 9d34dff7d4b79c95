// TFrmSelChar: the character selection between log-on and play. It lists the account's
// characters as the server sends them, selects, deletes (after a question) or creates one,
// and opens the password-change page. The server shows and hides it (through the log-on
// window); this window only sends requests.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/window_desc.h"

namespace shell {
class TSession;
}

namespace ui {
class TA2Button;
class TA2ComboBox;
class TA2Edit;
class TA2Label;
class TA2ListBox;
}  // namespace ui

namespace logon {

class TFrmSelChar {
 public:
  static constexpr int kMaxEntries = 6;
  static const ui::TWindowDesc& Description();

  TFrmSelChar(shell::TSession& session, const ui::TUiContext& ctx);
  ~TFrmSelChar();

  ui::TWindow& Window() { return *window_; }

  // Operations of the log-on window's message handler.
  void ShowForSelection();
  void HideForGame();
  void FillList(const std::string& entries);
  void SetStatus(const std::string& text);

  // Button actions (also what a click on them does).
  void Select();
  void Delete();
  void Create();

  // The window was hidden without a phase change: the program ends.
  std::function<void()> OnCloseProgram;

  bool PhaseChange() const { return phase_change_; }
  ui::TA2ListBox& List() { return *list_; }
  ui::TA2Edit& NameEdit() { return *edit_char_; }
  ui::TA2ComboBox& Villages() { return *village_; }
  ui::TA2Label& Sex() { return *sex_; }
  ui::TA2Label& Status() { return *info_; }

 private:
  void LoadVillages();
  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  ui::TA2ListBox* list_;
  ui::TA2Edit* edit_char_;
  ui::TA2ComboBox* village_;
  ui::TA2Label* sex_;
  ui::TA2Label* info_;
  bool phase_change_ = false;
};

}  // namespace logon
