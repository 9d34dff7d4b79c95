// Single-line text editing on CP949 text: the caret and the selection always stand between two
// characters, never inside a two-byte one, and MaxLength counts bytes.
//
// TEditText is the editing itself (no control, no painting); TEdit is a focusable control that
// edits a TEditText with the keyboard (insert, Backspace, Delete, Home, End, the arrows, Shift
// to select) and keeps the syllable being composed, which is shown at the caret but is not part
// of the text until it is committed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/control.h"

namespace toolkit {

class TEditText {
 public:
  const std::string& Text() const { return text_; }
  // Replaces the text (cut to MaxLength) and puts the caret at its end.
  void SetText(std::string_view text);
  // 0: no limit.
  size_t MaxLength() const { return max_length_; }
  void SetMaxLength(size_t bytes);

  size_t Caret() const { return caret_; }
  size_t SelStart() const { return std::min(anchor_, caret_); }
  size_t SelEnd() const { return std::max(anchor_, caret_); }
  bool HasSelection() const { return anchor_ != caret_; }
  std::string SelText() const { return text_.substr(SelStart(), SelEnd() - SelStart()); }
  // Moves the caret to i (put back onto a character start); with extend the selection grows
  // from where it began, else it is dropped.
  void MoveCaret(size_t i, bool extend);
  void SelectAll();

  // Replaces the selection by as much of the text as fits into MaxLength, whole characters
  // only; returns false when nothing could be inserted. Text with control bytes (below 32) is
  // refused.
  bool Insert(std::string_view text);
  // Backspace: the selection, else the character before the caret.
  bool DeleteBack();
  // Delete: the selection, else the character after the caret.
  bool DeleteForward();
  // The room left for inserting, in bytes (the selection counts as free).
  size_t Room() const;

 private:
  void EraseSelection();
  std::string text_;
  size_t max_length_ = 0;
  size_t caret_ = 0;
  size_t anchor_ = 0;
};

class TEdit : public TControl {
 public:
  TEdit() { TabStop = true; }

  const std::string& Text() const { return edit_.Text(); }
  void SetText(std::string_view text);
  TEditText& Editor() { return edit_; }
  const TEditText& Editor() const { return edit_; }
  void SetMaxLength(size_t bytes) { edit_.SetMaxLength(bytes); }
  // Shown instead of every character (0: the text itself).
  char PasswordChar = 0;
  bool ReadOnly = false;
  // The syllable in composition (CP949), shown at the caret; empty when none.
  const std::string& Composition() const { return composition_; }

  // After every change of the text.
  std::function<void()> OnChange;
  // Before a committed text is inserted: may change it, or empty it to refuse it.
  std::function<void(std::string& text)> OnKeyPress;

  void KeyDown(int key, uint32_t shift) override;
  void TextInput(const std::string& cp949) override;
  void CompositionChanged(const std::string& cp949) override;
  void DoExit() override;

  // The text as shown: password characters in place of the text when set.
  std::string DisplayText() const;

 protected:
  // Runs after the text changed (OnChange follows).
  virtual void Changed() {}
  void NotifyChange();

 private:
  TEditText edit_;
  std::string composition_;
};

}  // namespace toolkit
