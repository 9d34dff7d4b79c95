/*
 * Sends a character's magic pages and windows, spends points on the magics, derives the fighting
 * values shown to the player and lets a village's leader create group magics. Progress lives in
 * the character's record as named values, read with fallbacks, so a change is written there first
 * and then sent again from there. A group magic takes two steps: AskElder() opens the window and
 * sets creating_magic, and CreateGroupMagic() demands that flag. LoadArts() fills the leaders,
 * group magics and reserved names that these steps check.
 */
#include "world_arts.h"

#include <algorithm>
#include <limits>

#include "net/server_messages.h"
#include "platform/text.h"
#include "world_people.h"
#include "world_view.h"

namespace devserver {

namespace {

using platform::K;

// Ordinary magics every character knows (page code 7), with their levels in hundredths.
constexpr std::pair<const char*, uint16_t> kOrdinary[] = {
    {"화염술", 100}, {"빙결술", 100}, {"회복술", 100}};

// The key identifies the magic in point requests and in the stored values, and the slot is what a
// click on the page is matched by. The lines must hold no comma, since commas separate them in the
// window message.
struct Best {
  uint8_t key;
  const char* name;
  uint8_t slot;    // on the best-magic page (code 86)
  uint8_t window;  // 88 attack, 89 defence
  const char* lines[4];
};
constexpr Best kBest[] = {
    {kBestAttackKey,
     "일섬",
     0,
     88,
     {"검기를 모아 한 호흡에 베어낸다", "부위마다 공격력을 올릴 수 있다", "한 점마다 공격력 1 상승",
      "다음 점의 값은 현재값/10+1"}},
    {kBestDefenceKey,
     "철벽",
     1,
     89,
     {"몸을 쇠처럼 굳혀 공격을 막는다", "부위마다 방어력을 올릴 수 있다", "한 점마다 방어력 1 상승",
      "다음 점의 값은 현재값/10+1"}},
};
constexpr const char* kSpecialName = "태산압정";
// Icons of the group magics' five kinds.
constexpr const char* kKindIcons[5] = {"바람베기", "대지술", "질풍", "광명", "독무"};

// The name under which a part's points are stored: key 5 and part 2 would give "best5.2". Changing
// the form makes points already stored read as 0.
std::string PointKey(uint8_t key, int part) {
  return "best" + std::to_string(key) + "." + std::to_string(part);
}

void Say(Being& p, const std::string& cp949) {
  net::SChatLine m;
  m.colour = kSystemColour;
  m.text = cp949;
  Send(p, Bytes(m));
}

// A record without the value counts as holding kStartPoints, so writers have to start from
// Points() and not from the stored entry.
int64_t Points(const Being& p) { return ValueOf(p, "points", kStartPoints); }
int SpecialLevel(const Being& p) {
  return static_cast<int>(std::clamp<int64_t>(ValueOf(p, "special", 1), 1, kSpecialTop));
}
// Level 1 costs 3 points, level 2 costs 4. A cost of 0 means the top is reached, and PointUp()
// refuses on it.
uint32_t SpecialCost(const Being& p) {
  const int level = SpecialLevel(p);
  return level >= kSpecialTop ? 0 : static_cast<uint32_t>(level + 2);
}

void SendPoints(Being& p) {
  net::SMagicPoints m;
  m.points =
      static_cast<int32_t>(std::clamp<int64_t>(Points(p), 0, std::numeric_limits<int32_t>::max()));
  Send(p, Bytes(m));
}

void SendSlot(Being& p, uint8_t code, uint8_t slot, uint16_t image, const std::string& name,
              uint16_t level) {
  net::SMagicSlot m;
  m.code = code;
  m.slot = slot;
  m.image = image;
  m.name = name;
  m.level = level;
  Send(p, Bytes(m));
}

// The level shown for a best magic, in hundredths: 12 points over the five parts give 100 + 120 =
// 220. The cap of 9999 also keeps the result inside 16 bits.
uint16_t Training(const Being& p, uint8_t key) {
  int64_t sum = 0;
  for (int i = 0; i < 5; ++i) sum += ValueOf(p, PointKey(key, i), 0);
  return static_cast<uint16_t>(std::min<int64_t>(100 + sum * 10, 9999));
}

void SendBestWindow(WorldState& w, Being& p, const Best& b) {
  net::SBestMagicWindow m;
  m.code = b.window;
  m.key = b.key;
  m.name = K(b.name);
  m.image = w.MagicIcon(m.name);
  m.training = Training(p, b.key);
  // The costs field carries the points already in each part; the price of the next one is worked
  // out in PointUp().
  for (int i = 0; i < 5; ++i)
    m.costs[static_cast<size_t>(i)] = static_cast<uint16_t>(ValueOf(p, PointKey(b.key, i), 0));
  for (const char* line : b.lines) m.values += (m.values.empty() ? "" : ",") + K(line);
  Send(p, Bytes(m));
}

void SendSpecialWindow(WorldState& w, Being& p) {
  net::SSpecialMagicWindow m;
  m.key = kSpecialKey;
  m.name = K(kSpecialName);
  m.image = w.MagicIcon(m.name);
  m.points_needed = SpecialCost(p);
  const int level = SpecialLevel(p);
  const std::string lines[10] = {
      K("태산을 누르듯 내리치는 일격"),
      K("수련 단계 ") + std::to_string(level) + " / " + std::to_string(kSpecialTop),
      K("위력 ") + std::to_string(100 + level * 20),
      K("내공 소모 ") + std::to_string(30 + level * 2),
      "",
      level >= kSpecialTop ? K("더 올릴 수 없습니다")
                           : K("올리는 데 무공 포인트 ") + std::to_string(SpecialCost(p)),
      "",
      "",
      "",
      ""};
  for (int i = 0; i < 10; ++i) m.values += (i ? "," : "") + lines[i];
  Send(p, Bytes(m));
}

const Best* FindBest(uint8_t key) {
  for (const Best& b : kBest)
    if (b.key == key) return &b;
  return nullptr;
}

// The group magics of the player's village on its ordinary page, after the three it knows.
void SendGroupMagics(WorldState& w, Being& p) {
  // Slots 0 to 2 hold the ordinary magics, so the village's first is 3 and its second 4; other
  // villages' magics take no slot. Appending to group_magics keeps the earlier slots unchanged.
  // Slot 29 is the last used.
  uint8_t slot = static_cast<uint8_t>(std::size(kOrdinary));
  for (const GroupMagic& g : w.group_magics)
    if (!p.record.village.empty() && g.village == p.record.village && slot < 30)
      SendSlot(p, 7, slot++, w.MagicIcon(K(kKindIcons[g.kind % 5])), g.name, 100);
}

// What worn items add to the character values.
struct Wear {
  const char* name;
  int damage, body, head, arm, leg, speed;
};
constexpr Wear kWear[] = {
    {"단검", 5, 0, 0, 0, 0, 6},       {"장검", 12, 0, 0, 0, 0, 0},  {"환도", 9, 0, 0, 0, 0, 3},
    {"월도", 15, 0, 0, 0, 0, -4},     {"창", 10, 0, 0, 0, 0, 0},    {"도끼", 14, 0, 0, 0, 0, -3},
    {"활", 8, 0, 0, 0, 0, 2},         {"지팡이", 4, 0, 0, 0, 0, 4}, {"갑옷", 0, 20, 0, 4, 4, -4},
    {"가죽갑옷", 0, 12, 0, 2, 2, -1}, {"도복", 0, 4, 0, 0, 0, 0},   {"무사복", 0, 8, 0, 1, 1, 0},
    {"철모", 0, 0, 10, 0, 0, 0},      {"삿갓", 0, 0, 4, 0, 0, 0},   {"두건", 0, 0, 3, 0, 0, 0},
    {"가죽장갑", 0, 0, 0, 5, 0, 0},   {"방패", 0, 2, 0, 8, 0, -2},  {"가죽신", 0, 0, 0, 0, 4, 1},
};

// Length counts bytes, so 20 allows ten Hangul syllables or 20 letters. An empty name, a blank,
// punctuation or a lead byte without its trail is refused.
bool ValidMagicName(const std::string& name) {
  if (name.empty() || name.size() > 20) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
        return false;
      continue;
    }
    // Hangul syllables of CP949: KS X 1001's at leads 0xB0..0xC8 with trails 0xA1..0xFE, and
    // the extension's at leads 0x81..0xC6 with trails 0x41..0x5A, 0x61..0x7A, 0x81..0xA0 (every
    // trail for leads 0x81..0xA0). Leads 0xA1..0xAF with the high trails are symbols.
    if (i + 1 >= name.size()) return false;
    // The trail is consumed together with its lead: a trail such as 0x41 is also the letter A, and
    // judged alone it would pass for one.
    const unsigned char t = static_cast<unsigned char>(name[++i]);
    const bool low_trail =
        (t >= 0x41 && t <= 0x5A) || (t >= 0x61 && t <= 0x7A) || (t >= 0x81 && t <= 0xA0);
    const bool high_trail = t >= 0xA1 && t <= 0xFE;
    const bool syllable = (c >= 0x81 && c <= 0xA0 && (low_trail || high_trail)) ||
                          (c >= 0xA1 && c <= 0xAF && low_trail) ||
                          (c >= 0xB0 && c <= 0xC5 && (low_trail || high_trail)) ||
                          (c == 0xC6 && ((t >= 0x41 && t <= 0x52) || high_trail)) ||
                          (c >= 0xC7 && c <= 0xC8 && high_trail);
    if (!syllable) return false;
  }
  return true;
}

}  // namespace

