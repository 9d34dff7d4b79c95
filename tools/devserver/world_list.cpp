/*
 * Turns the text of a world list into checked entries, one for each line that is neither blank nor
 * a comment, and stops at the first mistake. ParseWorldList hands a trimmed line to ParseLine,
 * which picks the row of Kinds by the first word, has SplitFields cut the rest into pairs and has
 * Apply check and store each value. Listed then compares the finished entry with those above it,
 * so the order of lines matters. Every step reports failure by returning false with a reason, and
 * ParseWorldList puts the line number before it. Entries gather in a local vector until the whole
 * text has passed.
 */
#include "devserver/world_list.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "devserver/shown_text.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/text_helpers.h"

namespace devserver {

namespace {

using formats::WorldEntry;
using formats::WorldKind;

constexpr size_t kNameBytes = 18;    // a name field of the messages
constexpr size_t kTextBytes = 1000;  // what a person says
constexpr size_t kMostGoods = 40;

// Only space and tab separate words here; other control characters stay inside a word or value and
// are left for the field checks.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr size_t kFileBytes = 16;  // ".\\" and the name fit the map entry's 18 bytes
constexpr size_t kMostMaps = 100;

// One row of the grammar: the word that opens a line, the kind it stands for, and the fields it
// must and may have. Apply knows nothing of kinds, so a new field needs both a place in a row and
// a branch in Apply.
struct Kind {
  const char* name;
  WorldKind kind;
  std::vector<std::string> required;
  std::vector<std::string> optional;
};

// The table is static and thus built once, which keeps the pointer valid that ParseLine takes into
// it. ParseLine also walks all rows to tell a misplaced field from an unknown one.
const std::vector<Kind>& Kinds() {
  // What every kind that places something takes.
  const std::vector<std::string> placed = {"map", "x", "y", "name"};
  // Adds count and radius to a kind's own optional fields. Every row that uses the placed fields
  // goes through this except "place", which takes no optional field.
  auto with = [](std::vector<std::string> fields) {
    fields.insert(fields.begin(), {"count", "radius"});
    return fields;
  };
  static const std::vector<Kind> kinds = {
      {"map", WorldKind::kMap, {"file", "tiles", "objects", "roofs", "x", "y"}, {}},
      {"place", WorldKind::kPlace, placed, {}},
      {"picture", WorldKind::kPicture, {"number", "name"}, {}},
      {"magic", WorldKind::kMagic, {"number", "name"}, {}},
      {"figures", WorldKind::kFigures, {"people", "monsters"}, {}},
      {"villager", WorldKind::kVillager, placed,
       with({"body", "outfit", "says", "news", "goods", "portrait"})},
      {"merchant", WorldKind::kMerchant, placed, with({"body", "outfit", "says", "goods"})},
      {"keeper", WorldKind::kKeeper, placed, with({"body", "outfit", "says"})},
      {"monster", WorldKind::kMonster, placed,
       with({"sprite", "hp", "damage", "aggressive", "drop", "respawn"})},
      {"item", WorldKind::kItem, placed, with({"respawn", "picture"})},
      {"sign", WorldKind::kSign, placed, with({"picture", "help"})},
      {"scenery", WorldKind::kScenery, placed, with({"sprite", "frames"})},
      {"gate", WorldKind::kGate, placed, with({"sprite", "frames"})},
  };
  return kinds;
}

bool Takes(const std::vector<std::string>& fields, const std::string& key) {
  return std::find(fields.begin(), fields.end(), key) != fields.end();
}

// Splits "key=value key="quoted value" ..." into fields. False with the reason.
bool SplitFields(std::string_view s, std::vector<std::pair<std::string, std::string>>* fields,
                 std::string* why) {
  // Each round of the loop reads one pair, with i as the only position; every branch either moves
  // it on or returns.
  size_t i = 0;
  while (true) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    // Blanks at the end are fine, and a line with nothing after its kind yields no fields. Missing
    // ones are noticed later by ParseLine.
    if (i == s.size()) return true;
    const size_t key_start = i;
    while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || s[i] == '_')) ++i;
    const std::string key(s.substr(key_start, i - key_start));
    // The equals sign must touch the key: "x =5" stops at the blank and fails. A key in capitals
    // or with digits fails too, since only a-z and the underscore are read as key.
    if (key.empty() || i == s.size() || s[i] != '=') {
      size_t end = key_start;
      while (end < s.size() && !IsBlank(s[end])) ++end;
      *why = "\"" + Shown(s.substr(key_start, end - key_start)) + "\" is not field=value";
      return false;
    }
    ++i;
    std::string value;
    // Only a quote directly after the equals sign opens a quoted text; one further on is an error
    // in the unquoted branch.
    if (i < s.size() && s[i] == '"') {
      ++i;
      bool closed = false;
      while (i < s.size()) {
        const char c = s[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          value += c;
          continue;
        }
        // A backslash as the last character yields a zero byte, which matches no known escape, so
        // the line fails without reading past its end.
        const char e = i < s.size() ? s[i++] : '\0';
        if (e == '"' || e == '\\') {
          value += e;
        } else if (e == 'n') {
          // The list is cut into lines before this runs, so this escape is how a text gets a line
          // break.
          value += '\n';
        } else {
          *why = key + ": unknown escape \\" + Shown(std::string(1, e)) +
                 " (\\\", \\\\ and \\n are known)";
          return false;
        }
      }
      // The loop also ends when the line runs out, so the flag is what tells a finished text from
      // an open one.
      if (!closed) {
        *why = key + ": the text has no closing quote";
        return false;
      }
      // Without this, name="a"x=5 would pass as two fields.
      if (i < s.size() && !IsBlank(s[i])) {
        *why = key + ": a blank must follow the closing quote";
        return false;
      }
    } else {
      // An unquoted value may be empty, as in "drop="; whether that is allowed is decided field by
      // field in Apply.
      while (i < s.size() && !IsBlank(s[i])) {
        if (s[i] == '"') {
          *why = key + ": a quote inside a value (a text is quoted whole)";
          return false;
        }
        value += s[i++];
      }
    }
    // Repeated keys are kept here in their order; ParseLine refuses them.
    fields->emplace_back(key, value);
  }
}

