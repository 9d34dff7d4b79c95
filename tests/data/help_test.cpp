/*
 * Checks the help system from its files to its markup. The first test writes an index and a pages
 * file, loads the index, finds a page by name and reads its decoded text through the record found.
 * The second splits markup text into open, close and text tokens, then looks up tag names and
 * attributes in the text of the open ones. Both include broken input, which is expected to give an
 * empty or partial result.
 */
#include "data/help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "help_writer.h"
#include "platform/files.h"

namespace data {
namespace {

namespace fs = std::filesystem;

TEST(HelpFilesTest, IndexPagesAndDecoding) {
  const test::TempDir dir;
  const fs::path& root = dir.path();
  fs::create_directories(root / "ect");
  const std::string start = "<page>\r\n<title>Welcome</title>\r\n<text>Hello</text>\r\n</page>";
  const auto files = formats::WriteHelp({{"start", start}, {"second", "<p>x</p>"}});
  auto pages = files.pages;
  std::ofstream(root / "ect" / "help.idx", std::ios::binary)
      .write(reinterpret_cast<const char*>(files.index.data()),
             static_cast<std::streamsize>(files.index.size()));
  // A line that does not decode: a length that is not a multiple of 4.
  const std::string bad = "abc\r\n";
  // Added at the end, so the positions that the index holds for the two real pages stay right.
  pages.insert(pages.end(), bad.begin(), bad.end());
  std::ofstream(root / "ect" / "HELP.CHP", std::ios::binary)
      .write(reinterpret_cast<const char*>(pages.data()),
             static_cast<std::streamsize>(pages.size()));
  // The pages file is written as HELP.CHP but asked for as .\ect\help.chp, so the lookup has to
  // accept backslashes and ignore letter case.
  platform::Files installed(root.string());
  THelpClass help;
  ASSERT_TRUE(help.LoadIndex(installed, ".\\ect\\help.idx"));
  EXPECT_EQ(help.PagesName(), ".\\ect\\help.chp");
  ASSERT_EQ(help.Records().size(), 2u);
  // Page names ignore letter case too: the index has "start".
  const auto* rec = help.FindPage("START");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(help.ReadPage(installed, *rec), start);
  EXPECT_EQ(help.FindPage("nowhere"), nullptr);

  const std::string stored = "abc\r\n\r\n";
  EXPECT_EQ(THelpClass::DecodePage(std::span<const uint8_t>(
                reinterpret_cast<const uint8_t*>(stored.data()), stored.size())),
            "\r\n");  // an undecodable line and an empty line
  // A record pointing past the pages file reads what is there, never beyond.
  THelpClass::Record far{"far", 1 << 30, 4000};
  // The position, 1 << 30, is far beyond the end of this small file, so the text is empty.
  EXPECT_EQ(help.ReadPage(installed, far), "");
  THelpClass missing;
  EXPECT_FALSE(missing.LoadIndex(installed, "ect\\none.idx"));
}

TEST(MarkupTest, TokensTagsAndAttributes) {
  const auto t = TokenizeMarkup(
      "<page><Title>Hi</title><command link=\"next page\">Go</command>tail<unclosed");
  // The nine are page, Title, "Hi", /title, command, "Go", /command, "tail" and the unclosed rest.
  ASSERT_EQ(t.size(), 9u);
  EXPECT_EQ(t[0].kind, MarkupToken::Kind::kOpen);
  EXPECT_EQ(t[0].text, "page");
  EXPECT_TRUE(TagIs(t[1].text, "title"));
  EXPECT_EQ(t[3].kind, MarkupToken::Kind::kClose);
  EXPECT_EQ(t[3].text, "title");
  EXPECT_TRUE(TagIs(t[4].text, "command"));
  // An open token keeps the whole inside of the tag, attributes included, which is why TagIs and
  // TagAttribute both take its text.
  EXPECT_EQ(TagAttribute(t[4].text, "link").value(), "next page");
  EXPECT_EQ(t[7].text, "tail");
  EXPECT_EQ(t[8].kind, MarkupToken::Kind::kText);  // '<' without '>': text to the end
  EXPECT_EQ(t[8].text, "<unclosed");

  struct Case {
    const char* tag;
    const char* name;
    std::optional<std::string> want;
  };
  // Quotes of either kind keep spaces in a value, while a bare value ends at the first space. A
  // quote left open counts as no attribute, but "link=" is present and empty. Attribute names,
  // unlike tag names, must match in letter case, and "link" is not found inside "alink".
  const Case cases[] = {
      {"a send='buy 3'", "send", "buy 3"},      {"a send=buy rest", "send", "buy"},
      {"a send=\"open", "send", std::nullopt},  {"a SEND=x", "send", std::nullopt},
      {"image name=z12 value=4", "value", "4"}, {"a link=", "link", ""},
      {"alink=x", "link", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TagAttribute(c.tag, c.name), c.want) << c.tag;
  EXPECT_TRUE(TokenizeMarkup("").empty());
  // A close tag with no name still makes a token, with empty text.
  EXPECT_EQ(TokenizeMarkup("</>").front().text, "");
}

}  // namespace
}  // namespace data