// Fills what the creation checks need and places the elder. Each call adds an elder under a new
// id, so it should run once for a world. Without a store, leaders and group magics are not read.
void LoadArts(WorldState& w) {
  w.reserved_names.clear();
  if (auto text = w.files.ReadAll("ect\\Cdata.sdb"); text && text->size() <= (1u << 20)) {
    std::string line;
    bool header = true;
    // One step past the end supplies a final line break, so a last line without one is kept too.
    // The empty line between CR and LF is skipped below.
    for (size_t i = 0; i <= text->size(); ++i) {
      const char c = i < text->size() ? static_cast<char>((*text)[i]) : '\n';
      if (c != '\r' && c != '\n') {
        line += c;
        continue;
      }
      if (!line.empty() && line[0] != ',') {
        // The first usable line is the heading. Of the others the text before the first comma is
        // kept, or the whole line when there is none: "abc,1,2" gives "abc".
        if (!header) w.reserved_names.push_back(line.substr(0, line.find(',')));
        header = false;
      }
      line.clear();
    }
  }
  if (w.options.store) {
    w.leaders = w.options.store->Leaders();
    w.group_magics = w.options.store->GroupMagics();
  }
  if (w.maps.empty()) return;
  // The elder stands by the plaza and never wanders.
  Being b;
  b.id = w.next_npc++;
  b.role = Role::kElder;
  b.name = K("촌장");
  b.map = 0;
  b.x = b.home_x = kElderX;
  b.y = b.home_y = kElderY;
  w.PlaceNear(0, &b.x, &b.y);
  b.dir = 4;
  b.feature = PersonFeature(w, 0, 11);
  b.says = K("문파의 우두머리라면 문파무공을 만들 수 있다네.");
  b.next_move = std::numeric_limits<int64_t>::max();
  w.beings[b.id] = b;
}

