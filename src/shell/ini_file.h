// TIniFile: a settings file in the Windows ini format, held in memory and written back whole by
// UpdateFile.
//
//   ; a comment            lines that are neither a section nor a key are kept as they are
//   [Section]              section names are matched ignoring letter case
//   Key=Value              keys too; blanks around the name and the value do not count, and
//                          a value enclosed in a pair of double quotes reads without them
//
// Texts are CP949; letter case is folded for ASCII letters only, never inside a two-byte
// character. Lines end in CR LF when written (LF alone is read too). The first of two equal
// sections or keys is the one that counts. A missing or unreadable file reads as empty, so every
// value gives its default. Lines that are not changed are written back exactly as read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Files;
}

namespace shell {

class TIniFile {
 public:
  // A file of the installation, named the Windows way (".\CPatch.ini").
  TIniFile(const platform::Files& files, std::string_view name);
  // A file by its host path.
  explicit TIniFile(std::string host_path);

  const std::string& HostPath() const { return path_; }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value) const;
  // A decimal number with an optional sign, or hexadecimal after "0x" or "$"; the default for
  // anything else (a missing key, "12a", a value outside the signed 32-bit range).
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t default_value) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  // Sets a value: the key's line is rewritten in place; a new key goes after the last line of
  // its section, a new section at the end of the file.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

  // Writes the file: to a temporary file beside it, flushed, then renamed into place. False when
  // it could not be written (the old file is then untouched).
  bool UpdateFile();

  // The whole text as it would be written.
  std::string Text() const;

 private:
  void Load();
  // Index of the section's header line, or -1.
  int FindSection(std::string_view section) const;
  // One past the section's last line.
  int SectionEnd(int header) const;
  int FindKey(int header, std::string_view key) const;

  std::string path_;
  bool valid_path_ = true;
  std::vector<std::string> lines_;
};

}  // namespace shell
