// info and export for the table files: string databases (".sdb", ".qld") and the text
// translation table (".acs"). Texts are CP949 in the files and UTF-8 in what the tool writes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/string_db.h"
#include "data/translation.h"
#include "platform/text.h"
#include "verbs.h"

namespace datatool {

namespace {

std::string Extension(const std::string& path) {
  std::string e = std::filesystem::path(path).extension().string();
  for (auto& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// One CSV field: quoted when it holds a comma, a quote or a line break.
std::string Csv(const std::string& utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
  std::string q = "\"";
  for (char c : utf8) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

bool WriteText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

bool IsStringDb(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string e = Extension(path);
  return (e == ".sdb" || e == ".qld") && bytes.size() % data::TStringDb::kRecord == 0;
}

bool IsTranslation(const std::string& path, const std::vector<uint8_t>&) {
  return Extension(path) == ".acs";
}

int StringDbInfo(const std::string& path, const std::vector<uint8_t>& bytes) {
  data::TStringDb db;
  if (!db.LoadFromBytes(bytes, path)) return Fail(path + ": not a string database");
  std::printf("string database\n%zu fields: ", db.FieldNames().size());
  for (size_t i = 0; i < db.FieldNames().size(); ++i)
    std::printf("%s%s", i ? ", " : "", platform::Cp949ToUtf8(db.FieldNames()[i]).c_str());
  std::printf("\n%d rows\n", db.RowCount());
  return 0;
}

int StringDbExport(const std::string& path, const std::vector<uint8_t>& bytes,
                   const std::string& outdir) {
  data::TStringDb db;
  if (!db.LoadFromBytes(bytes, path)) return Fail(path + ": not a string database");
  std::string csv;
  for (size_t i = 0; i < db.FieldNames().size(); ++i)
    csv += (i ? "," : "") + platform::Cp949ToUtf8(db.FieldNames()[i]);
  csv += "\n";
  for (const auto& row : db.RowTexts()) csv += platform::Cp949ToUtf8(row) + "\n";
  if (!WriteText(std::filesystem::path(outdir) / "table.csv", csv))
    return Fail("cannot write into " + outdir);
  std::printf("%d rows\n", db.RowCount());
  return 0;
}

int TranslationInfo(const std::string&, const std::vector<uint8_t>& bytes) {
  data::TAnsStringClass t;
  t.LoadFromBytes(bytes);
  std::printf("text translation table\n%zu entries\n", t.Count());
  return 0;
}

int TranslationExport(const std::string&, const std::vector<uint8_t>& bytes,
                      const std::string& outdir) {
  data::TAnsStringClass t;
  t.LoadFromBytes(bytes);
  std::string csv = "source,replacement\n";
  for (const auto& [source, replacement] : t.Entries())
    csv += Csv(platform::Cp949ToUtf8(source)) + "," + Csv(platform::Cp949ToUtf8(replacement)) + "\n";
  if (!WriteText(std::filesystem::path(outdir) / "table.csv", csv))
    return Fail("cannot write into " + outdir);
  std::printf("%zu entries\n", t.Count());
  return 0;
}

}  // namespace

std::vector<FormatHandler> TableFormats() {
  return {{"string database (.sdb, .qld)", &IsStringDb, &StringDbInfo, &StringDbExport},
          {"text translation table (.acs)", &IsTranslation, &TranslationInfo, &TranslationExport}};
}

}  // namespace datatool
