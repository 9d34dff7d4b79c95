#include "devserver/world_list.h"

#include <map>
#include <optional>

#include "devserver/shown_text.h"
#include "platform/text.h"
#include "shell/text_helpers.h"

namespace devserver {

namespace {

using formats::WorldEntry;
using formats::WorldKind;

constexpr size_t kNameBytes = 18;    // a name field of the messages
constexpr size_t kTextBytes = 1000;  // what a person says
constexpr size_t kMostGoods = 40;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct Kind {
  const char* name;
  WorldKind kind;
  // The fields it takes besides map, x, y, name, count and radius.
  std::vector<std::string> fields;
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"villager", WorldKind::kVillager, {"body", "outfit", "says", "news", "goods", "portrait"}},
      {"merchant", WorldKind::kMerchant, {"body", "outfit", "says", "goods"}},
      {"keeper", WorldKind::kKeeper, {"body", "outfit", "says"}},
      {"monster", WorldKind::kMonster, {"sprite", "hp", "damage", "aggressive", "drop", "respawn"}},
      {"item", WorldKind::kItem, {"respawn", "picture"}},
      {"sign", WorldKind::kSign, {"picture", "help"}},
      {"scenery", WorldKind::kScenery, {"sprite", "frames"}},
      {"gate", WorldKind::kGate, {"sprite", "frames"}},
  };
  return kinds;
}

// Splits "key=value key="quoted value" ..." into fields. False with the reason.
bool SplitFields(std::string_view s, std::vector<std::pair<std::string, std::string>>* fields,
                 std::string* why) {
  size_t i = 0;
  while (true) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i == s.size()) return true;
    const size_t key_start = i;
    while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || s[i] == '_')) ++i;
    const std::string key(s.substr(key_start, i - key_start));
    if (key.empty() || i == s.size() || s[i] != '=') {
      size_t end = key_start;
      while (end < s.size() && !IsBlank(s[end])) ++end;
      *why = "\"" + Shown(s.substr(key_start, end - key_start)) + "\" is not field=value";
      return false;
    }
    ++i;
    std::string value;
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
        const char e = i < s.size() ? s[i++] : '\0';
        if (e == '"' || e == '\\') {
          value += e;
        } else if (e == 'n') {
          value += '\n';
        } else {
          *why = key + ": unknown escape \\" + Shown(std::string(1, e)) + " (\\\", \\\\ and \\n are known)";
          return false;
        }
      }
      if (!closed) {
        *why = key + ": the text has no closing quote";
        return false;
      }
      if (i < s.size() && !IsBlank(s[i])) {
        *why = key + ": a blank must follow the closing quote";
        return false;
      }
    } else {
      while (i < s.size() && !IsBlank(s[i])) {
        if (s[i] == '"') {
          *why = key + ": a quote inside a value (a text is quoted whole)";
          return false;
        }
        value += s[i++];
      }
    }
    fields->emplace_back(key, value);
  }
}

std::optional<int> Number(const std::string& v, int lo, int hi) {
  if (v.empty() || v[0] == '+') return std::nullopt;
  const auto n = shell::ParseDecimal(v);
  if (!n || *n < lo || *n > hi) return std::nullopt;
  return *n;
}

// A text's CP949 form, checked: every character has one, no control characters, and it fits.
bool Cp949Text(const std::string& key, const std::string& utf8, size_t most, bool lines,
               std::string* why) {
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) < 0x20 && !(lines && c == '\n')) || c == 0x7F) {
      *why = key + ": control characters are not allowed";
      return false;
    }
  const std::string cp = platform::Utf8ToCp949(utf8);
  if (platform::Cp949ToUtf8(cp) != utf8) {
    *why = key + ": \"" + utf8 + "\" has characters with no CP949 form (or is not UTF-8)";
    return false;
  }
  if (cp.size() > most) {
    *why = key + ": \"" + utf8 + "\" is " + std::to_string(cp.size()) + " bytes in CP949, at most " +
           std::to_string(most);
    return false;
  }
  return true;
}

