/*
 * Tells where a being can stand and looks names up in the world's tables. PlaceNear builds on
 * Walkable, which joins the map's own cells with CellFree.
 */
#include "world_state.h"

namespace devserver {

bool WorldState::CellFree(int map, int x, int y, uint32_t except) const {
  for (const auto& [id, b] : beings)
    if (id != except && !b.hidden && b.map == map && b.x == x && b.y == y && b.dead_since < 0)
      return false;
  for (const auto& [id, it] : items)
    if (it.present && it.kind == 6 && it.map == map && it.x == x && it.y == y) return false;
  for (const auto& [id, s] : scenery)
    if (s.map == map && s.x == x && s.y == y) return false;
  return true;
}

bool WorldState::Walkable(int map, int x, int y, uint32_t except) const {
  return maps[static_cast<size_t>(map)].cells.CanMove(x, y) && CellFree(map, x, y, except);
}

void WorldState::PlaceNear(int map, int* x, int* y) const {
  for (int r = 0; r <= 12; ++r)
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        // Skips the inside of the square, already tried with a smaller r: r = 1 tests 8 cells, r =
        // 2 tests 16. Within a ring the lowest y wins, then the lowest x.
        if (std::abs(dx) != r && std::abs(dy) != r) continue;
        if (Walkable(map, *x + dx, *y + dy, 0)) {
          *x += dx;
          *y += dy;
          return;
        }
      }
}

Being* WorldState::Player(uint32_t id) {
  auto it = beings.find(id);
  return it != beings.end() && it->second.role == Role::kPlayer ? &it->second : nullptr;
}

uint16_t WorldState::Picture(const std::string& name) const {
  for (size_t i = 0; i < item_names.size(); ++i)
    if (!name.empty() && item_names[i] == name) return static_cast<uint16_t>(i);
  // The first name also has number 0, so the result alone can't tell it from an unknown name.
  return 0;
}

uint16_t WorldState::MagicIcon(const std::string& name) const {
  for (size_t i = 0; i < magic_names.size(); ++i)
    if (!name.empty() && magic_names[i] == name) return static_cast<uint16_t>(i);
  return 0;
}

}  // namespace devserver
