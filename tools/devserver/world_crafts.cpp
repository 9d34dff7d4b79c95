/*
 * Runs the crafts: recipes are read from a table file, tools stand on the ground, and a player at
 * an open tool turns materials into goods. UseTool opens a tool and sets craft and craft_tool on
 * the player; dragging, filling the slots and making all require that state and a tool still
 * within reach. Materials and finished goods are ordinary carried items with slot numbers from
 * kSkillFirst on, so they live in the same list as the inventory. Operations that change this list
 * copy it first and let SendChanges tell the client what differs.
 */
#include "world_crafts.h"

#include <algorithm>
#include <map>
#include <set>

#include "net/server_messages.h"
#include "platform/text.h"
#include "world_items.h"
#include "world_view.h"

namespace devserver {

namespace {

using platform::K;

// A craft's number is its index here plus one, as 0 means that no tool is open. The number is also
// part of the keys for a player's progress, so reordering the rows would give players the progress
// of another craft. The first name must equal the recipe table's job column, because Make compares
// the two.
constexpr Craft kCraftTable[kCrafts] = {
    {"연금술사", "모루", 92, 96},
    {"복식가", "베틀", 92, 98},
    {"장인", "작업대", 108, 96},
    {"연단술사", "약탕관", 108, 98},
};
constexpr const char* kGradeNames[kGrades] = {"무명공", "기능공", "숙련공", "달인", "명인", "대인"};
// A lower rank is better and runs opposite to the step: step 0 has rank 9, step 5 has rank 1.
constexpr int kGradeRanks[kGrades] = {9, 7, 5, 3, 2, 1};
// At 255 bytes a record, this 1 MiB limit leaves room for 4112 records.
constexpr size_t kRecipeFileMost = 1 << 20;

std::string GradeKey(int craft) { return "craft" + std::to_string(craft) + ".grade"; }
std::string MadeKey(int craft) { return "craft" + std::to_string(craft) + ".made"; }

// The clamp keeps an out-of-range value in the record from indexing past the grade tables.
int GradeStep(const Being& p, int craft) {
  return static_cast<int>(std::clamp<int64_t>(ValueOf(p, GradeKey(craft), 0), 0, kGrades - 1));
}

// A chat line of the world's own colour whose text is already CP949.
void Say(Being& p, const std::string& cp949) {
  net::SChatLine m;
  m.colour = kSystemColour;
  m.text = cp949;
  Send(p, Bytes(m));
}

void SendMaterialSlot(Being& p, int k) {
  net::SMaterialSlot m;
  m.slot = static_cast<uint8_t>(k);
  // An empty slot is sent too, with nothing but its number filled in.
  if (const CarriedItem* it = Slot(p, kSkillFirst + k)) {
    m.name = it->name;
    m.count = it->count;
    m.colour = it->colour;
    m.image = it->picture;
  }
  Send(p, Bytes(m));
}

// Tells the player every skill slot and inventory slot that differs from `before`.
void SendChanges(Being& p, const std::vector<CarriedItem>& before) {
  auto find = [&](int slot) -> const CarriedItem* {
    for (const auto& it : before)
      if (it.slot == slot) return &it;
    return nullptr;
  };
  for (int k = 0; k < kSkillSlots; ++k) {
    const CarriedItem* a = find(kSkillFirst + k);
    const CarriedItem* b = Slot(p, kSkillFirst + k);
    // With one side missing the pointers themselves are compared, which is equal only when both
    // are null, that is, when the slot was empty before and still is.
    const bool same = (!a || !b) ? a == b
                                 : a->name == b->name && a->count == b->count &&
                                       a->picture == b->picture && a->colour == b->colour;
    if (!same) SendMaterialSlot(p, k);
  }
  SendChangedSlots(p, before);
}

bool MaterialsEmpty(Being& p) {
  for (int k = 0; k < kSkillSlots; ++k)
    if (Slot(p, kSkillFirst + k)) return false;
  return true;
}

// The open tool, when the player still stands near it.
const GroundItem* NearTool(const WorldState& w, const Being& p) {
  // The tool is looked up by id each time, so one that has gone from the world, lies on another
  // map or is out of reach gives null instead of a stale pointer.
  auto it = w.items.find(p.craft_tool);
  if (it == w.items.end() || !it->second.tool || it->second.map != p.map ||
      Chebyshev(p.x, p.y, it->second.x, it->second.y) > kToolReach)
    return nullptr;
  return &it->second;
}

// Splits one line of the table at commas.
std::vector<std::string> Split(const std::string& line) {
  // Starting with one empty field means the result is never empty, which LoadRecipes relies on for
  // v[0]. Empty fields are kept, so columns stay aligned: "a,,b" gives three.
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ',')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// "name:count" with a count of 1..9999; false for anything else.
bool ParseMaterial(const std::string& field, std::pair<std::string, uint32_t>* out) {
  const size_t colon = field.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string digits = field.substr(colon + 1);
  // Four digits at most keep the sum small and set the upper limit: "x:12" gives 1 * 10 + 2 = 12,
  // while "x:10000" is refused here and "x:0" below.
  if (digits.empty() || digits.size() > 4) return false;
  uint32_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  if (n == 0) return false;
  *out = {field.substr(0, colon), n};
  return true;
}

}  // namespace

// Crafts count from 1, so 1 is taken off for the index; a number outside the range gives the
// nearest craft.
const Craft& CraftOf(int craft) { return kCraftTable[std::clamp(craft, 1, kCrafts) - 1]; }
const char* GradeName(int step) { return kGradeNames[std::clamp(step, 0, kGrades - 1)]; }
int GradeRank(int step) { return kGradeRanks[std::clamp(step, 0, kGrades - 1)]; }

void LoadRecipes(WorldState& w) {
  // Cleared before the file is read, so after a failed load there are no recipes rather than old
  // ones.
  w.recipes.clear();
  const std::string file = "ect\\manufacture.qld";
  const auto bytes = w.files.ReadAll(file);
  if (!bytes || bytes->size() > kRecipeFileMost || bytes->size() % 255 != 0) {
    w.log.Line("world: " + file + (bytes ? " is not a recipe table" : " is missing") +
               ": nothing can be made");
    return;
  }
  // Records of 255 bytes, each byte's halves exchanged: a length byte and the line.
  std::vector<std::string> lines;
  for (size_t at = 0; at < bytes->size(); at += 255) {
    auto swap = [&](size_t i) {
      // Exchanging the halves turns 0x53 into 0x35, for example.
      const uint8_t b = (*bytes)[at + i];
      return static_cast<char>(static_cast<uint8_t>((b << 4) | (b >> 4)));
    };
    // A record holds 254 bytes after its length byte, so a larger length is cut to stay inside the
    // record.
    const size_t n = std::min<size_t>(static_cast<uint8_t>(swap(0)), 254);
    std::string line;
    for (size_t i = 1; i <= n; ++i) line += swap(i);
    // Lines that are blank or have an empty first field are dropped here, before the first
    // remaining one is taken as the header.
    if (!line.empty() && line[0] != ',') lines.push_back(line);
  }
  if (lines.empty()) return;
  std::map<std::string, size_t> field;
  const std::vector<std::string> header = Split(lines[0]);
  // Columns are found by lower-cased name, so their order and case in the file do not matter. When
  // a name occurs twice, emplace keeps the first.
  for (size_t i = 0; i < header.size(); ++i) field.emplace(Lower(header[i]), i);
  for (size_t l = 1; l < lines.size(); ++l) {
    const std::vector<std::string> v = Split(lines[l]);
    auto get = [&](const char* name) {
      // An unknown column or a row that ends early yields an empty string, which the check below
      // treats as a lacking value.
      auto f = field.find(name);
      return f != field.end() && f->second < v.size() ? v[f->second] : std::string();
    };
    Recipe r;
    r.key = v[0];
    r.craft = get("job");
    r.order = get("order");
    r.sex = get("sex");
    r.goods = get("viewname");
    const std::string grade = get("grade");
    // Only a single digit counts as a grade. Anything else becomes 0, and 0 gets the row left out.
    r.grade = grade.size() == 1 && grade[0] >= '0' && grade[0] <= '9' ? grade[0] - '0' : 0;
    for (const char* m : {"material1", "material2", "material3", "material4"}) {
      std::pair<std::string, uint32_t> material;
      if (ParseMaterial(get(m), &material)) r.materials.push_back(material);
    }
    // A recipe the server can make: a craft, goods and at least one material.
    if (r.craft.empty() || r.goods.empty() || r.materials.empty() || r.grade == 0) {
      w.log.Line("world: " + file + " row " + std::to_string(l) +
                 " is left out: it lacks a craft, "
                 "goods, a grade or a material");
      continue;
    }
    w.recipes.push_back(std::move(r));
  }
}

void AddCraftTools(WorldState& w) {
  for (int c = 1; c <= kCrafts; ++c) {
    const Craft& craft = CraftOf(c);
    const std::string name = K(craft.tool);
    GroundItem& it = AddItem(w, 0, craft.x, craft.y, name, w.Picture(name), 6, 0);
    // This number is what marks a ground item as a tool: NearTool rejects items where it is 0, and
    // UseTool takes it as the craft.
    it.tool = c;
  }
}

void UseTool(WorldState& w, Being& p, const GroundItem& tool) {
  if (Chebyshev(p.x, p.y, tool.x, tool.y) > kToolReach) {
    System(p, "도구에 더 가까이 가세요.");
    return;
  }
  // Another tool's window: what lies in the slots goes back first.
  if (p.craft != 0 && p.craft != tool.tool) {
    const std::vector<CarriedItem> before = p.record.items;
    ReturnSkillSlots(p);
    SendChanges(p, before);
  }
  // The id lets NearTool find the item again later; a craft other than 0 is what marks the window
  // as open.
  p.craft_tool = tool.id;
  p.craft = tool.tool;
  const Craft& craft = CraftOf(tool.tool);
  net::SSkillWindow m;
  m.tool = static_cast<uint8_t>(tool.tool);
  m.trade = K(craft.name);
  m.grade = K(GradeName(GradeStep(p, tool.tool)));
  m.hint = tool.name;
  SendCharacterValues(p);
  Send(p, Bytes(m));
  // Opening the same tool again leaves its slots filled, so their contents are sent each time
  // after the window.
  for (int k = 0; k < kSkillSlots; ++k) SendMaterialSlot(p, k);
  (void)w;
}

void SkillWindowRequest(WorldState& w, Being& p) {
  // craft_tool outlives ReturnSkillSlots, which resets only craft, so the last tool can be
  // reopened this way while the player is near it.
  if (const GroundItem* tool = NearTool(w, p)) {
    UseTool(w, p, *tool);
    return;
  }
  System(p,
         "제작 도구 곁에서 도구를 두 번 눌러 주세요. 마을 광장에 모루, 베틀, 작업대, 약탕관이 "
         "있습니다.");
}

void SkillDrag(WorldState& w, Being& p, const net::CDragDrop& d) {
  if (!p.craft || !NearTool(w, p)) {
    System(p, "제작 도구 곁에서 도구를 먼저 여세요.");
    return;
  }
  const std::vector<CarriedItem> before = p.record.items;
  if (d.source_window == 1 && d.destination_window == 19) {
    if (d.source_slot < 0 || d.source_slot >= kInventory || !Slot(p, d.source_slot)) return;
    if (d.destination_slot == 4) {
      System(p, "만든 물건 칸에는 재료를 넣을 수 없습니다.");
      return;
    }
    // The search covers just the four material slots, so a material cannot land among the finished
    // goods. Which of the four the player dropped it on is not passed on.
    if (MovePart(p, d.source_slot, Slot(p, d.source_slot)->count, kSkillFirst, 4, -1) < 0) {
      System(p, "재료 칸이 가득 찼습니다.");
      return;
    }
  } else if (d.source_window == 19 && d.destination_window == 1) {
    if (d.source_slot < 0 || d.source_slot >= kSkillSlots) return;
    const CarriedItem* it = Slot(p, kSkillFirst + d.source_slot);
    if (!it) return;
    // A drop outside the inventory's slots asks for slot 0.
    const int wanted =
        d.destination_slot >= 0 && d.destination_slot < kInventory ? d.destination_slot : 0;
    if (MovePart(p, kSkillFirst + d.source_slot, it->count, 0, kInventory, wanted) < 0) {
      System(p, "소지품이 가득 찼습니다.");
      return;
    }
  } else {
    return;
  }
  SendChanges(p, before);
}

std::string PutMaterials(WorldState& w, Being& p, const net::CManufacture& m) {
  auto refuse = [&](const char* utf8) {
    System(p, utf8);
    return std::string("manufacture refused: ") + utf8;
  };
  if (!p.craft || !NearTool(w, p)) return refuse("제작 도구 곁에서 도구를 먼저 여세요.");
  // The materials below are appended under fixed slot numbers without looking for a free place, so
  // a filled slot would end up with two items.
  if (!MaterialsEmpty(p)) return refuse("기술제조칸을 비워주세요");
  // Everything is checked before anything moves, so a refusal leaves the items as they were.
  // Requests for one inventory slot are added up: 3 and 4 from a stack of 7 pass, 3 and 5 do not.
  std::map<int, uint32_t> taken;  // inventory slot -> count asked of it
  bool any = false;
  for (size_t i = 0; i < 4; ++i) {
    if (m.quantities[i] == 0) continue;
    const int slot = m.slots[i];
    const CarriedItem* it = slot >= 0 && slot < kInventory ? Slot(p, slot) : nullptr;
    if (m.quantities[i] < 0 || !it) return refuse("재료가 있는 칸이 아닙니다.");
    taken[slot] += static_cast<uint32_t>(m.quantities[i]);
    if (taken[slot] > it->count) return refuse("재료가 부족합니다");
    any = true;
  }
  if (!any) return refuse("넣을 재료가 없습니다.");
  const std::vector<CarriedItem> before = p.record.items;
  for (size_t i = 0; i < 4; ++i) {
    if (m.quantities[i] == 0) continue;
    CarriedItem* it = Slot(p, m.slots[i]);
    // Copied first, because removing the source or appending to the list can invalidate the
    // pointer. With 3 and 4 asked from a stack of 7, the first round leaves 4 and the second
    // removes the stack.
    CarriedItem moved = *it;
    moved.slot = kSkillFirst + static_cast<int>(i);
    moved.count = static_cast<uint32_t>(m.quantities[i]);
    if (it->count == moved.count)
      RemoveSlot(p, m.slots[i]);
    else
      it->count -= moved.count;
    p.record.items.push_back(moved);
  }
  SendChanges(p, before);
  return {};
}

void Make(WorldState& w, Being& p) {
  if (!p.craft || !NearTool(w, p)) {
    System(p, "제작 도구 곁에서 도구를 먼저 여세요.");
    return;
  }
  if (Slot(p, kMadeSlot)) {
    System(p, "만든 물건을 먼저 가져가세요.");
    return;
  }
  // Amounts are added up by name, so a material split over slots counts as one: 3 and 4 make 7.
  std::map<std::string, uint32_t> have;
  for (int k = 0; k < 4; ++k)
    if (const CarriedItem* it = Slot(p, kSkillFirst + k)) have[it->name] += it->count;
  if (have.empty()) {
    System(p, "재료를 넣어 주세요.");
    return;
  }
  const std::string craft = K(CraftOf(p.craft).name);
  const std::string own_sex = K(p.record.sex ? "여" : "남");
  // The best recipe: one that uses every kind of material in the slots before one that leaves
  // some kinds aside, then the one that uses the most, then the first in the table.
  const Recipe* best = nullptr;
  bool best_whole = false;
  uint32_t best_used = 0;
  bool short_of = false;
  for (const Recipe& r : w.recipes) {
    if (r.craft != craft || (!r.sex.empty() && r.sex != own_sex)) continue;
    bool enough = true, names_there = true;
    uint32_t used = 0;
    std::set<std::string> names;
    for (const auto& [name, count] : r.materials) {
      auto h = have.find(name);
      names_there &= h != have.end();
      enough &= h != have.end() && h->second >= count;
      used += count;
      names.insert(name);
    }
    bool slots_in_recipe = true;
    for (const auto& [name, count] : have) slots_in_recipe &= names.count(name) > 0;
    if (!enough) {
      // A recipe that lacks only quantity, or one that includes every material in the slots, makes
      // the final message say that there is too little rather than that nothing can be made.
      short_of |= names_there || slots_in_recipe;
      continue;
    }
    const bool whole = slots_in_recipe;
    // With 5 of A and 2 of B in the slots, a recipe for 3 A gives way to one for 1 A and 1 B: the
    // second uses both kinds, although it takes 2 pieces rather than 3. The strict comparison of
    // amounts lets the earlier recipe win a tie.
    if (!best || (whole && !best_whole) || (whole == best_whole && used > best_used)) {
      best = &r;
      best_whole = whole;
      best_used = used;
    }
  }
  if (!best) {
    System(p, short_of ? "재료가 부족합니다" : "이 재료로는 만들 수 있는 것이 없습니다.");
    return;
  }
  const int step = GradeStep(p, p.craft);
  // At step 2 the rank is 5, so recipes of grade 5 to 9 can be made and 4 to 1 are refused. This
  // is tested after the choice, so a refusal does not fall back to an easier recipe, and no
  // material has been taken yet.
  if (GradeRank(step) > best->grade) {
    Say(p, best->goods + K("은(는) 아직 만들 수 없습니다. 등급이 더 높아야 합니다."));
    return;
  }
  const std::vector<CarriedItem> before = p.record.items;
  for (const auto& [name, count] : best->materials) {
    uint32_t left = count;
    // One material may lie in several slots and is drawn from the lowest first: 5 needed from 3
    // and 4 empties the first slot and leaves 2 in the second.
    for (int k = 0; k < 4 && left > 0; ++k) {
      CarriedItem* it = Slot(p, kSkillFirst + k);
      if (!it || it->name != name) continue;
      const uint32_t take = std::min(left, it->count);
      left -= take;
      if (take == it->count)
        RemoveSlot(p, kSkillFirst + k);
      else
        it->count -= take;
    }
  }
  p.record.items.push_back({kMadeSlot, best->goods, 1, w.Picture(best->goods), 0});
  net::SManufactureStarts starts;
  starts.first_sound = p.craft == 4 ? "water.wav" : "hammer.wav";
  starts.second_sound = "done.wav";
  starts.text = best->goods + K("을(를) 만들었습니다.");
  Send(p, Bytes(starts));
  SendChanges(p, before);
  // Practice: talent grows a little with every making, the grade every few makings.
  auto& talent = p.record.values["talent"];
  // Reading a missing key through operator[] creates it as 0, so a player's first making starts
  // from kStartTalent.
  if (!p.record.values.count("talent") || talent == 0) talent = kStartTalent;
  talent = std::min<int64_t>(talent + kTalentPerMaking, kMostTalent);
  const int64_t made = ++p.record.values[MadeKey(p.craft)];
  // The count goes on at the top grade, but the step stops at the last one. The new step applies
  // from the next making, as the rank was checked above.
  if (made % kMakingsPerGrade == 0 && step + 1 < kGrades) {
    p.record.values[GradeKey(p.craft)] = step + 1;
    Say(p, craft + K(" 등급이 ") + K(GradeName(step + 1)) + K("(으)로 올랐습니다."));
  }
  SendCharacterValues(p);
}

void TakeMade(WorldState& w, Being& p) {
  (void)w;
  const CarriedItem* it = Slot(p, kMadeSlot);
  if (!it) return;
  const std::vector<CarriedItem> before = p.record.items;
  // When the inventory has no room the goods stay in their slot, which blocks Make until they are
  // taken.
  if (MovePart(p, kMadeSlot, it->count, 0, kInventory, -1) < 0) {
    System(p, "소지품이 가득 찼습니다.");
    return;
  }
  SendChanges(p, before);
}

// Sends nothing itself: a caller with the window still showing has to copy the items beforehand
// and call SendChanges afterwards, as UseTool does.
void ReturnSkillSlots(Being& p) {
  for (int k = 0; k < kSkillSlots; ++k)
    if (const CarriedItem* it = Slot(p, kSkillFirst + k))
      MovePart(p, kSkillFirst + k, it->count, 0, kInventory, -1);
  p.craft = 0;
}

void SendCharacterValues(Being& p) {
  net::SCharacterValues v;
  int64_t talent = ValueOf(p, "talent", kStartTalent);
  if (talent <= 0) talent = kStartTalent;
  // The cap is applied before the cast, while the value still has 64 bits, so a huge value shows
  // as kMostTalent instead of wrapping around. The other values are the same for every character.
  v.talent = static_cast<uint16_t>(std::min<int64_t>(talent, kMostTalent));
  v.adaptability = 500;
  v.revival = 500;
  v.immunity = 500;
  v.head = v.arm = v.leg = 10000;
  Send(p, Bytes(v));
}

}  // namespace devserver
