// info and export for the table files: string databases (".sdb", ".qld") and the text
// translation table (".acs"). Texts are CP949 in the files and UTF-8 in what the tool writes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/help.h"
#include "data/string_db.h"
#include "data/translation.h"
#include "platform/files.h"
#include "platform/text.h"
#include "verbs.h"

namespace datatool {

namespace {

// Returns the extension with its dot and in lower case, so ITEMS.SDB gives .sdb; a name without
// one gives an empty string. The cast to unsigned char is needed because tolower is undefined for
// negative values, which CP949 or UTF-8 bytes can be when char is signed.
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
    // A quote inside a quoted field is written twice, so a"b becomes "a""b".
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

bool WriteText(const std::filesystem::path& p, const std::string& text) {
  // Binary mode keeps line ends as written; in text mode Windows would turn each \n into \r\n.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// These files are recognized without a signature: the extension must fit and the size be a whole
// number of records. An empty file passes too, as 0 leaves no remainder, so LoadFromBytes has the
// last word in the verbs below.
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
  for (size_t i = 0; i < db.FieldNames().size(); ++i) {
    if (i) csv += ',';
    csv += platform::Cp949ToUtf8(db.FieldNames()[i]);
  }
  csv += "\n";
  // A row is taken as one finished text and only converted to UTF-8. It does not pass through Csv,
  // unlike the entries of the translation table.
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
  // Source and replacement are free text that may hold commas or line breaks, so both are quoted
  // where needed to keep the two columns apart.
  for (const auto& [source, replacement] : t.Entries())
    csv +=
        Csv(platform::Cp949ToUtf8(source)) + "," + Csv(platform::Cp949ToUtf8(replacement)) + "\n";
  if (!WriteText(std::filesystem::path(outdir) / "table.csv", csv))
    return Fail("cannot write into " + outdir);
  std::printf("%zu entries\n", t.Count());
  return 0;
}

bool IsHelpIndex(const std::string& path, const std::vector<uint8_t>&) {
  return Extension(path) == ".idx";
}

// The index's pages file is the same name with ".chp", in the same folder.
std::optional<std::pair<platform::Files, std::string>> HelpFiles(const std::string& path) {
  // A bare name has no parent folder, so the path is made absolute first: help.idx in /game gives
  // the folder /game and the name help.idx.
  const std::filesystem::path p = std::filesystem::absolute(path);
  return std::make_pair(platform::Files(p.parent_path().string()), p.filename().string());
}

// Works from the index bytes alone and does not open the pages file, so an index can be listed
// without its .chp.
int HelpInfo(const std::string& path, const std::vector<uint8_t>& bytes) {
  data::THelpClass help;
  help.LoadIndexBytes(bytes, "");
  std::printf("help index\n%zu pages\n", help.Records().size());
  for (const auto& r : help.Records())
    std::printf("  %-20s offset %d, %d bytes\n", platform::Cp949ToUtf8(r.name).c_str(), r.offset,
                r.length);
  (void)path;
  return 0;
}

int HelpExport(const std::string& path, const std::vector<uint8_t>&, const std::string& outdir) {
  // HelpFiles returns a value on every path, so it is dereferenced without a test. The index is
  // then read again through files rather than from the bytes passed in, because the pages must
  // come from the same folder.
  auto [files, name] = *HelpFiles(path);
  data::THelpClass help;
  if (!help.LoadIndex(files, name)) return Fail("cannot read " + path);
  // Checked before the loop, so a missing pages file is reported before anything is written.
  if (!files.Exists(help.PagesName()))
    return Fail("no pages file " + help.PagesName() + " beside " + path);
  int written = 0;
  for (const auto& r : help.Records()) {
    std::string file = platform::Cp949ToUtf8(r.name);
    // Page names become file names: only what is safe in a file name is kept.
    for (auto& c : file)
      if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
    // The fallback uses the record's index, as written grows by one for each page: an unnamed
    // third page becomes page2.txt. The .txt ending is added after the name has been cleaned.
    if (file.empty() || file == "." || file == "..") file = "page" + std::to_string(written);
    if (!WriteText(std::filesystem::path(outdir) / (file + ".txt"),
                   platform::Cp949ToUtf8(help.ReadPage(files, r))))
      return Fail("cannot write into " + outdir);
    ++written;
  }
  std::printf("%d pages\n", written);
  return 0;
}

}  // namespace

// The three formats go by different extensions, so at most one of them accepts a file and their
// order here does not matter.
std::vector<FormatHandler> TableFormats() {
  return {{"string database (.sdb, .qld)", &IsStringDb, &StringDbInfo, &StringDbExport},
          {"text translation table (.acs)", &IsTranslation, &TranslationInfo, &TranslationExport},
          {"help index (.idx, pages in .chp beside it)", &IsHelpIndex, &HelpInfo, &HelpExport}};
}

}  // namespace datatool
