/*
 * Edits one line of text by byte offsets and ties that editing to keyboard and composition events.
 * In TEditText the selection is the span between anchor_ and caret_, and the deletions go through
 * EraseSelection, which leaves both at the start of the gap. TEdit calls these operations and
 * reports a change only if one took place. A syllable in composition is held apart until TextInput
 * delivers the committed text.
 */
#include "toolkit/edit.h"

#include <algorithm>

#include "shell/text_helpers.h"

namespace toolkit {

using shell::CharCount;
using shell::FitBytes;
using shell::IsCharStart;
using shell::NextCharStart;
using shell::PrevCharStart;

void TEditText::SetText(std::string_view text) {
  // The new string is built before the assignment, so the argument may view text_ itself, as it
  // does when SetMaxLength calls this.
  text_ = std::string(max_length_ ? FitBytes(text, max_length_) : text);
  caret_ = anchor_ = text_.size();
}

void TEditText::SetMaxLength(size_t bytes) {
  max_length_ = bytes;
  if (bytes && text_.size() > bytes) SetText(text_);
}

void TEditText::MoveCaret(size_t i, bool extend) {
  i = std::min(i, text_.size());
  if (!IsCharStart(text_, i)) i = PrevCharStart(text_, i);
  caret_ = i;
  if (!extend) anchor_ = i;
}

void TEditText::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
}

size_t TEditText::Room() const {
  if (!max_length_) return SIZE_MAX;
  // With a limit of 10, 8 bytes of text and 3 of them selected, 5 are kept and the room is 5. The
  // comparison below keeps the unsigned subtraction from wrapping.
  const size_t kept = text_.size() - (SelEnd() - SelStart());
  return kept >= max_length_ ? 0 : max_length_ - kept;
}

void TEditText::EraseSelection() {
  const size_t s = SelStart();
  text_.erase(s, SelEnd() - s);
  caret_ = anchor_ = s;
}

bool TEditText::Insert(std::string_view text) {
  // Without the cast, the high bytes of two-byte characters could be negative as plain char and be
  // taken for control bytes.
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 32; }))
    return false;
  // Fitted before anything is erased, so a failed insert leaves the selection as it was.
  const std::string_view fit = FitBytes(text, Room());
  if (fit.empty()) return false;
  EraseSelection();
  text_.insert(caret_, fit);
  caret_ = anchor_ = caret_ + fit.size();
  return true;
}

bool TEditText::DeleteBack() {
  if (HasSelection()) {
    EraseSelection();
    return true;
  }
  if (caret_ == 0) return false;
  // Selects the one character before the caret, so EraseSelection can remove it whole whether it
  // has one byte or two.
  anchor_ = PrevCharStart(text_, caret_);
  EraseSelection();
  return true;
}

bool TEditText::DeleteForward() {
  if (HasSelection()) {
    EraseSelection();
    return true;
  }
  if (caret_ >= text_.size()) return false;
  anchor_ = NextCharStart(text_, caret_);
  EraseSelection();
  return true;
}

void TEdit::SetText(std::string_view text) {
  // Setting the same text only moves the caret. Without this test, an OnChange handler that sets
  // the text it just found would call itself without end.
  if (text == edit_.Text()) {
    edit_.MoveCaret(edit_.Text().size(), false);
    return;
  }
  edit_.SetText(text);
  NotifyChange();
}

void TEdit::NotifyChange() {
  Changed();
  if (OnChange) OnChange();
}

std::string TEdit::DisplayText() const {
  if (!PasswordChar) return edit_.Text();
  return std::string(CharCount(edit_.Text()), PasswordChar);
}

void TEdit::KeyDown(int key, uint32_t shift) {
  if (OnKeyDown) OnKeyDown(key, shift);
  if (key == 0) return;
  const bool extend = shift & platform::kShift;
  const std::string& t = edit_.Text();
  switch (key) {
    case platform::vk::kLeft:
      edit_.MoveCaret(PrevCharStart(t, edit_.Caret()), extend);
      break;
    case platform::vk::kRight:
      edit_.MoveCaret(NextCharStart(t, edit_.Caret()), extend);
      break;
    case platform::vk::kHome:
      edit_.MoveCaret(0, extend);
      break;
    case platform::vk::kEnd:
      edit_.MoveCaret(t.size(), extend);
      break;
    case platform::vk::kBack:
      if (!ReadOnly && edit_.DeleteBack()) NotifyChange();
      break;
    case platform::vk::kDelete:
      if (!ReadOnly && edit_.DeleteForward()) NotifyChange();
      break;
    case 'A':
      if (shift & platform::kCtrl) edit_.SelectAll();
      break;
    default:
      break;
  }
}

void TEdit::TextInput(const std::string& cp949) {
  composition_.clear();
  if (ReadOnly) return;
  std::string text = cp949;
  if (OnKeyPress) OnKeyPress(text);
  if (!text.empty() && edit_.Insert(text)) NotifyChange();
}

void TEdit::CompositionChanged(const std::string& cp949) {
  // A full field shows nothing of a syllable it could not take.
  composition_ = ReadOnly || edit_.Room() < cp949.size() ? std::string() : cp949;
}

void TEdit::DoExit() {
  composition_.clear();
  TControl::DoExit();
}

}  // namespace toolkit
