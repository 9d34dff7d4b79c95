// String databases: tables of a header line of field names and rows of comma-separated values,
// the first value of a row being its key.
//
// TStringDb reads the game's record files: records of 255 bytes, each byte stored with its two
// halves exchanged; a record is a length byte L (0..254) and L characters, one line each.
// TUserStringDb reads the same layout from a plain text file (CR LF lines).
// Empty lines and lines beginning with ',' are dropped in both.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Files;
}

namespace data {

class TStringDb {
 public:
  static constexpr size_t kRecord = 255;

  // A missing file or one whose size is not a multiple of 255 shows a message ("NAME이
  // 없습니다." / "NAME의 크기가 틀립니다.", title "Morvane") and changes nothing; false then.
  bool LoadFromFile(const platform::Files& files, std::string_view name);
  // The same from the file's bytes (name is kept for messages).
  bool LoadFromBytes(std::span<const uint8_t> bytes, std::string_view name);

  int FieldIndex(std::string_view name) const;
  int RowIndex(std::string_view key) const;
  bool SelectRow(std::string_view key);
  void CommitRow();
  // Empty for a missing row (silently) or a missing field (with the "Field Not Found" message).
  std::string GetValue(std::string_view key, std::string_view field);
  int32_t GetInteger(std::string_view key, std::string_view field);
  std::string RowKey(int index) const;
  int RowCount() const { return static_cast<int>(row_keys_.size()); }
  const std::string& FileName() const { return file_name_; }
  const std::vector<std::string>& FieldNames() const { return field_names_; }
  // Each row's whole line, as read (or as committed).
  const std::vector<std::string>& RowTexts() const { return row_texts_; }

 private:
  void SetLines(std::vector<std::string> lines, std::string_view name);
  std::string file_name_ = "noname.sdb";
  std::vector<std::string> field_names_;
  std::vector<std::string> row_keys_;
  std::vector<std::string> row_texts_;
  std::string current_key_;
  std::vector<std::string> current_values_;
};

class TUserStringDb {
 public:
  bool LoadFromFile(const platform::Files& files, std::string_view name);
  void LoadFromText(std::string_view text, std::string_view name);
  int RowCount() const { return static_cast<int>(lines_.size()); }
  std::string RowKey(int index) const;
  const std::string& FileName() const { return file_name_; }

 private:
  std::string file_name_ = "noname.sdb";
  std::vector<std::string> lines_;
};

// The table's lines with empty lines and comment lines (beginning with ',') dropped.
std::vector<std::string> TableLines(std::vector<std::string> lines);

}  // namespace data