// Reads a decimal number from lo to hi, both included. An empty text, a leading plus, anything
// ParseDecimal rejects and a number out of range all give nullopt, so callers need a single test.
std::optional<int> Number(const std::string& v, int lo, int hi) {
  if (v.empty() || v[0] == '+') return std::nullopt;
  const auto n = shell::ParseDecimal(v);
  if (!n || *n < lo || *n > hi) return std::nullopt;
  return *n;
}

// A text's CP949 form, checked: every character has one, no control characters, and it fits.
bool Cp949Text(const std::string& key, const std::string& utf8, size_t most, bool lines,
               std::string* why) {
  // The cast matters: where char is signed, the bytes of Korean text are negative and would count
  // as control characters. With `lines` set a line feed passes, but a tab still fails.
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) < 0x20 && !(lines && c == '\n')) || c == 0x7F) {
      *why = key + ": control characters are not allowed";
      return false;
    }
  // Converting there and back finds both a character CP949 lacks and broken UTF-8, because neither
  // returns as the same bytes.
  const std::string cp = platform::Utf8ToCp949(utf8);
  if (platform::Cp949ToUtf8(cp) != utf8) {
    *why = key + ": \"" + utf8 + "\" has characters with no CP949 form (or is not UTF-8)";
    return false;
  }
  // The limit counts CP949 bytes, not characters: a Hangul syllable takes two, so nine of them
  // fill a name of 18 bytes.
  if (cp.size() > most) {
    *why = key + ": \"" + utf8 + "\" is " + std::to_string(cp.size()) +
           " bytes in CP949, at most " + std::to_string(most);
    return false;
  }
  return true;
}

