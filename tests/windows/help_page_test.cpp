// Help pages read into what the help window shows, and the message box's line layout.
#include "windows/help_page.h"

#include <gtest/gtest.h>

#include "graphics/glyph_font.h"
#include "windows/dialog_parts.h"

namespace windows {
namespace {

TEST(HelpPage, ElementsOfAPage) {
  const THelpPage p = ParseHelpPage(
      "<help><title>  Title\r\n </title><text>a\r\nb</text><image name=\"helpimg\" value=3>"
      "<body>\r\n<a link=\"move\">Walk</a>\r\nplain\r\n\r\n</body><command send='close "
      "now'>Bye</command></help>",
      "close");
  EXPECT_EQ(p.title.value_or("?"), "Title");
  EXPECT_EQ(p.text.value_or("?"), "a b");
  EXPECT_TRUE(p.has_image);
  EXPECT_EQ(p.image_library, "helpimg");
  EXPECT_EQ(p.image_value, 3);
  ASSERT_TRUE(p.body);
  // The first empty line and the last one go; an empty line before them stays.
  EXPECT_EQ(*p.body, (std::vector<std::string>{"<a link=\"move\">Walk", "plain", ""}));
  EXPECT_EQ(p.commands[0].kind, THelpCommand::kSend);
  EXPECT_EQ(p.commands[0].text, "close now");
  EXPECT_EQ(p.commands[0].caption, "Bye");
  EXPECT_FALSE(p.commands[1].shown);
}

TEST(HelpPage, EdgesOfTheMarkup) {
  struct Case {
    const char* markup;
    const char* title;   // "" none
    int commands_shown;  // buttons shown
    int first_kind;      // of button 0
    const char* first_text;
  };
  const Case cases[] = {
      // No page: the close button alone.
      {"", "", 1, THelpCommand::kSend, "close"},
      // A page of text only ends after the text.
      {"just text<title>T</title>", "", 1, THelpCommand::kSend, "close"},
      // The walk ends when the first element closes: later elements are not read.
      {"<a></a><title>T</title>", "", 1, THelpCommand::kSend, "close"},
      // Letter case and longer names: "TITLEbar" is a title.
      {"<p><TITLEbar>T</TITLEbar></p>", "T", 1, THelpCommand::kSend, "close"},
      // An unclosed page stops at the end of its text; a "<" without ">" is text.
      {"<p><title>T</title><command link=x>X", "T", 1, THelpCommand::kSend, "close"},
      {"<p><title>T</title>< broken", "T", 1, THelpCommand::kSend, "close"},
      // A command with neither attribute keeps the slot's kind and empties its text.
      {"<p><command>C</command></p>", "", 1, THelpCommand::kSend, ""},
      // A link and an unclosed quote (the attribute counts as absent).
      {"<p><command link=\"a\">A</command></p>", "", 1, THelpCommand::kLink, "a"},
      {"<p><command link=\"a>A</command></p>", "", 1, THelpCommand::kSend, ""},
      // Five commands: four buttons.
      {"<p><command send=a>A</command><command send=b>B</command><command send=c>C</command>"
       "<command send=d>D</command><command send=e>E</command></p>",
       "", 4, THelpCommand::kSend, "a"},
  };
  for (const Case& k : cases) {
    const THelpPage p = ParseHelpPage(k.markup, "close");
    EXPECT_EQ(p.title.value_or(""), k.title) << k.markup;
    int shown = 0;
    for (const auto& c : p.commands) shown += c.shown;
    EXPECT_EQ(shown, k.commands_shown) << k.markup;
    EXPECT_EQ(p.commands[0].kind, k.first_kind) << k.markup;
    EXPECT_EQ(p.commands[0].text, k.first_text) << k.markup;
  }
}

TEST(HelpPage, BodyLinesAndWhatTheyDo) {
  struct Case {
    const char* line;
    int kind;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"<a link=\"move\">Walk", THelpCommand::kLink, "move", "Walk"},
      {"<a send=\"help village\">Guide", THelpCommand::kSend, "help village", "Guide"},
      {"<a link=x send=y>Both", THelpCommand::kLink, "x", "Both"},
      {"<b link=x>Bold", THelpCommand::kNone, "", "Bold"},
      {"<alink=x>No blank", THelpCommand::kNone, "", "No blank"},
      {"plain <a link=x>late", THelpCommand::kNone, "", "plain <a link=x>late"},
      {"<a link=x", THelpCommand::kNone, "", "<a link=x"},
      {"", THelpCommand::kNone, "", ""},
  };
  for (const Case& k : cases) {
    const THelpLineAction a = HelpLineAction(k.line);
    EXPECT_EQ(a.kind, k.kind) << k.line;
    EXPECT_EQ(a.text, k.text) << k.line;
    EXPECT_EQ(HelpLineShown(k.line), k.shown) << k.line;
  }
}

TEST(MessageBoxText, LinesTakeWhatFitsAndTheRestIsDropped) {
  graphics::TA2FontClass font(nullptr);  // every character 0 wide, 1 apart
  EXPECT_EQ(LayOutLines(font, "", 336, 3), (std::vector<std::string>{"", "", ""}));
  const std::vector<std::string> short_text = LayOutLines(font, "hello", 336, 3);
  EXPECT_EQ(short_text[0], "hello");
  EXPECT_EQ(short_text[1], "");
  std::string words;
  for (int i = 0; i < 200; ++i) words += "word ";
  const std::vector<std::string> lines = LayOutLines(font, words, 100, 3);
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& l : lines) {
    EXPECT_FALSE(l.empty());
    EXPECT_LT(l.size(), words.size() / 3);
  }
}

}  // namespace
}  // namespace windows
