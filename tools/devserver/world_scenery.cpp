/*
 * Places fires and gates in the world and works the gates, keeping each object's frame range in
 * its Scenery record. AddScenery stores the resting state; UseGate flips it, then sends the new
 * range to the players whose client already knows the object.
 */
#include "world_scenery.h"

#include "world_view.h"

namespace devserver {

Scenery& AddScenery(WorldState& w, int map, int x, int y, const std::string& name, uint16_t sprite,
                    bool gate, int frames) {
  w.PlaceNear(map, &x, &y);
  Scenery s;
  s.id = w.next_scenery;
  w.next_scenery += 10;
  s.map = map;
  s.x = x;
  s.y = y;
  s.name = name;
  s.sprite = sprite;
  s.gate = gate;
  s.frames = static_cast<int16_t>(std::max(1, frames));
  if (gate) {
    s.mode = 0;  // shut: frame 0 held
  } else {
    s.mode = 1;  // a fire that flickers
    s.last = static_cast<int16_t>(s.frames - 1);
  }
  return w.scenery[s.id] = s;
}

void UseGate(WorldState& w, Being& p, Scenery& g) {
  if (!g.gate || g.map != p.map || Chebyshev(p.x, p.y, g.x, g.y) > kReachCells) return;
  g.open = !g.open;
  g.mode = 0;
  g.first = 0;
  // With 6 frames, opening gives the range 0 to 5 and shutting gives 0 to 0.
  g.last = g.open ? static_cast<int16_t>(g.frames - 1) : 0;
  net::SObjectFrames m;
  m.id = g.id;
  m.mode = g.mode;
  m.first_frame = g.first;
  m.last_frame = g.last;
  const auto record = Bytes(m);
  for (auto& [pid, viewer] : w.beings)
    if (viewer.role == Role::kPlayer && viewer.known.count(g.id)) Send(viewer, record);
  SoundAt(w, g.map, g.x, g.y, "door.wav");
}

}  // namespace devserver