// One to 18 ASCII letters, digits or underscores. Such a word is the same in CP949, so it needs no
// conversion check.
bool PlainWord(const std::string& v) {
  if (v.empty() || v.size() > kNameBytes) return false;
  for (char c : v)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

// A file of the installation's folder, as the map entry names it (".\\" before it).
bool FileName(const std::string& key, const std::string& v, std::string* why) {
  const std::string cp = platform::Utf8ToCp949(v);
  // Separators, colons, blanks and ".." are refused in the name itself; IsConfinedName then sees
  // it with the prefix it has in the map entry.
  if (v.empty() || v.find_first_of("\\/: \t") != std::string::npos ||
      v.find("..") != std::string::npos || !platform::IsConfinedName(".\\" + cp)) {
    *why =
        key + "=" + Shown(v) + ": a file name in the installation's folder is expected (South.map)";
    return false;
  }
  return Cp949Text(key, v, kFileBytes, false, why);
}

// Reads entries parted by commas, each of two to four words. "Sword 100 5, Potion 20" gives Sword
// at price 100 with count 5 and extra 0, then Potion at price 20 with the defaults 99 and 0. Goods
// read before a mistake stay in the vector, which is harmless because the caller drops the entry.
bool Goods(const std::string& v, std::vector<formats::WorldGood>* goods, std::string* why) {
  size_t start = 0;
  // The loop runs once more when start equals the size, so an empty value or a comma at the end
  // becomes an entry without words and is refused. After the last entry start is size + 1, which
  // ends it.
  while (start <= v.size()) {
    size_t comma = v.find(',', start);
    if (comma == std::string::npos) comma = v.size();
    std::string_view entry = shell::TrimBlanks(std::string_view(v).substr(start, comma - start));
    std::vector<std::string> words;
    while (!entry.empty()) {
      size_t end = 0;
      while (end < entry.size() && !IsBlank(entry[end])) ++end;
      words.emplace_back(entry.substr(0, end));
      entry = shell::TrimBlanks(entry.substr(end));
    }
    // Cut from the value again, because splitting into words has used up `entry`.
    const std::string shown =
        "\"" + std::string(shell::TrimBlanks(std::string_view(v).substr(start, comma - start))) +
        "\"";
    if (words.size() < 2 || words.size() > 4) {
      *why = "goods: " + shown + " is not NAME PRICE [COUNT [EXTRA]]";
      return false;
    }
    formats::WorldGood g;
    // A name is a single word: blanks split words and commas split entries, and quotes around the
    // whole value do not change that.
    g.name = words[0];
    if (g.name.find(':') != std::string::npos) {
      *why = "goods: a name cannot hold \":\"";
      return false;
    }
    if (!Cp949Text("goods", g.name, kNameBytes, false, why)) return false;
    const auto price = Number(words[1], 0, 1000000000);
    // A count or extra left out takes its default; one that is given but wrong gives nullopt and
    // fails below.
    const auto count = words.size() > 2 ? Number(words[2], 0, 65535) : std::optional<int>(99);
    const auto extra = words.size() > 3 ? Number(words[3], 0, 65535) : std::optional<int>(0);
    if (!price || !count || !extra) {
      *why = "goods: " + shown + ": the price is 0 to 1000000000, count and extra 0 to 65535";
      return false;
    }
    g.price = *price;
    g.count = *count;
    g.extra = *extra;
    goods->push_back(g);
    // Tested after the push, so 40 goods pass and the 41st is refused.
    if (goods->size() > kMostGoods) {
      *why = "goods: more than " + std::to_string(kMostGoods);
      return false;
    }
    start = comma + 1;
  }
  return true;
}

// One field into the entry. False with the reason.
bool Apply(WorldEntry* e, const std::string& key, const std::string& v, std::string* why) {
  // Writes to the entry only when the number is in range; otherwise the member keeps what it had.
  auto number = [&](int* out, int lo, int hi) {
    const auto n = Number(v, lo, hi);
    if (!n) {
      *why = key + "=" + Shown(v) + ": a number from " + std::to_string(lo) + " to " +
             std::to_string(hi) + " is expected";
      return false;
    }
    *out = *n;
    return true;
  };
  auto yes_no = [&](bool* out) {
    if (v != "yes" && v != "no") {
      *why = key + "=" + Shown(v) + ": yes or no is expected";
      return false;
    }
    *out = v == "yes";
    return true;
  };
  // Only the form is checked here. Whether a map of that name is listed above is for Listed::Add.
  if (key == "map") {
    if (v.empty() || v.find_first_of("\\/:") != std::string::npos ||
        v.find("..") != std::string::npos) {
      *why = "map=" + Shown(v) +
             ": the file name of a map of the installation is expected (South.map)";
      return false;
    }
    e->map = v;
    return true;
  }
  // A map line keeps its own file name in the same member that other kinds use for the map they
  // stand on, so Listed can compare the two. Here and below the value is stored before its check;
  // a failure discards the whole entry.
  if (key == "file") {
    e->map = v;
    return FileName(key, v, why);
  }
  if (key == "tiles") {
    e->tiles = v;
    return FileName(key, v, why);
  }
  if (key == "objects") {
    e->objects = v;
    return FileName(key, v, why);
  }
  if (key == "roofs") {
    e->roofs = v;
    return FileName(key, v, why);
  }
  if (key == "number") return number(&e->number, 0, 65535);
  if (key == "people") return number(&e->people, 0, 255);
  if (key == "monsters") return number(&e->monsters, 0, 255);
  if (key == "x") return number(&e->x, 0, 65535);
  if (key == "y") return number(&e->y, 0, 65535);
  if (key == "name") {
    if (v.empty()) {
      *why = "name: empty";
      return false;
    }
    e->name = v;
    return Cp949Text(key, v, kNameBytes, false, why);
  }
  if (key == "count") return number(&e->count, 1, 100);
  if (key == "radius") return number(&e->radius, 0, 50);
  if (key == "body") {
    if (v != "man" && v != "woman") {
      *why = "body=" + Shown(v) + ": man or woman is expected";
      return false;
    }
    e->woman = v == "woman";
    return true;
  }
  if (key == "outfit") return number(&e->outfit, 0, 255);
  // Both texts may hold line breaks, and the limit of 1000 bytes applies to each separately.
  if (key == "says" || key == "news") {
    (key == "says" ? e->says : e->news) = v;
    return Cp949Text(key, v, kTextBytes, true, why);
  }
  if (key == "goods") return Goods(v, &e->goods, why);
  if (key == "portrait") {
    // "z2:5" gives library z2 and image 5. "z2" alone has no colon, so substr takes the whole
    // value and the image keeps its default. "z2:" fails, as Number refuses an empty text.
    const size_t colon = v.find(':');
    const std::string lib = v.substr(0, colon);
    if (!PlainWord(lib)) {
      *why =
          "portrait=" + Shown(v) + ": LIBRARY[:IMAGE] is expected, the library a plain name (z2)";
      return false;
    }
    e->portrait = lib;
    if (colon == std::string::npos) return true;
    const auto n = Number(v.substr(colon + 1), 0, 65535);
    if (!n) {
      *why = "portrait=" + Shown(v) + ": the image is a number from 0 to 65535";
      return false;
    }
    e->portrait_image = *n;
    return true;
  }
  if (key == "sprite") return number(&e->sprite, 0, 65535);
  if (key == "hp") return number(&e->hp, 1, 100000);
  if (key == "damage") {
    // Split at the first dash: "3-7" gives 3 and 7. "5" has no dash, "-3-7" has an empty minimum
    // and "7-3" is the wrong way round, so all three fail.
    const size_t dash = v.find('-');
    const auto lo = dash == std::string::npos ? std::nullopt : Number(v.substr(0, dash), 0, 10000);
    const auto hi = dash == std::string::npos ? std::nullopt : Number(v.substr(dash + 1), 0, 10000);
    if (!lo || !hi || *lo > *hi) {
      *why = "damage=" + Shown(v) + ": MIN-MAX is expected, 0 <= MIN <= MAX <= 10000";
      return false;
    }
    e->damage_min = *lo;
    e->damage_max = *hi;
    return true;
  }
  if (key == "aggressive") return yes_no(&e->aggressive);
  if (key == "drop") {
    // Unlike a name, a drop may be given empty.
    e->drop = v;
    return v.empty() || Cp949Text(key, v, kNameBytes, false, why);
  }
  if (key == "respawn") return number(&e->respawn, 0, 86400);
  if (key == "picture") return number(&e->picture, 0, 65535);
  if (key == "help") {
    if (!PlainWord(v)) {
      *why = "help=" + Shown(v) + ": a help page name is expected";
      return false;
    }
    e->help = v;
    return true;
  }
  if (key == "frames") return number(&e->frames, 1, 100);
  *why = "unknown field \"" + Shown(key) + "\"";
  // ParseLine lets through only fields found in Kinds, so this is reached when a row there names a
  // field that has no branch above.
  return false;
}

// Fills the entry from one trimmed line. Rules that involve several fields wait until all are
// read, so the fields may come in any order.
bool ParseLine(std::string_view line, WorldEntry* e, std::string* why) {
  size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  const std::string word(line.substr(0, end));
  const Kind* kind = nullptr;
  for (const Kind& k : Kinds())
    if (word == k.name) kind = &k;
  if (!kind) {
    *why = "unknown kind \"" + Shown(word) +
           "\" (map, place, picture, magic, figures, villager, monster, merchant, keeper, item, "
           "sign, scenery or gate)";
    return false;
  }
  e->kind = kind->kind;
  std::vector<std::pair<std::string, std::string>> fields;
  if (!SplitFields(line.substr(end), &fields, why)) return false;
  std::set<std::string> seen;
  for (const auto& [key, value] : fields) {
    // insert reports false for a key already in the set, so a second value cannot silently replace
    // the first.
    if (!seen.insert(key).second) {
      *why = "field " + key + " is given twice";
      return false;
    }
    if (!Takes(kind->required, key) && !Takes(kind->optional, key)) {
      // Tells two mistakes apart: "hp" on a sign is a field of another kind, while "hpp" belongs
      // to none and is likely a misspelling.
      bool known = false;
      for (const Kind& k : Kinds()) known |= Takes(k.required, key) || Takes(k.optional, key);
      *why = known ? "a " + std::string(kind->name) + " takes no field " + key
                   : "unknown field \"" + Shown(key) + "\"";
      return false;
    }
    if (!Apply(e, key, value, why)) return false;
  }
  // Only presence is tested here; an empty or bad value has already failed in Apply.
  for (const std::string& required : kind->required)
    if (!seen.count(required)) {
      *why = "field " + required + " is missing";
      return false;
    }
  // Cannot be tested in Apply, because portrait may stand before goods on the line.
  if (!e->portrait.empty() && e->goods.empty()) {
    *why = "portrait: only a villager with goods shows one";
    return false;
  }
  if ((e->kind == WorldKind::kPicture || e->kind == WorldKind::kMagic) &&
      e->name.find_first_of(",:") != std::string::npos) {
    *why = "name: \"" + e->name + "\" holds \",\" or \":\", where the game's lists split";
    return false;
  }
  return true;
}

// What the lines above have listed, to check each line against.
struct Listed {
  std::vector<std::string> maps;                          // as written
  // Pictures and magics are numbered apart, so picture 5 and magic 5 can both exist. The line is
  // kept for the error message.
  std::map<int, int> pictures, magics;                    // number -> line
  std::map<std::string, int> picture_names, magic_names;  // name -> number
  int figures = 0;                                        // its line, 0 for none

  // False with the reason when the entry contradicts what was listed; else it is listed too.
  bool Add(const WorldEntry& e, std::string* why) {
    switch (e.kind) {
      case WorldKind::kMap: {
        if (const std::string* m = FindMap(e.map)) {
          *why = "map " + e.map + ": listed already (" + *m + ")";
          return false;
        }
        // Tested before the push, so 100 maps pass and the 101st is refused.
        if (maps.size() == kMostMaps) {
          *why = "more than " + std::to_string(kMostMaps) + " maps";
          return false;
        }
        maps.push_back(e.map);
        return true;
      }
      case WorldKind::kPicture:
      case WorldKind::kMagic: {
        const bool picture = e.kind == WorldKind::kPicture;
        auto& numbers = picture ? pictures : magics;
        auto& names = picture ? picture_names : magic_names;
        const std::string what = picture ? "picture " : "magic ";
        // Together with the next test this keeps numbers and names one to one: after "number=1
        // name=A", neither "number=1 name=B" nor "number=2 name=A" passes. Names are compared
        // exactly, while map names ignore case.
        if (auto it = numbers.find(e.number); it != numbers.end()) {
          *why = what + std::to_string(e.number) + " is named already on line " +
                 std::to_string(it->second);
          return false;
        }
        if (auto it = names.find(e.name); it != names.end()) {
          *why = "name: \"" + e.name + "\" names " + what + std::to_string(it->second) + " already";
          return false;
        }
        numbers[e.number] = e.line;
        names[e.name] = e.number;
        return true;
      }
      case WorldKind::kFigures:
        // Lines count from 1, so 0 can stand for "not given yet".
        if (figures) {
          *why = "the figures are given already on line " + std::to_string(figures);
          return false;
        }
        figures = e.line;
        return true;
      default:
        // Everything else stands on a map, which must be listed on an earlier line; a map further
        // down does not count.
        if (!FindMap(e.map)) {
          std::string known;
          for (const std::string& m : maps) known += (known.empty() ? "" : ", ") + m;
          *why = "map=" + e.map + ": no such map (" +
                 (known.empty() ? std::string("no map is listed above this line") : known) + ")";
          return false;
        }
        return true;
    }
  }

  // Finds a map whatever its case, so "SOUTH.MAP" meets "South.map", and returns the spelling
  // first listed. The pointer goes into `maps` and holds only until the next map is added.
  const std::string* FindMap(const std::string& file) const {
    for (const std::string& m : maps)
      if (shell::SameTextIgnoringCase(m, file)) return &m;
    return nullptr;
  }
};

}  // namespace

