/*
 * Composes Hangul one key at a time, holding the open syllable in now_ as up to three jamo.
 * Process looks up the key's jamo, then either pushes an extended state, which keeps the syllable
 * open, or calls Start, which appends the finished text to the step's commit and opens the next
 * syllable. history_ moves in step with now_, with one earlier state for each letter of the open
 * syllable, so Backspace can step back through them.
 */
#include "platform/hangul_composer.h"

#include <iterator>

namespace platform {

namespace {

// Compatibility jamo of the letters, in the order the syllable block numbers them.
constexpr char32_t kInitials[] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
                                  0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
                                  0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
// Index 0 stands for no final, so an index here is directly the last term of the syllable formula
// in Text.
constexpr char32_t kFinals[] = {0,      0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136,
                                0x3137, 0x3139, 0x313A, 0x313B, 0x313C, 0x313D, 0x313E,
                                0x313F, 0x3140, 0x3141, 0x3142, 0x3144, 0x3145, 0x3146,
                                0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
constexpr char32_t kFirstVowel = 0x314F, kLastVowel = 0x3163;

// The 2-set layout: a..z, then the shifted letters that differ from their plain key.
constexpr char32_t kLower[26] = {0x3141, 0x3160, 0x314A, 0x3147, 0x3137, 0x3139, 0x314E,
                                 0x3157, 0x3151, 0x3153, 0x314F, 0x3163, 0x3161, 0x315C,
                                 0x3150, 0x3154, 0x3142, 0x3131, 0x3134, 0x3145, 0x3155,
                                 0x314D, 0x3148, 0x314C, 0x315B, 0x314B};

// The seven shifted letters are matched first; other upper-case letters fall back to the plain
// key, so 'A' gives the same jamo as 'a'. 0 means the key is not a letter.
char32_t KeyJamo(char ch) {
  switch (ch) {
    case 'Q':
      return 0x3143;  // ㅃ
    case 'W':
      return 0x3149;  // ㅉ
    case 'E':
      return 0x3138;  // ㄸ
    case 'R':
      return 0x3132;  // ㄲ
    case 'T':
      return 0x3146;  // ㅆ
    case 'O':
      return 0x3152;  // ㅒ
    case 'P':
      return 0x3156;  // ㅖ
    default:
      break;
  }
  if (ch >= 'a' && ch <= 'z') return kLower[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return kLower[ch - 'A'];
  return 0;
}

bool IsVowel(char32_t j) { return j >= kFirstVowel && j <= kLastVowel; }

template <size_t N>
int IndexOf(const char32_t (&table)[N], char32_t j) {
  // The zero test keeps an absent jamo from matching the empty entry at the front of kFinals.
  for (size_t i = 0; i < N; ++i)
    if (table[i] == j && j != 0) return static_cast<int>(i);
  return -1;
}

struct Pair {
  char32_t first, second, joined;
};

constexpr Pair kCompoundVowels[] = {{0x3157, 0x314F, 0x3158}, {0x3157, 0x3150, 0x3159},
                                    {0x3157, 0x3163, 0x315A}, {0x315C, 0x3153, 0x315D},
                                    {0x315C, 0x3154, 0x315E}, {0x315C, 0x3163, 0x315F},
                                    {0x3161, 0x3163, 0x3162}};
constexpr Pair kCompoundFinals[] = {
    {0x3131, 0x3145, 0x3133}, {0x3134, 0x3148, 0x3135}, {0x3134, 0x314E, 0x3136},
    {0x3139, 0x3131, 0x313A}, {0x3139, 0x3141, 0x313B}, {0x3139, 0x3142, 0x313C},
    {0x3139, 0x3145, 0x313D}, {0x3139, 0x314C, 0x313E}, {0x3139, 0x314D, 0x313F},
    {0x3139, 0x314E, 0x3140}, {0x3142, 0x3145, 0x3144}};

template <size_t N>
char32_t Join(const Pair (&table)[N], char32_t a, char32_t b) {
  for (const Pair& p : table)
    if (p.first == a && p.second == b) return p.joined;
  return 0;
}

template <size_t N>
const Pair* Split(const Pair (&table)[N], char32_t joined) {
  for (const Pair& p : table)
    if (p.joined == joined) return &p;
  return nullptr;
}

}  // namespace

std::u32string HangulComposer::Text(const State& s) {
  if (s.cho && s.jung) {
    // For ㅎ, ㅏ, ㄴ the indexes are 18, 0 and 4, so (18 * 21 + 0) * 28 + 4 = 10588, and 0xAC00 +
    // 10588 is U+D55C, 한. The initial is found in the table because Process splits a waiting pair
    // such as ㄳ before it adds a vowel.
    int cho = IndexOf(kInitials, s.cho);
    int jung = static_cast<int>(s.jung - kFirstVowel);
    int jong = s.jong ? IndexOf(kFinals, s.jong) : 0;
    return std::u32string(1, static_cast<char32_t>(0xAC00 + (cho * 21 + jung) * 28 + jong));
  }
  if (s.cho) return std::u32string(1, s.cho);
  if (s.jung) return std::u32string(1, s.jung);
  return {};
}

void HangulComposer::Push(State next) {
  history_.push_back(now_);
  now_ = next;
}

// Finishes the syllable being composed and begins another with `next`.
void HangulComposer::Start(State next, std::u32string& commit) {
  commit += Text(now_);
  history_.clear();
  now_ = State{};
  Push(next);
}

HangulComposer::Step HangulComposer::Process(char ch) {
  Step step;
  char32_t j = KeyJamo(ch);
  if (!j) return step;
  step.taken = true;
  State next = now_;
  if (!IsVowel(j)) {
    if (now_.jong) {
      next.jong = Join(kCompoundFinals, now_.jong, j);
      if (next.jong)
        Push(next);
      else
        Start(State{j, 0, 0}, step.commit);
    } else if (now_.jung && now_.cho && IndexOf(kFinals, j) > 0) {
      // ㄸ, ㅃ and ㅉ are not in kFinals, so they skip this branch and start a syllable of their own.
      next.jong = j;
      Push(next);
    } else if (now_.cho && !now_.jung && (next.cho = Join(kCompoundFinals, now_.cho, j))) {
      // Two consonants that make a compound final wait together for what follows.
      Push(next);
    } else if (now_.cho || now_.jung) {
      Start(State{j, 0, 0}, step.commit);
    } else {
      Push(State{j, 0, 0});
    }
    return step;
  }
  if (now_.jong) {
    // The final consonant (or the second half of a compound one) moves to the next syllable.
    State left = now_;
    char32_t moved = now_.jong;
    if (const Pair* p = Split(kCompoundFinals, now_.jong)) {
      left.jong = p->first;
      moved = p->second;
    } else {
      left.jong = 0;
    }
    // Start commits now_, so the shortened syllable has to be in place first. With 닭 and then ㅏ, ㄺ
    // splits into ㄹ and ㄱ: 달 is committed and 가 is composed. The doubled ㄲ and ㅆ are not in the
    // pair table and move whole.
    now_ = left;
    Start(State{moved, 0, 0}, step.commit);
    // Pushing the vowel separately gives the new syllable two history entries, so Backspace takes
    // off the vowel and leaves the consonant.
    Push(State{moved, j, 0});
  } else if (const Pair* p = now_.jung ? nullptr : Split(kCompoundFinals, now_.cho)) {
    // A vowel after two consonants: the second begins the new syllable.
    now_.cho = p->first;
    Start(State{p->second, 0, 0}, step.commit);
    Push(State{p->second, j, 0});
  } else if (now_.jung) {
    next.jung = Join(kCompoundVowels, now_.jung, j);
    if (next.jung)
      Push(next);
    else
      Start(State{0, j, 0}, step.commit);
  } else {
    next.jung = j;
    Push(next);
  }
  return step;
}

// Reaches back only to the start of the open syllable, since Start clears history_; committed text
// cannot be reopened.
bool HangulComposer::Backspace() {
  if (history_.empty()) return false;
  now_ = history_.back();
  history_.pop_back();
  return true;
}

std::u32string HangulComposer::Flush() {
  std::u32string text = Text(now_);
  now_ = State{};
  history_.clear();
  return text;
}

std::u32string HangulComposer::Preedit() const { return Text(now_); }

}  // namespace platform
