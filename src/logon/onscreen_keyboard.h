// The log-on window's on-screen keyboard: where its keys are, what they are labelled, and which
// key lies under a point. Positions are relative to the keyboard's top-left corner.
#pragma once

#include <string>
#include <vector>

namespace logon {

struct TKeyLabel {
  const char* text;  // as drawn with Shift up
  int x, y;
};

// The labels in drawing order.
const std::vector<TKeyLabel>& KeyboardLabels();
// The label drawn for a key while the physical Shift key is down.
std::string ShiftedLabel(const std::string& label);
// The key under (x, y): "1".."0", "<-", a letter "a".."z", "Enter", or empty for none.
std::string KeyAt(int x, int y);
// What a key adds to the password ("" for "<-" and "Enter"), with or without Shift.
std::string KeyCharacter(const std::string& key, bool shift);

}  // namespace logon