bool ParseWorldList(std::string_view text, std::vector<formats::WorldEntry>* entries,
                    std::string* error) {
  if (text.size() > kWorldListMaxBytes) {
    *error = "larger than 1 MiB";
    return false;
  }
  // The mark would otherwise become part of the first word and make its kind unknown.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<formats::WorldEntry> out;
  Listed listed;
  const std::vector<std::string> lines = shell::SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = shell::TrimBlanks(lines[i]);
    // A # starts a comment only as the first character of a trimmed line; later on it is ordinary
    // text.
    if (line.empty() || line[0] == '#') continue;
    WorldEntry e;
    // Blank and comment lines are counted too, so the number matches what an editor shows. It must
    // be set before Add, which stores it.
    e.line = static_cast<int>(i + 1);
    std::string why;
    // Add runs only on an entry that ParseLine accepted, so Listed holds nothing half read.
    if (!ParseLine(line, &e, &why) || !listed.Add(e, &why)) {
      *error = "line " + std::to_string(i + 1) + ": " + why;
      return false;
    }
    out.push_back(std::move(e));
  }
  // An empty text, or one with only names and figures, gets this far without a mistake.
  if (listed.maps.empty()) {
    *error = std::string(kNoMap);
    return false;
  }
  *entries = std::move(out);
  return true;
}

}  // namespace devserver