// Sends the whole set, group magics after the ordinary ones because they continue the same page.
// Levels go in hundredths, so special level 3 is sent as 300.
void SendArts(WorldState& w, Being& p) {
  for (size_t i = 0; i < std::size(kOrdinary); ++i) {
    const std::string name = K(kOrdinary[i].first);
    SendSlot(p, 7, static_cast<uint8_t>(i), w.MagicIcon(name), name, kOrdinary[i].second);
  }
  SendGroupMagics(w, p);
  const std::string special = K(kSpecialName);
  SendSlot(p, 76, 0, w.MagicIcon(special), special, static_cast<uint16_t>(SpecialLevel(p) * 100));
  for (const Best& b : kBest) {
    const std::string name = K(b.name);
    SendSlot(p, 86, b.slot, w.MagicIcon(name), name, Training(p, b.key));
  }
  SendPoints(p);
  SendCharacterDetails(p);
}

// Worked out afresh from the record, so it must be called again after a change of level, worn
// items or best-magic points.
void SendCharacterDetails(Being& p) {
  const int level = static_cast<int>(std::clamp<int64_t>(ValueOf(p, "level", 0), 0, 500));
  int damage = 0, body = 0, head = 0, arm = 0, leg = 0, speed = 0;
  for (const CarriedItem& it : p.record.items) {
    if (it.slot <= kWornFirst || it.slot >= kWornFirst + CharacterStore::kWornSlots) continue;
    for (const Wear& wear : kWear)
      if (it.name == K(wear.name)) {
        damage += wear.damage, body += wear.body, head += wear.head, arm += wear.arm,
            leg += wear.leg, speed += wear.speed;
      }
  }
  // The best attack magic's points add to the damage of their part; the defence one's to the
  // armour.
  auto pts = [&](uint8_t key, int part) {
    return static_cast<int>(ValueOf(p, PointKey(key, part), 0));
  };
  // Clamped before narrowing: a negative sum becomes 0 rather than a large unsigned value.
  auto v = [](int x) { return static_cast<uint16_t>(std::clamp(x, 0, 65535)); };
  net::SCharacterDetails d;
  d.attack_speed = v(50 + speed + level / 2);
  d.avoidance = v(20 + level);
  d.recovery = v(50 + level / 2);
  d.accuracy = v(20 + level);
  d.keep_recovery = v(10 + level / 4);
  // At level 10, with a worn item adding 12 and 3 points in part 0, this is 10 + 20 + 12 + 3 = 45.
  // Item damage counts for all four parts, item armour for its own part.
  d.body_damage = v(10 + level * 2 + damage + pts(kBestAttackKey, 0));
  d.head_damage = v(10 + level * 2 + damage + pts(kBestAttackKey, 1));
  d.arm_damage = v(10 + level * 2 + damage + pts(kBestAttackKey, 2));
  d.leg_damage = v(10 + level * 2 + damage + pts(kBestAttackKey, 3));
  d.body_armour = v(5 + level + body + pts(kBestDefenceKey, 0));
  d.head_armour = v(5 + level + head + pts(kBestDefenceKey, 1));
  d.arm_armour = v(5 + level + arm + pts(kBestDefenceKey, 2));
  d.leg_armour = v(5 + level + leg + pts(kBestDefenceKey, 3));
  Send(p, Bytes(d));
}

