#include "devserver/log.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace devserver {
namespace {

TEST(Printable, KoreanReadableEverythingElseEscapedAndCut) {
  const struct {
    std::string in;
    size_t max;
    std::string out;
  } cases[] = {
      {"guard", 80, "guard"},
      {platform::K("용사") + "1", 80, "용사1"},
      {std::string("a\\b\x01\x7f"), 80, "a\\x5Cb\\x01\\x7F"},
      {std::string("\xb0"), 80, "\\xB0"},           // a lead byte without its trail
      {std::string("\xb0\x0a"), 80, "\\xB0\\x0A"},  // a trail byte that cannot be one
      {std::string("\xff\xff"), 80, "\\xFF\\xFF"},
      {"abcdef", 3, "abc..."},
      {platform::K("용사"), 3, "용\\xBB..."},  // cut inside the second character
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.in, c.max), c.out) << c.out;
}

}  // namespace
}  // namespace devserver
