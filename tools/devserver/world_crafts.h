// Crafts: the four tools in the village, the skill window's five slots (four materials and the
// made item), the recipes of "ect\manufacture.qld", making things, and the grade and talent a
// player gains by it.
//
// Skill slots are kept with the character's items as slots kSkillFirst..kSkillFirst+4; whatever
// is in them goes back into the inventory when the player leaves or changes map (what finds no
// room stays in its slot and is stored with the character, and comes back the next time there
// is room).
#pragma once

#include <string>

#include "net/client_messages.h"
#include "world_state.h"

namespace devserver {

// The crafts, 1..4 (the skill window's tool number), as UTF-8.
struct Craft {
  const char* name;  // "연금술사"
  const char* tool;  // the tool's name in the village ("모루")
  int x, y;          // where it stands on South
};
const Craft& CraftOf(int craft);  // 1..4
constexpr int kCrafts = 4;
// Grades, worst first, with their ranks: "무명공" 9 .. "대인" 1.
constexpr int kGrades = 6;
const char* GradeName(int step);  // 0..5, UTF-8
int GradeRank(int step);
// Every this many makings in a craft, its grade rises one step.
constexpr int kMakingsPerGrade = 3;
// Talent (hundredths) a new character has, and what each making adds.
constexpr int kStartTalent = 1000, kTalentPerMaking = 10, kMostTalent = 10000;
// The tool is used from this many cells away at most (a double click or message 44).
constexpr int kToolReach = 4;

// Reads the recipes ("ect\manufacture.qld"); a missing or broken file leaves none (logged).
void LoadRecipes(WorldState& w);
// The four tools on South, by the plaza.
void AddCraftTools(WorldState& w);

// A double click on a tool: the skill window of its craft (68) and the talent (23).
void UseTool(WorldState& w, Being& p, const GroundItem& tool);
// Message 44: the skill window of the tool last used, when it is near.
void SkillWindowRequest(WorldState& w, Being& p);
// A drag from the inventory (1) to the skill window (19) or back.
void SkillDrag(WorldState& w, Being& p, const net::CDragDrop& drag);
// Message 55: recipe materials from four inventory slots into the material slots, all or
// nothing. "" when done, else the refusal (also told to the player).
std::string PutMaterials(WorldState& w, Being& p, const net::CManufacture& m);
// Message 45: make something of the materials.
void Make(WorldState& w, Being& p);
// Message 46: the made item into the inventory.
void TakeMade(WorldState& w, Being& p);
// The skill slots' items back into the inventory (without telling the client: used as the
// player leaves or before its inventory is sent again); the skill window is closed.
void ReturnSkillSlots(Being& p);
// Talent and the other character values (23).
void SendCharacterValues(Being& p);

}  // namespace devserver
