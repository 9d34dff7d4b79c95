// What the trade window reads from a merchant's markup and from a price list.
#include "windows/trade_markup.h"

#include <gtest/gtest.h>

#include "windows/trade_window.h"

namespace windows {
namespace {

// The three elements stand side by side with no enclosing tag, so reading has to go on after the
// first one closes.
TEST(TradeMarkup, TitleTextAndACommandSideBySide) {
  const TTradeMarkup t =
      ParseTradeMarkup("<title>Hi</title><text>a\r\nb</text><command send=x>Go</command>");
  ASSERT_TRUE(t.title && t.body);
  EXPECT_EQ(*t.title, "Hi");
  // The line break "\r\n" comes back as a single blank, not two.
  EXPECT_EQ(*t.body, "a b");
  ASSERT_EQ(t.commands.size(), 1u);
  EXPECT_EQ(t.commands[0].caption, "Go");
  EXPECT_EQ(t.commands[0].send, "x");
}

TEST(TradeMarkup, BrokenAndOddMarkup) {
  struct Case {
    const char* markup;
    const char* title;  // nullptr: none
    size_t commands;
  };
  // A null title means the title must be absent, which is a different result from an empty one.
  const Case cases[] = {
      {"plain words <title>late</title>", nullptr, 0},    // must begin with a tag
      {"<talk><title>kept</title><text>cut", "kept", 0},  // text left open
      {"<talk><title>open", nullptr, 0},                  // never closed
      {"<talk><title", nullptr, 0},                       // a tag left open
      {"<TITLE> spaced </TITLE>", "spaced", 0},           // letter case, blanks
      {"</title><title>x</title>", "x", 0},               // a close before any open
      {"<t><command send='a b'>A</command><command send=\"c\">C</command>"
       "<command>D</command><command send=e>E</command><command send=f>F</command></t>",
       nullptr, 4},  // four at most
      {"", nullptr, 0},
  };
  for (const Case& c : cases) {
    const TTradeMarkup t = ParseTradeMarkup(c.markup);
    if (c.title) {
      ASSERT_TRUE(t.title.has_value()) << c.markup;
      EXPECT_EQ(*t.title, c.title) << c.markup;
    } else {
      EXPECT_FALSE(t.title.has_value()) << c.markup;
    }
    // A command without a send attribute still counts, as the two-command markup below shows, so 4
    // out of five comes from the limit and not from dropping D.
    EXPECT_EQ(t.commands.size(), c.commands) << c.markup;
  }
  const TTradeMarkup q =
      ParseTradeMarkup("<t><command send='a b'>A</command><command>D</command></t>");
  ASSERT_EQ(q.commands.size(), 2u);
  EXPECT_EQ(q.commands[0].send, "a b") << "a quoted value keeps its blanks";
  EXPECT_EQ(q.commands[1].send, "") << "no send attribute: an empty command";
}

TEST(TradeMarkup, ThePicturesTagAndItsAttributes) {
  // The picture tag has no closing tag, a capital letter and unquoted values, and is still
  // recognised.
  const TTradeMarkup t = ParseTradeMarkup("<Image name=npc4 value=7><title>x</title>");
  ASSERT_TRUE(t.picture);
  EXPECT_EQ(t.picture->library, "npc4");
  EXPECT_EQ(t.picture->image, 7);
  // TagAttribute takes the inside of a tag without its angle brackets. An unclosed quote gives the
  // rest of the text, while a missing attribute gives no value at all.
  EXPECT_EQ(TagAttribute("command send=\"unclosed", "send"), "unclosed");
  EXPECT_FALSE(TagAttribute("command", "send").has_value());
}

TEST(Goods, EntriesWithMissingFieldsGetEmptyTextsAndZeros) {
  // Commas separate entries and colons separate fields. The second argument is the kind: with 3
  // the sixth field is read into Extra, with 1 the same text leaves Extra at 0.
  const auto g = ParseGoods("sword:3:2:good:5:9,potion,:x:y", 3);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].Name, "sword");
  EXPECT_EQ(g[0].Icon, 3);
  EXPECT_EQ(g[0].Colour, 2);
  EXPECT_EQ(g[0].Info, "good");
  EXPECT_EQ(g[0].Count, 5);
  EXPECT_EQ(g[0].Extra, 9);
  EXPECT_EQ(g[1].Name, "potion");
  EXPECT_EQ(g[1].Icon, 0);
  EXPECT_EQ(g[1].Info, "");
  EXPECT_EQ(g[2].Icon, 0) << "not a number";
  const auto one = ParseGoods("sword:3:2:good:5:9", 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].Extra, 0) << "no extra number for this kind";
  // An empty list gives no entries, not one entry with an empty name.
  EXPECT_TRUE(ParseGoods("", 0).empty());
}

}  // namespace
}  // namespace windows
