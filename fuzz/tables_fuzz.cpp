// Arbitrary bytes as a string database, a translation table, a plain table and text through
// the word filter.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "data/effect_data.h"
#include "data/help.h"
#include "data/string_db.h"
#include "data/translation.h"
#include "data/word_filter.h"

// Every table, filter and help object is local, so none of them carries anything over from an
// earlier input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  data::TStringDb db;
  if (db.LoadFromBytes(bytes, "fuzz.sdb")) {
    // Eight rows at most are read, each under every field name, so an input with many rows cannot
    // make one run slow.
    for (int i = 0; i < db.RowCount() && i < 8; ++i) {
      const std::string key = db.RowKey(i);
      for (const auto& f : db.FieldNames()) (void)db.GetInteger(key, f);
    }
  }
  data::TAnsStringClass t;
  t.LoadFromBytes(bytes);
  (void)t.Translate(text);
  data::TUserStringDb u;
  u.LoadFromText(text, "fuzz.txt");
  (void)u.RowKey(0);
  data::TWordFilter w;
  w.SetWords({"ab", "\xb0\xa1\xb3\xaa"});
  // The filtered text must have as many bytes as the text given, whatever words were found; an
  // empty input must give an empty result.
  if (w.Filter(text).size() != size) __builtin_trap();
  for (const auto& t : data::TokenizeMarkup(data::THelpClass::DecodePage(bytes))) {
    (void)data::TagIs(t.text, "command");
    (void)data::TagAttribute(t.text, "link");
  }
  data::TEffectDataClass effect;
  effect.Load(bytes);
  for (const auto& f : effect.Frames) (void)f.MainImage();
  data::THelpClass help;
  // The index is read from the same bytes as the page above, and the lookup then runs whether or
  // not they made a usable index.
  help.LoadIndexBytes(bytes, "x.chp");
  (void)help.FindPage("start");
  return 0;
}