bool PlainWord(const std::string& v) {
  if (v.empty() || v.size() > kNameBytes) return false;
  for (char c : v)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

bool Goods(const std::string& v, std::vector<formats::WorldGood>* goods, std::string* why) {
  size_t start = 0;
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
    const std::string shown = "\"" + std::string(shell::TrimBlanks(std::string_view(v).substr(start, comma - start))) + "\"";
    if (words.size() < 2 || words.size() > 4) {
      *why = "goods: " + shown + " is not NAME PRICE [COUNT [EXTRA]]";
      return false;
    }
    formats::WorldGood g;
    g.name = words[0];
    if (g.name.find(':') != std::string::npos) {
      *why = "goods: a name cannot hold \":\"";
      return false;
    }
    if (!Cp949Text("goods", g.name, kNameBytes, false, why)) return false;
    const auto price = Number(words[1], 0, 1000000000);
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
  if (key == "map") {
    if (v.empty() || v.find_first_of("\\/:") != std::string::npos || v.find("..") != std::string::npos) {
      *why = "map=" + Shown(v) + ": the file name of a map of the installation is expected (South.map)";
      return false;
    }
    e->map = v;
    return true;
  }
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
  if (key == "says" || key == "news") {
    (key == "says" ? e->says : e->news) = v;
    return Cp949Text(key, v, kTextBytes, true, why);
  }
  if (key == "goods") return Goods(v, &e->goods, why);
  if (key == "portrait") {
    const size_t colon = v.find(':');
    const std::string lib = v.substr(0, colon);
    if (!PlainWord(lib)) {
      *why = "portrait=" + Shown(v) + ": LIBRARY[:IMAGE] is expected, the library a plain name (z2)";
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
  return false;
}

bool ParseLine(std::string_view line, WorldEntry* e, std::string* why) {
  size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  const std::string word(line.substr(0, end));
  const Kind* kind = nullptr;
  for (const Kind& k : Kinds())
    if (word == k.name) kind = &k;
  if (!kind) {
    *why = "unknown kind \"" + Shown(word) +
           "\" (villager, monster, merchant, keeper, item, sign, scenery or gate)";
    return false;
  }
  e->kind = kind->kind;
  std::vector<std::pair<std::string, std::string>> fields;
  if (!SplitFields(line.substr(end), &fields, why)) return false;
  std::map<std::string, bool> seen;
  for (const auto& [key, value] : fields) {
    if (seen[key]) {
      *why = "field " + key + " is given twice";
      return false;
    }
    seen[key] = true;
    const bool common = key == "map" || key == "x" || key == "y" || key == "name" ||
                        key == "count" || key == "radius";
    bool taken = common;
    for (const std::string& f : kind->fields) taken |= f == key;
    if (!taken) {
      bool known = false;
      for (const Kind& k : Kinds())
        for (const std::string& f : k.fields) known |= f == key;
      *why = known ? "a " + std::string(kind->name) + " takes no field " + key
                   : "unknown field \"" + Shown(key) + "\"";
      return false;
    }
    if (!Apply(e, key, value, why)) return false;
  }
  for (const char* required : {"map", "x", "y", "name"})
    if (!seen[required]) {
      *why = "field " + std::string(required) + " is missing";
      return false;
    }
  if (!e->portrait.empty() && e->goods.empty()) {
    *why = "portrait: only a villager with goods shows one";
    return false;
  }
  return true;
}

}  // namespace

bool ParseWorldList(std::string_view text, std::vector<formats::WorldEntry>* entries,
                    std::string* error) {
  if (text.size() > kWorldListMaxBytes) {
    *error = "larger than 1 MiB";
    return false;
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<formats::WorldEntry> out;
  const std::vector<std::string> lines = shell::SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = shell::TrimBlanks(lines[i]);
    if (line.empty() || line[0] == '#') continue;
    WorldEntry e;
    e.line = static_cast<int>(i + 1);
    std::string why;
    if (!ParseLine(line, &e, &why)) {
      *error = "line " + std::to_string(i + 1) + ": " + why;
      return false;
    }
    out.push_back(std::move(e));
  }
  *entries = std::move(out);
  return true;
}

}  // namespace devserver