std::pair<const char*, int> EnergyRank(int64_t energy) {
  // The attribute window's titles, from the energy (in hundredths) where each begins.
  static constexpr std::pair<int64_t, const char*> kRanks[] = {
      {4000, "초입경"},    {8000, "조화경"},    {12000, "현묘경"},    {18000, "생사경"},
      {26000, "해탈경"},   {36000, "무위경"},   {48000, "신화경"},    {62000, "무념무상"},
      {78000, "천인합일"}, {96000, "지존무상"}, {116000, "일념통천"}, {138000, "공전절후"},
      {162000, "태산북두"}};
  std::pair<const char*, int> out{"", 0};
  // The last threshold reached wins, so the table must stay in rising order: 12500 passes three
  // and gives rank 3. Below 4000 the title is empty and the rank 0.
  for (size_t i = 0; i < std::size(kRanks); ++i)
    if (energy >= kRanks[i].first) out = {kRanks[i].second, static_cast<int>(i) + 1};
  return out;
}

void SendEnergy(Being& p) {
  const auto [title, rank] = EnergyRank(EnergyOf(p));
  net::SEnergyLabel m;
  m.label = K(title);
  m.level = static_cast<int16_t>(rank);
  Send(p, Bytes(m));
}

void GainLevel(Being& p) {
  ++p.record.values["level"];
  // Not ++ as for the level: missing points count as kStartPoints, not 0. The right side is
  // evaluated before operator[] creates the entry, so Points() still sees the fallback.
  p.record.values["points"] = Points(p) + 1;
  SendVitals(p);
  SendEnergy(p);
  SendPoints(p);
  SendCharacterDetails(p);
}

