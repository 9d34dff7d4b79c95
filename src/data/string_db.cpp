/*
 * Turns record files or plain text into tables of comma-separated rows and hands out their keys
 * and, for the record form, single values. Loading decodes the bytes to lines, and SetLines splits
 * the header into field names and stores each row's key and whole text. A value is read by
 * unpacking its row into current_values_, a cache of one row shared by the lookups: SelectRow
 * fills it, CommitRow writes it back to the row text and empties it. The commit therefore has to
 * run before the cache moves to another row or table.
 */
#include "data/string_db.h"

#include <algorithm>
#include <cctype>

#include "net/check_value.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "shell/text_helpers.h"

namespace data {

namespace {

// The casts matter for double-byte text: tolower is undefined for a negative char other than EOF.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::vector<std::string> TableLines(std::vector<std::string> lines) {
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.empty() || l[0] == ','; }),
              lines.end());
  return lines;
}

bool TStringDb::LoadFromFile(const platform::Files& files, std::string_view name) {
  auto bytes = files.ReadAll(name);
  if (!bytes) {
    platform::ShowMessage("Morvane", std::string(name) + platform::K("이 없습니다."));
    return false;
  }
  return LoadFromBytes(*bytes, name);
}

bool TStringDb::LoadFromBytes(std::span<const uint8_t> bytes, std::string_view name) {
  // An empty file passes, since 0 % 255 is 0, and ends as a table without fields or rows.
  if (bytes.size() % kRecord != 0) {
    platform::ShowMessage("Morvane", std::string(name) + platform::K("의 크기가 틀립니다."));
    return false;
  }
  std::vector<std::string> lines;
  uint8_t record[kRecord];
  for (size_t pos = 0; pos < bytes.size(); pos += kRecord) {
    std::copy_n(bytes.begin() + static_cast<long>(pos), kRecord, record);
    net::SwapNibbles(record, kRecord);
    // 254 is the most that fits behind the length byte; a length of 255 would make the string read
    // one byte past the array.
    const size_t len = std::min<size_t>(record[0], kRecord - 1);  // 255 lies outside the format
    lines.emplace_back(reinterpret_cast<const char*>(record + 1), len);
  }
  SetLines(std::move(lines), name);
  return true;
}

void TStringDb::SetLines(std::vector<std::string> lines, std::string_view name) {
  // Ends the current row of the old table. If its key stayed current, GetValue would take it for
  // selected and answer from the blank values of the new table.
  CommitRow();
  field_names_.clear();
  row_keys_.clear();
  row_texts_.clear();
  current_values_.clear();
  lines = TableLines(std::move(lines));
  file_name_ = std::string(name);
  if (lines.empty()) return;  // no header: an empty table
  std::string header = lines.front();
  while (!header.empty()) field_names_.push_back(shell::SplitAtText(header, ","));
  // One slot for each header field, so an index from FieldIndex is also valid in current_values_.
  current_values_.assign(field_names_.size(), std::string());
  for (size_t i = 1; i < lines.size(); ++i) {
    row_keys_.push_back(shell::SplitAt(lines[i], ',').first);
    row_texts_.push_back(lines[i]);
  }
}

int TStringDb::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < field_names_.size(); ++i)
    if (SameIgnoringCase(field_names_[i], name)) return static_cast<int>(i);
  return -1;
}

// With duplicate keys the first row wins, and the later ones can be reached by index only.
int TStringDb::RowIndex(std::string_view key) const {
  for (size_t i = 0; i < row_keys_.size(); ++i)
    if (row_keys_[i] == key) return static_cast<int>(i);
  return -1;
}

// After a failed selection no row is current, because the previous one has been committed and
// cleared before the search.
bool TStringDb::SelectRow(std::string_view key) {
  CommitRow();
  const int row = RowIndex(key);
  if (row < 0) return false;
  // A copy, because splitting takes the values off the front of the line.
  std::string line = row_texts_[static_cast<size_t>(row)];
  for (auto& v : current_values_) v = shell::SplitAtText(line, ",");
  current_key_ = std::string(key);
  return true;
}

void TStringDb::CommitRow() {
  if (!current_key_.empty()) {
    const int row = RowIndex(current_key_);
    if (row >= 0) {
      std::string line;
      // Each value gets a comma after it, the last one too: a row "k,1,2" under three fields
      // becomes "k,1,2," once it has been selected and committed.
      for (const auto& v : current_values_) line += v + ",";
      row_texts_[static_cast<size_t>(row)] = line;
    }
  }
  current_key_.clear();
  for (auto& v : current_values_) v.clear();
}

std::string TStringDb::GetValue(std::string_view key, std::string_view field) {
  // Repeated reads from one row skip the unpacking. A missing row returns before the field is
  // looked up, so it gives no message even when the field is unknown too.
  if (key != current_key_) {
    if (!SelectRow(key)) return {};
  }
  const int f = FieldIndex(field);
  if (f < 0) {
    platform::ShowMessage("Morvane", file_name_ + " : Field Not Found : " + std::string(field));
    return {};
  }
  return current_values_[static_cast<size_t>(f)];
}

int32_t TStringDb::GetInteger(std::string_view key, std::string_view field) {
  return shell::StrToIntSafe(GetValue(key, field));
}

std::string TStringDb::RowKey(int index) const {
  return index >= 0 && index < RowCount() ? row_keys_[static_cast<size_t>(index)] : std::string();
}

bool TUserStringDb::LoadFromFile(const platform::Files& files, std::string_view name) {
  auto bytes = files.ReadAll(name);
  if (!bytes) return false;
  LoadFromText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), name);
  return true;
}

void TUserStringDb::LoadFromText(std::string_view text, std::string_view name) {
  lines_ = TableLines(shell::SplitLines(text));
  // Index 0 of RowKey is thus the first row of data, not the header.
  if (!lines_.empty()) lines_.erase(lines_.begin());  // the header
  file_name_ = std::string(name);
}

std::string TUserStringDb::RowKey(int index) const {
  if (index < 0 || index >= RowCount()) return {};
  return shell::SplitAt(lines_[static_cast<size_t>(index)], ',').first;
}

}  // namespace data
