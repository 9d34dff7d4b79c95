// The game's own 2-set composer against libhangul's, key for key: random sequences of letters
// (plain and shifted), backspaces and flushes, comparing what each takes, commits and shows.
#include <gtest/gtest.h>
#include <hangul.h>

#include <random>
#include <string>

#include "platform/hangul_composer.h"

namespace {

// A null pointer or an empty string from libhangul both give an empty result, so no call below has
// to test for null first.
std::u32string FromUcs(const ucschar* s) {
  std::u32string out;
  for (; s && *s; ++s) out += static_cast<char32_t>(*s);
  return out;
}

// Owns one libhangul context for the two-set layout ("2") and deletes it at the end of a run.
// Copying it would delete the same context twice.
struct Reference {
  Reference() : ic(hangul_ic_new("2")) {}
  ~Reference() { hangul_ic_delete(ic); }
  HangulInputContext* ic;
};

TEST(HangulComposer, AgreesWithLibhangulOnRandomTyping) {
  const std::string keys = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::mt19937 rng(20261215);
  int compared = 0;
  for (int run = 0; run < 100000; ++run) {
    Reference ref;
    platform::HangulComposer mine;
    std::string typed;
    int length = 1 + static_cast<int>(rng() % 24);
    for (int i = 0; i < length; ++i) {
      // Of ten values, 0 is a backspace, 1 a flush and the other eight a letter, so syllables get
      // time to build up.
      unsigned what = rng() % 10;
      bool ref_taken = true, my_taken = true;
      std::u32string ref_commit, my_commit;
      if (what == 0) {
        typed += '<';
        ref_taken = hangul_ic_backspace(ref.ic);
        my_taken = mine.Backspace();
      } else if (what == 1) {
        typed += '|';
        // The text is copied at once because libhangul returns a pointer into the context, which
        // later calls overwrite.
        ref_commit = FromUcs(hangul_ic_flush(ref.ic));
        my_commit = mine.Flush();
      } else {
        char key = keys[rng() % keys.size()];
        typed += key;
        ref_taken = hangul_ic_process(ref.ic, key);
        ref_commit = FromUcs(hangul_ic_get_commit_string(ref.ic));
        platform::HangulComposer::Step step = mine.Process(key);
        my_taken = step.taken;
        my_commit = step.commit;
      }
      ASSERT_EQ(my_taken, ref_taken) << "typed " << typed;
      ASSERT_EQ(my_commit, ref_commit) << "typed " << typed;
      ASSERT_EQ(mine.Preedit(), FromUcs(hangul_ic_get_preedit_string(ref.ic))) << "typed " << typed;
      ASSERT_EQ(mine.Empty(), hangul_ic_is_empty(ref.ic)) << "typed " << typed;
      ++compared;
    }
  }
  // Lengths of 1 to 24 average 12.5, so 100000 runs make about 1250000 steps.
  EXPECT_GT(compared, 1000000);
}

TEST(HangulComposer, NonLettersAreNotTaken) {
  platform::HangulComposer mine;
  // Leaves one consonant pending, to show that refused characters do not disturb it.
  mine.Process('r');
  for (char c : std::string("1 .;[\t\b")) {
    EXPECT_FALSE(mine.Process(c).taken) << int(c);
  }
  EXPECT_EQ(mine.Preedit(), U"\u3131");
}

}  // namespace
