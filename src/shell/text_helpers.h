// Small text and number routines used throughout both programs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class Files;
class Input;
enum class ImeMode;
}  // namespace platform

namespace shell {

// CP949 characters: a byte 0x81..0xFE with a byte after it starts a two-byte character; any
// other byte (0x00..0x80, 0xFF, a lead byte at the text's end) is a character of its own.
// The position after the character at i (the text's size from its end on).
size_t NextCharStart(std::string_view text, size_t i);
// The start of the character before position i (0 when i is 0).
size_t PrevCharStart(std::string_view text, size_t i);
// True when byte i starts a character (counting from the start of the text).
bool IsCharStart(std::string_view text, size_t i);
// The longest head of text of at most max_bytes bytes that ends between two characters.
std::string_view FitBytes(std::string_view text, size_t max_bytes);
// The number of characters.
size_t CharCount(std::string_view text);
// Equal texts, letter case ignored for ASCII letters only: a two-byte character's second byte
// is compared as it is (it may look like a letter).
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// The longest word text: a 16-bit count, the characters, a zero byte, in a 4096-byte area.
constexpr int kMaxWordText = 4093;

// Decimal text to a signed 32-bit integer; 0 for anything doubtful (empty, "-" alone, more
// than 10 characters, a ten-character text above "1" then "0" at its start, a character other
// than a digit or a leading "-", a value outside the 32-bit range).
int32_t StrToIntSafe(std::string_view text);

// The part before the first `c`, and the rest after it; the whole text and "" when absent.
std::pair<std::string, std::string> SplitAt(std::string_view text, char c);

// Returns the part of `text` before `delimiter` and removes it with the delimiter from `text`;
// when the delimiter does not occur, returns the whole text and leaves `text` empty.
std::string SplitAtText(std::string& text, std::string_view delimiter);

// Writes a word text: 16-bit little-endian count, the characters, a zero byte. A text longer
// than 4093 characters (or than the area holds) is cut. Returns the packed size (count + 2);
// the zero byte is written but not counted.
int PackText(std::span<uint8_t> area, std::string_view text);

// Reads a word text. A count above 4093 gives "", a count past the area's end is cut to the
// area, and the text ends at a zero byte inside it. The first form puts a zero byte after the
// characters in the area, when there is room.
std::string UnpackText(std::span<uint8_t> area);
std::string UnpackText(std::span<const uint8_t> area);

// The count of the word text in the area plus 2.
int PackedSize(std::span<const uint8_t> area);

// Copies the characters and a zero byte; cut to the area (the zero byte always fits when the
// area is not empty). Returns the characters copied.
size_t TextToBuffer(std::span<uint8_t> area, std::string_view text);

// A value kept in hundredths as the game shows it: "12.05", "-0.50".
std::string Hundredths(int64_t v);

// Size of a file of the installation in bytes, -1 when it does not exist.
int64_t FileSizeOf(const platform::Files& files, std::string_view name);

// A decimal number with an optional sign, read strictly: nullopt for anything else or a value
// outside the signed 32-bit range.
std::optional<int32_t> ParseDecimal(std::string_view text);

// The value of a hexadecimal digit (either letter case); -1 for any other character.
int HexDigitValue(char c);

// The text without the blanks (spaces and tabs) at either end.
std::string_view TrimBlanks(std::string_view text);

// The lines of a text, ended by LF or CR LF; a final line break starts no further line.
std::vector<std::string> SplitLines(std::string_view text);

// Sets the conversion mode of the Korean input method (Hangul or Latin letters).
void SetImeMode(platform::Input& input, platform::ImeMode mode);

}  // namespace shell