void MagicPagePointer(WorldState& w, Being& p, const net::CPointer& click) {
  if (click.code != 42) return;
  if (click.window == 28)
    for (const Best& b : kBest)
      if (b.slot == click.slot) SendBestWindow(w, p, b);
  if (click.window == 24 && click.slot == 0) SendSpecialWindow(w, p);
}

// Raises a magic by one step. An empty result means success, other text the reason for a refusal;
// a refusal changes nothing in the record, since the tests come before the writes.
std::string PointUp(WorldState& w, Being& p, uint8_t key, uint8_t button) {
  if (key == kSpecialKey) {
    const uint32_t cost = SpecialCost(p);
    if (cost == 0) {
      System(p, "더 올릴 수 없는 무공입니다.");
      return "point up: the special magic is at its top";
    }
    if (Points(p) < cost) {
      System(p, "무공 포인트가 부족합니다.");
      return "point up: too few points";
    }
    p.record.values["points"] = Points(p) - cost;
    p.record.values["special"] = SpecialLevel(p) + 1;
    SendPoints(p);
    SendSpecialWindow(w, p);
    const std::string name = K(kSpecialName);
    SendSlot(p, 76, 0, w.MagicIcon(name), name, static_cast<uint16_t>(SpecialLevel(p) * 100));
    return {};
  }
  const Best* b = FindBest(key);
  // Tested before button becomes part of a value's name, so that no entry beyond the five parts is
  // made.
  if (!b || button > 4) return "point up: no such magic or part";
  const std::string part = PointKey(key, button);
  const int64_t value = ValueOf(p, part, 0);
  if (value >= kMostPointValue) {
    System(p, "더 올릴 수 없습니다.");
    return "point up: the part is at its top";
  }
  // Integer division: the first ten points of a part cost 1 each, the next ten 2; at 25 the next
  // costs 3.
  const int64_t cost = value / 10 + 1;
  if (Points(p) < cost) {
    System(p, "무공 포인트가 부족합니다.");
    return "point up: too few points";
  }
  p.record.values[part] = value + 1;
  p.record.values["points"] = Points(p) - cost;
  SendPoints(p);
  SendBestWindow(w, p, *b);
  SendCharacterDetails(p);
  return {};
}

void AskElder(WorldState& w, Being& p) {
  if (p.record.village.empty()) {
    System(p, "문파가 없어 문파무공을 만들 수 없습니다.");
    return;
  }
  auto leader = w.leaders.find(p.record.village);
  if (leader == w.leaders.end()) {
    // The first of a village to ask leads it.
    if (w.options.store && !w.options.store->SetLeader(p.record.village, p.name)) {
      w.leaders = w.options.store->Leaders();  // someone else was first after all
    } else {
      // Also reached when there is no store: the leader is then known in memory alone.
      w.leaders[p.record.village] = p.name;
      Say(p, p.record.village + K("의 우두머리가 되었습니다."));
    }
    // Looked up again because either branch changes the map. The village may still be absent after
    // a reload, which the next test covers.
    leader = w.leaders.find(p.record.village);
  }
  if (leader == w.leaders.end() || leader->second != p.name) {
    System(p, "문파의 우두머리만 문파무공을 만들 수 있습니다.");
    return;
  }
  // CreateGroupMagic() refuses without this flag; a successful creation or CloseCreation() clears
  // it.
  p.creating_magic = true;
  net::SOpenWindow open;
  open.window = 14;
  Send(p, Bytes(open));
}

