/*
 * Picks the area a player stands in, sends its music on a change, plays area sounds on a timer and
 * reports a map's weather. UpdateArea() keeps the result of AreaOf() in the player, and
 * TickAreas() relies on it, so UpdateArea() has to run after a move or sounds go to the wrong
 * players.
 */
#include "world_areas.h"

#include "world_view.h"

namespace devserver {

void AddSampleAreas(WorldState& w) {
  const int south = 0, north = 1;
  w.areas.push_back({south, 0, 0, 0, "forest.wav", "bird.wav", 9000, 0});
  w.areas.push_back({south, 100, 104, 34, "village.wav", "bell.wav", 30000, 0});
  w.areas.push_back({south, 128, 138, 10, "village.wav", "water.wav", 7000, 0});
  w.areas.push_back({south, 58, 142, 6, "forest.wav", "fire.wav", 5000, 0});
  if (w.maps.size() > 1) {
    w.areas.push_back({north, 0, 0, 0, "forest.wav", "bird.wav", 11000, 0});
    w.areas.push_back({north, 100, 142, 8, "forest.wav", "fire.wav", 5000, 0});
    w.maps[north].snow = true;
  }
}

int AreaOf(const WorldState& w, const Being& p) {
  int best = -1, best_radius = 1 << 30;
  for (size_t i = 0; i < w.areas.size(); ++i) {
    const Area& a = w.areas[i];
    if (a.map != p.map) continue;
    // A whole map (radius 0) counts as 1 << 29, below the starting 1 << 30, so it wins when
    // nothing smaller fits. At (125, 132) on map 0 the sample areas of radius 34 and 10 both fit,
    // and 10 wins; on equal radii the first listed stays.
    const int r = a.radius ? a.radius : (1 << 29);
    if (a.radius && Chebyshev(a.cx, a.cy, p.x, p.y) > a.radius) continue;
    if (r < best_radius) {
      best = static_cast<int>(i);
      best_radius = r;
    }
  }
  return best;
}

void UpdateArea(WorldState& w, Being& p) {
  const int area = AreaOf(w, p);
  if (area == p.area) return;
  // Stored even when the music stays the same, as between the two village.wav areas, because
  // TickAreas() reads it.
  p.area = area;
  const std::string music = area >= 0 ? w.areas[static_cast<size_t>(area)].music : std::string();
  if (music != p.music) {
    // A client keeps every piece it was given playing until told to stop: the old piece ends
    // (an empty name) before the new one starts.
    net::SMusic m;
    // With no new music the message below already has an empty name and is itself the stop.
    if (!p.music.empty() && !music.empty()) Send(p, Bytes(m));
    p.music = music;
    m.file = music;
    Send(p, Bytes(m));
  }
}

void SendWeather(WorldState& w, Being& p) {
  const MapState& m = w.maps[static_cast<size_t>(p.map)];
  net::SWeather weather;
  if (m.snow || m.rain) {
    weather.fall_speed = m.snow ? 2 : 4;
    weather.max_particles = m.snow ? 80 : 100;
    weather.lighten = m.snow ? 10 : 20;
    weather.duration = 1080000;
    weather.kind = m.snow ? 1 : 0;
  }  // all zero: the weather ends
  Send(p, Bytes(weather));
}

void TickAreas(WorldState& w, int64_t now_ms) {
  for (size_t i = 0; i < w.areas.size(); ++i) {
    Area& a = w.areas[i];
    if (a.sound.empty() || now_ms < a.next_sound) continue;
    // One time per area, shared by its players and moved on even when nobody is inside: 30000 ms
    // gives a gap of 30 to 45 s.
    a.next_sound = now_ms + a.sound_every_ms + w.Rand(0, a.sound_every_ms / 2);
    for (auto& [id, p] : w.beings) {
      if (p.role != Role::kPlayer || p.area != static_cast<int>(i)) continue;
      net::SSoundEffect m;
      m.wave = a.sound;
      // From the area's middle, or from beside the player for a whole map.
      m.x = static_cast<uint16_t>(a.radius ? a.cx : p.x + w.Rand(-6, 6));
      m.y = static_cast<uint16_t>(a.radius ? a.cy : p.y);
      Send(p, Bytes(m));
    }
  }
}

}  // namespace devserver
