/*
 * Holds the geometry of the on-screen keyboard and turns presses into characters. KeyAt maps a
 * point to a key name, and KeyCharacter turns that name into the text to insert, using
 * ShiftedLabel when Shift is down. KeyboardLabels gives the places for drawing the texts. All
 * coordinates are relative to the board's top left corner, so callers subtract its position first.
 */
#include "logon/onscreen_keyboard.h"

#include <cctype>

namespace logon {

namespace {

struct TKeyRange {
  int from, to;  // x, both ends included
  const char* key;
};

struct TKeyRow {
  int left, top, right, bottom;  // right and bottom excluded
  std::vector<TKeyRange> keys;
};

// Hit areas, apart from Enter. Rows must not overlap, because KeyAt answers from the first row
// that contains the point.
const std::vector<TKeyRow>& Rows() {
  static const std::vector<TKeyRow> rows = {
      {30,
       4,
       333,
       26,
       {{30, 51, "1"},
        {56, 77, "2"},
        {81, 103, "3"},
        {107, 129, "4"},
        {133, 154, "5"},
        {158, 180, "6"},
        {184, 206, "7"},
        {210, 231, "8"},
        {235, 257, "9"},
        {261, 283, "0"},
        {287, 332, "<-"}}},
      {42,
       30,
       296,
       52,
       {{42, 64, "q"},
        {68, 90, "w"},
        {94, 115, "e"},
        {120, 141, "r"},
        {145, 167, "t"},
        {171, 193, "y"},
        {197, 219, "u"},
        {223, 244, "i"},
        {248, 270, "o"},
        {274, 295, "p"}}},
      {49,
       56,
       276,
       78,
       {{49, 71, "a"},
        {75, 97, "s"},
        {101, 122, "d"},
        {127, 148, "f"},
        {152, 174, "g"},
        {178, 200, "h"},
        {204, 226, "j"},
        {230, 251, "k"},
        {255, 275, "l"}}},
      {62,
       82,
       263,
       104,
       {{62, 84, "z"},
        {88, 110, "x"},
        {114, 135, "c"},
        {140, 161, "v"},
        {165, 187, "b"},
        {191, 213, "n"},
        {217, 239, "m"}}},
  };
  return rows;
}

bool In(int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; }

// Paired by position: the symbol at an index is the shifted form of the digit there.
const char kDigits[] = "1234567890";
const char kSymbols[] = "!@#$%^&*()";

}  // namespace

// Text positions, separate from the hit areas: "1" is drawn at x 40 inside its range 30 to 51. A
// key that moves needs both tables changed.
const std::vector<TKeyLabel>& KeyboardLabels() {
  static const std::vector<TKeyLabel> labels = {
      {"1", 40, 10},      {"2", 65, 10},     {"3", 91, 10},  {"4", 117, 10}, {"5", 142, 10},
      {"6", 168, 10},     {"7", 193, 10},    {"8", 220, 10}, {"9", 245, 10}, {"0", 271, 10},
      {"<-", 303, 10},    {"q", 52, 36},     {"w", 77, 36},  {"e", 104, 36}, {"r", 130, 36},
      {"t", 155, 36},     {"y", 181, 36},    {"u", 206, 36}, {"i", 233, 36}, {"o", 258, 36},
      {"p", 284, 36},     {"a", 59, 62},     {"s", 84, 62},  {"d", 110, 62}, {"f", 136, 62},
      {"g", 161, 62},     {"h", 187, 62},    {"j", 212, 62}, {"k", 239, 62}, {"l", 264, 62},
      {"Enter", 291, 62}, {"Shift", 18, 88}, {"z", 72, 88},  {"x", 97, 88},  {"c", 122, 88},
      {"v", 148, 88},     {"b", 173, 88},    {"n", 199, 88}, {"m", 224, 88}, {"Shift", 288, 88},
  };
  return labels;
}

// Changes single letters and digits only: "c" gives "C", "2" gives "@", while "Enter" and "<-"
// come back unchanged.
std::string ShiftedLabel(const std::string& label) {
  if (label.size() != 1) return label;
  const char c = label[0];
  if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
  for (int i = 0; i < 10; ++i)
    if (kDigits[i] == c) return std::string(1, kSymbols[i]);
  return label;
}

// Returns an empty string where no key lies. At (104, 10) the point is in the first row, but
// between "3", ending at 103, and "4", starting at 107.
std::string KeyAt(int x, int y) {
  for (const TKeyRow& row : Rows()) {
    if (!In(x, y, row.left, row.top, row.right, row.bottom)) continue;
    for (const TKeyRange& k : row.keys)
      if (x >= k.from && x <= k.to) return k.key;
    return std::string();  // a gap between keys
  }
  // Enter spans two rectangles beside the second and third rows, so it is tested after them.
  if (In(x, y, 300, 30, 333, 78) || In(x, y, 280, 56, 299, 78)) return "Enter";
  return std::string();
}

// Named keys such as "Enter" yield an empty string, as they have no character to insert.
std::string KeyCharacter(const std::string& key, bool shift) {
  if (key.size() != 1) return std::string();
  return shift ? ShiftedLabel(key) : key;
}

}  // namespace logon
