// The 2-set (dubeolsik) Korean keyboard: letters in, Hangul syllables out.
//
// Each letter key names a consonant or a vowel; the composer joins them into the syllable being
// typed (initial consonant, vowel, final consonant, with the compound vowels and finals) and
// hands out a syllable when the next key cannot join it. Text is in Unicode code points: whole
// syllables (U+AC00..U+D7A3), or a lone letter as a compatibility jamo (U+3131..U+3163).
#pragma once

#include <string>
#include <vector>

namespace platform {

class HangulComposer {
 public:
  struct Step {
    bool taken = false;     // the key became part of the Hangul text
    std::u32string commit;  // syllables finished by this key
  };

  // Feeds one ASCII letter of the 2-set layout (upper case for the shifted letters). Anything
  // else is not taken and changes nothing.
  Step Process(char ch);
  // Takes the last letter typed off the syllable; false when there was nothing to take.
  bool Backspace();
  // Ends composing and returns the syllable that was being composed.
  std::u32string Flush();
  // The syllable being composed now, empty when none.
  std::u32string Preedit() const;
  bool Empty() const { return now_.cho == 0 && now_.jung == 0; }

 private:
  struct State {
    char32_t cho = 0, jung = 0, jong = 0;  // compatibility jamo, 0 when absent
  };
  static std::u32string Text(const State& s);
  void Push(State next);
  void Start(State next, std::u32string& commit);

  State now_;
  // The states before each letter of the syllable being composed, for Backspace.
  std::vector<State> history_;
};

}  // namespace platform