// Tests run from permission to name to values, and the first failure ends the call with its
// reason. A refusal leaves creating_magic set, so the player may correct the entry and send it
// again.
std::string CreateGroupMagic(WorldState& w, Being& p, const net::CMartialArtCreation& m,
                             std::span<const uint8_t> bytes) {
  auto refuse = [&](const char* utf8) {
    System(p, utf8);
    return std::string("group magic refused: ") + utf8;
  };
  if (m.window != 14 || !p.creating_magic) return refuse("문파무공 창이 열려 있지 않습니다.");
  auto leader = w.leaders.find(p.record.village);
  if (p.record.village.empty() || leader == w.leaders.end() || leader->second != p.name)
    return refuse("문파의 우두머리만 문파무공을 만들 수 있습니다.");
  if (!ValidMagicName(m.name))
    return refuse("문파무공 이름은 20바이트 이내의 한글, 영문, 숫자로 지어야 합니다.");
  if (std::find(w.reserved_names.begin(), w.reserved_names.end(), m.name) != w.reserved_names.end())
    return refuse("Morvane에 적용될 무공명입니다.");
  for (const GroupMagic& g : w.group_magics)
    if (g.name == m.name) return refuse("이미 있는 문파무공 이름입니다.");
  if (m.kind > 4) return refuse("무공 종류가 올바르지 않습니다.");
  // The order matters: the sums below go by index (0-1, 2-3, 4-10, 11-14), and the same array
  // becomes the magic's stored values.
  const std::array<uint16_t, 15> v = {m.speed,       m.body_damage, m.recovery,   m.avoidance,
                                      m.head_damage, m.arm_damage,  m.leg_damage, m.body_armour,
                                      m.head_armour, m.arm_armour,  m.leg_armour, m.outer_power,
                                      m.inner_power, m.magic_power, m.life};
  for (uint16_t x : v)
    if (x > 99) return refuse("각 값은 0에서 99 사이여야 합니다.");
  // Read from the raw message; positions beyond its end are not tested, so a shorter message
  // passes here.
  for (size_t i = 32; i < 36; ++i)
    if (i < bytes.size() && bytes[i] != 0) return refuse("쓰지 않는 값은 0 이어야 합니다.");
  // As no value may exceed 99, neither of a pair can be 0: 99 + 1 passes, while 100 + 0 has
  // already been refused.
  if (v[0] + v[1] != 100) return refuse("공격속도 + 몸통공격의 합은 100 이어야 합니다.");
  if (v[2] + v[3] != 100) return refuse("자세보정 + 회피율의 합은 100 이어야 합니다.");
  if (v[4] + v[5] + v[6] + v[7] + v[8] + v[9] + v[10] != 228)
    return refuse(
        "머리공격 + 팔공격 + 다리공격 + 몸통방어 + 머리방어 + 팔방어 + 다리방어의 합은 228 이어야 "
        "합니다.");
  if (v[11] + v[12] + v[13] + v[14] != 80)
    return refuse("외공소모 + 내공소모 + 무공소모 + 활력소모의 합은 80 이어야 합니다.");
  GroupMagic g;
  g.name = m.name;
  g.village = p.record.village;
  g.leader = p.name;
  g.kind = m.kind;
  g.values = v;
  // The store decides before memory changes, so a refused magic never reaches the players' pages.
  // The reload brings in names this list did not have, for the name test above to catch next time.
  if (w.options.store && !w.options.store->AddGroupMagic(g)) {
    w.group_magics = w.options.store->GroupMagics();
    return refuse("이미 있는 문파무공 이름입니다.");
  }
  w.group_magics.push_back(g);
  // A repeated creation message is refused from here on until the elder is asked again.
  p.creating_magic = false;
  // Every member of the group in play gets it on its page.
  for (auto& [id, b] : w.beings)
    if (b.role == Role::kPlayer && b.record.village == g.village) SendGroupMagics(w, b);
  Say(p, K("문파무공 ") + g.name + K("을(를) 만들었습니다."));
  net::SCloseWindow close;
  close.window = 14;
  Send(p, Bytes(close));
  return {};
}

void CloseCreation(Being& p) { p.creating_magic = false; }

}  // namespace devserver
