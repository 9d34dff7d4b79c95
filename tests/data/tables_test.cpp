#include <gtest/gtest.h>

#include "data/string_db.h"
#include "data/translation.h"
#include "data/word_filter.h"
#include "platform/text.h"
#include "table_writers.h"

namespace data {
namespace {

using platform::K;

TEST(StringDbTest, ReadsRecordsWithCommentsAndLookups) {
  const auto bytes =
      formats::WriteStringDb({",a comment before the header", "Key,Name,Speed", "", "7,abc",
                              ",a comment between rows", "A1,x,12", "9,y,30,extra"});
  TStringDb db;
  ASSERT_TRUE(db.LoadFromBytes(bytes, "test.sdb"));
  EXPECT_EQ(db.FieldNames(), (std::vector<std::string>{"Key", "Name", "Speed"}));
  EXPECT_EQ(db.RowCount(), 3);
  EXPECT_EQ(db.GetValue("7", "name"), "abc");  // field names ignore letter case
  EXPECT_EQ(db.GetValue("7", "Speed"), "");
  EXPECT_EQ(db.GetInteger("7", "Speed"), 0);
  EXPECT_EQ(db.GetInteger("A1", "SPEED"), 12);
  EXPECT_EQ(db.GetValue("a1", "Name"), "");    // keys do not
  EXPECT_EQ(db.GetValue("9", "Speed"), "30");  // extra values ignored
  EXPECT_EQ(db.GetValue("9", "Nope"), "");     // missing field: the message, then empty
  EXPECT_EQ(db.RowKey(2), "9");
  EXPECT_EQ(db.RowKey(3), "");
  EXPECT_EQ(db.RowKey(-1), "");
  EXPECT_EQ(db.FileName(), "test.sdb");
}

TEST(StringDbTest, RecordFormatDetails) {
  TStringDb db;
  // 256 bytes: refused, nothing changes.
  EXPECT_FALSE(db.LoadFromBytes(std::vector<uint8_t>(256), "bad.sdb"));
  EXPECT_EQ(db.FileName(), "noname.sdb");
  // 0 bytes: an empty table.
  EXPECT_TRUE(db.LoadFromBytes({}, "empty.sdb"));
  EXPECT_EQ(db.RowCount(), 0);
  // A first stored byte of 0x30 is the length 3.
  std::vector<uint8_t> rec(255, 0);
  rec[0] = 0x30;
  for (int i = 0; i < 3; ++i)
    rec[1 + i] = static_cast<uint8_t>((('A' + i) << 4 | ('A' + i) >> 4) & 0xFF);
  auto two = formats::WriteStringDb({"Key"});
  two.insert(two.end(), rec.begin(), rec.end());
  ASSERT_TRUE(db.LoadFromBytes(two, "x.sdb"));
  EXPECT_EQ(db.RowKey(0), "ABC");
  // A row edited through the selection keeps its values.
  auto t = formats::WriteStringDb({"Key,Name", K("가,나다")});
  ASSERT_TRUE(db.LoadFromBytes(t, "k.sdb"));
  EXPECT_EQ(db.GetValue(K("가"), "Name"), K("나다"));
}

TEST(UserStringDbTest, KeysOfAPlainTable) {
  TUserStringDb u;
  u.LoadFromText("Name,Kind\r\nFire,1\r\n,comment\r\n\r\nIce,2\r\nWind\r\n", "ect\\Cdata.sdb");
  ASSERT_EQ(u.RowCount(), 3);
  EXPECT_EQ(u.RowKey(0), "Fire");
  EXPECT_EQ(u.RowKey(2), "Wind");
  EXPECT_EQ(u.RowKey(3), "");
}

TEST(TranslationTest, EntriesAndTheirRules) {
  TAnsStringClass t;
  EXPECT_EQ(t.Translate(K("초")), K("초"));  // no table
  t.LoadFromBytes(formats::WriteTranslationTable(
      {{K("초"), "sec"}, {"Close", ""}, {"", "empty source"}, {K("초"), "later"}, {"OK", "Fine"}}));
  EXPECT_EQ(t.Count(), 5u);
  EXPECT_EQ(t.Translate(K("초")), "sec");  // the earlier entry wins
  EXPECT_EQ(t.Translate("Close"), "New Line");
  EXPECT_EQ(t.Translate("New Line"), "empty source");
  EXPECT_EQ(t.Translate("ok"), "ok");  // letter case matters
  EXPECT_EQ(t.Translate("OK"), "Fine");
  // A file cut short keeps the entries it holds whole.
  auto cut = formats::WriteTranslationTable({{"a", "b"}, {"c", "d"}});
  cut.resize(cut.size() - 1);
  t.LoadFromBytes(cut);
  EXPECT_EQ(t.Count(), 1u);
  t.LoadFromBytes(std::vector<uint8_t>(5));
  EXPECT_EQ(t.Count(), 0u);
}

TEST(WordFilterTest, PassesTextUnlessAListIsInstalled) {
  TWordFilter f;
  const std::string long_text(4000, 'x');
  for (const std::string& s : {std::string(), K("안녕하세요"), long_text})
    EXPECT_EQ(f.Filter(s), s);
  f.SetWords({K("바보"), "ab", "toolongword"});
  EXPECT_EQ(f.Filter(K("너는 바보야")), K("너는 ") + "****" + K("야"));
  EXPECT_EQ(f.Filter("cabd"), "c**d");
  // A window never starts inside a two-byte character: the trail byte of one character and the
  // lead byte of the next do not form a word.
  const std::string ga = K("가"), na = K("나");
  f.SetWords({std::string{ga[1], na[0]}});
  EXPECT_EQ(f.Filter(ga + na), ga + na);
}

}  // namespace
}  // namespace data
