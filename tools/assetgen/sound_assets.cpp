/*
 * Synthesizes short effect sounds and longer music loops from sine waves and seeded noise, so each
 * run gives the same samples. A generator builds a Buffer of doubles at kRate with no regard to
 * its level; Wave then scales it to 16 bits and wraps it in a wave file. WriteSounds gathers the
 * effects into one library and writes each Piece, played by Render, as a file of its own. Effects
 * are faded at both ends, while music is left unfaded because Render wraps its notes and echo
 * round the buffer to make it loop.
 */
#include "sound_assets.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "formats/sound_writers.h"
#include "paint.h"

namespace assetgen {

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2 * std::numbers::pi;

using Buffer = std::vector<double>;

// Deterministic white noise in -1..1.
struct Noise {
  uint32_t state;
  // The multiplication spreads neighbouring seeds apart, so that bursts with seeds such as 11 and
  // 12 do not start alike. Unsigned wrap-around is part of the generator.
  explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
  double operator()() {
    state = state * 1664525u + 1013904223u;
    // Only the upper 24 bits are used, since the low bits of such a generator repeat after short
    // periods. They span 0 to 2^24 - 1, so the result runs from -1 to just under 1.
    return static_cast<double>(state >> 8) / double(1 << 23) - 1.0;
  }
};

// Note 69 is 440 Hz and 12 steps double the frequency, so 81 gives 880 and 57 gives 220.
double Freq(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Attack, then exponential decay.
double Pluck(double t, double attack, double decay) {
  if (t < 0) return 0;
  // Both branches meet at 1 when t equals attack, so the envelope has no jump. decay is the time
  // in seconds to fall to about 37 percent.
  return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// Adds a note into a looping buffer (what rings past the end comes back in at the start).
void AddNote(Buffer& buf, double start, double length, const std::function<double(double)>& voice) {
  // The buffer must not be empty, because its size is the divisor of the wrap. The voice is called
  // once per sample in rising time order, which the hat in Render relies on to step its noise.
  const size_t first = static_cast<size_t>(start * kRate);
  const size_t count = static_cast<size_t>(length * kRate);
  for (size_t i = 0; i < count; ++i)
    buf[(first + i) % buf.size()] += voice(static_cast<double>(i) / kRate);
}

// 16-bit samples, peak at about -3 dB, with a soft limit and short fades for one-shot sounds.
std::vector<uint8_t> ToPcm(const Buffer& buf, bool fade) {
  // The tiny starting value keeps the division below finite for a silent buffer.
  double peak = 1e-9;
  for (double v : buf) peak = std::max(peak, std::fabs(v));
  const double gain = 0.7 / peak;
  std::vector<uint8_t> out;
  out.reserve(buf.size() * 2);
  const size_t ramp = std::min<size_t>(buf.size() / 4, 220);
  for (size_t i = 0; i < buf.size(); ++i) {
    // The loudest sample enters as 0.7 * 1.1 = 0.77 and leaves as tanh(0.77) / tanh(1.1), about
    // 0.81, so the conversion to 16 bits cannot overflow.
    double v = std::tanh(buf[i] * gain * 1.1) / std::tanh(1.1);
    if (fade) {
      if (i < 16) v *= i / 16.0;
      // The closing fade lasts 220 samples, about 10 ms, or a quarter of a shorter buffer. With
      // fewer than four samples ramp is 0, but the remaining count is at least 1, so the division
      // is never reached.
      if (buf.size() - i <= ramp) v *= static_cast<double>(buf.size() - i) / ramp;
    }
    const int s = static_cast<int>(std::lround(v * 32767));
    // Low byte first, as wave files store their samples.
    out.push_back(static_cast<uint8_t>(s & 0xFF));
    out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
  }
  return out;
}

std::vector<uint8_t> Wave(const Buffer& buf, bool fade = true) {
  formats::WaveFormat f;
  f.rate = kRate;
  return formats::WriteWave(f, ToPcm(buf, fade));
}

Buffer Seconds(double s) { return Buffer(static_cast<size_t>(s * kRate), 0.0); }

// A one-pole low-pass filter.
void LowPass(Buffer& b, double cutoff) {
  // The share of the gap to the input that y closes per sample: a cutoff of 1200 Hz gives about
  // 0.29. A higher cutoff brings it nearer to 1 and lets more treble through.
  const double a = 1 - std::exp(-kTau * cutoff / kRate);
  double y = 0;
  for (double& v : b) v = y += a * (v - y);
}

// ---- Effect sounds.

Buffer Click() {
  Buffer b = Seconds(0.05);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[i] = std::sin(kTau * 1800 * t) * std::exp(-t / 0.008) +
           0.4 * std::sin(kTau * 900 * t) * std::exp(-t / 0.015);
  }
  return b;
}

// Decaying noise, with a sine thump underneath when pitch_drop is above 0. pitch_drop is the
// thump's starting frequency in hertz. The filter runs last, so cutoff dulls the thump along with
// the noise.
Buffer NoiseBurst(double seconds, double decay, double cutoff, uint32_t seed,
                  double pitch_drop = 0) {
  Buffer b = Seconds(seconds);
  Noise n(seed);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[i] = n() * std::exp(-t / decay);
    if (pitch_drop > 0)
      b[i] += 0.8 * std::sin(kTau * (pitch_drop * std::exp(-t * 18)) * t) *
              std::exp(-t / (decay * 1.5));
  }
  LowPass(b, cutoff);
  return b;
}

Buffer Swing() {
  Buffer b = Seconds(0.25);
  Noise n(7);
  double y = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = std::sin(std::numbers::pi * t / 0.25);
    const double cutoff = 400 + 3000 * env;
    // The filter is written out here because its cutoff changes with each sample, from 400 Hz at
    // the ends to 3400 Hz in the middle, which LowPass cannot do.
    y += (1 - std::exp(-kTau * cutoff / kRate)) * (n() - y);
    b[i] = y * env * env;
  }
  return b;
}

Buffer Chime(const std::vector<int>& notes, double step, double decay, double bright) {
  // Notes start step seconds apart and ring to the end of the buffer. The extra three decays let
  // the last one die away: two notes at 0.06 with a decay of 0.12 take 0.48 seconds.
  Buffer b = Seconds(step * notes.size() + decay * 3);
  for (size_t k = 0; k < notes.size(); ++k) {
    const double f = Freq(notes[k]);
    const size_t first = static_cast<size_t>(k * step * kRate);
    for (size_t i = first; i < b.size(); ++i) {
      const double t = static_cast<double>(i - first) / kRate;
      const double env = Pluck(t, 0.004, decay);
      // The upper partials fade sooner than the fundamental, so a note starts bright and ends
      // pure. The factor 3.01 puts the top one slightly out of tune, like a bell.
      b[i] += env * (std::sin(kTau * f * t) +
                     bright * std::sin(kTau * 2 * f * t) * std::exp(-t / (decay * 0.4)) +
                     0.2 * bright * std::sin(kTau * 3.01 * f * t) * std::exp(-t / (decay * 0.2)));
    }
  }
  return b;
}

Buffer Bird() {
  Buffer b = Seconds(0.6);
  for (int chirp = 0; chirp < 3; ++chirp) {
    const double start = chirp * 0.17;
    for (size_t i = static_cast<size_t>(start * kRate); i < b.size(); ++i) {
      const double t = static_cast<double>(i) / kRate - start;
      // The half-sine envelope is back at zero after 0.1 seconds, so stopping here makes no click.
      if (t > 0.1) break;
      const double f = 3200 + 1400 * std::sin(std::numbers::pi * t / 0.1) - chirp * 200;
      b[i] += std::sin(kTau * f * t) * std::sin(std::numbers::pi * t / 0.1);
    }
  }
  return b;
}

Buffer Fire() {
  Buffer b = NoiseBurst(1.2, 10.0, 900, 11);
  Noise n(12);
  for (int k = 0; k < 14; ++k) {  // crackles
    // The noise value is mapped to 0..1, placing a crackle between 0.05 and 1.1 seconds. The same
    // generator also supplies the crackle's samples, so changing their number moves the later
    // crackles.
    const size_t at = static_cast<size_t>((0.05 + 1.05 * (n() * 0.5 + 0.5)) * kRate);
    for (size_t i = 0; i < 200 && at + i < b.size(); ++i)
      b[at + i] += n() * std::exp(-static_cast<double>(i) / 30) * 2.5;
  }
  return b;
}

Buffer Water() {
  Buffer b = NoiseBurst(1.2, 10.0, 500, 21);
  for (int k = 0; k < 6; ++k) {  // bubbles rising in pitch
    const double start = 0.1 + k * 0.17;
    for (size_t i = static_cast<size_t>(start * kRate); i < b.size(); ++i) {
      const double t = static_cast<double>(i) / kRate - start;
      if (t > 0.08) break;
      // With time inside the frequency, the pitch heard rises twice as fast as the formula
      // suggests: the first bubble goes from 500 Hz to about 1140 Hz in 0.08 seconds.
      b[i] += 0.6 * std::sin(kTau * (500 + 4000 * t + k * 60) * t) * std::exp(-t / 0.03);
    }
  }
  return b;
}

Buffer Door() {
  Buffer b = Seconds(0.6);
  for (size_t i = 0; i < b.size(); ++i) {  // a creak, then a thud
    const double t = static_cast<double>(i) / kRate;
    if (t < 0.4)
      b[i] += 0.5 * std::sin(kTau * (180 + 60 * std::sin(t * 30)) * t) *
              std::sin(std::numbers::pi * t / 0.4) * (1 + 0.5 * std::sin(kTau * 37 * t));
  }
  const Buffer thud = NoiseBurst(0.2, 0.04, 300, 31, 120);
  // The thud begins where the creak ends and fills the rest of the buffer; the bounds check covers
  // a sample of rounding.
  const size_t at = static_cast<size_t>(0.4 * kRate);
  for (size_t i = 0; i < thud.size() && at + i < b.size(); ++i) b[at + i] += thud[i] * 1.5;
  return b;
}

Buffer Die() {
  Buffer b = Seconds(0.9);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = 330 * std::exp(-t * 1.2);
    b[i] = (std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2 * f * t)) * Pluck(t, 0.02, 0.35);
  }
  return b;
}

// ---- Music.

struct Piece {
  std::string name;
  double bpm;
  int bars;
  int root;                 // midi note of the key
  // Neither scale nor chords may be empty, since Render takes remainders by their sizes.
  std::vector<int> scale;   // steps above the root
  std::vector<int> chords;  // scale degree of each bar's chord root
  double melody_density;    // 0..1, notes per eighth
  double pad;               // pad volume
  bool drums;
  uint32_t seed;
};

Buffer Render(const Piece& p) {
  const double beat = 60.0 / p.bpm;
  const double bar = beat * 4;
  Buffer b = Seconds(bar * p.bars);
  // Degrees beyond the scale carry into other octaves, below zero too. With five notes, degree 7
  // is note 2 an octave up, and degree -1 is note 4 an octave down.
  auto note_of = [&](int degree, int octave) {
    const int n = static_cast<int>(p.scale.size());
    const int d = ((degree % n) + n) % n;
    return p.root + p.scale[static_cast<size_t>(d)] + 12 * (octave + (degree - d) / n);
  };
  int melody_degree = 0;
  for (int m = 0; m < p.bars; ++m) {
    const int chord = p.chords[static_cast<size_t>(m) % p.chords.size()];
    const double t0 = m * bar;
    // Bass on beats 1 and 3.
    for (int k = 0; k < 2; ++k) {
      // In odd bars the second bass note moves up 7 semitones, a fifth.
      const double f = Freq(note_of(chord, -2) + (k == 1 && m % 2 ? 7 : 0));
      AddNote(b, t0 + k * 2 * beat, 2 * beat, [f](double t) {
        const double tri = 2 / std::numbers::pi * std::asin(std::sin(kTau * f * t));
        return 0.55 * tri * Pluck(t, 0.01, 0.6);
      });
    }
    // A soft pad of the chord.
    if (p.pad > 0)
      for (int voice : {0, 2, 4}) {
        const double f = Freq(note_of(chord + voice, -1));
        AddNote(b, t0, bar, [f, bar, &p](double t) {
          // The pad swells and fades over 0.4 seconds at either end of the bar, so chord changes
          // do not click.
          const double env = std::min(1.0, t / 0.4) * std::min(1.0, (bar - t) / 0.4);
          return p.pad * env * (std::sin(kTau * f * t) + 0.5 * std::sin(kTau * f * 1.003 * t + 1));
        });
      }
    // Melody: eighth notes walking the scale near the chord.
    for (int e = 0; e < 8; ++e) {
      const double r = Hash01(m, e, p.seed);
      // The first eighth of a bar always sounds. A skipped eighth leaves the walk where it was.
      if (e != 0 && r > p.melody_density) continue;
      const double step = Hash01(m, e, p.seed + 1);
      melody_degree += step < 0.3 ? -1 : step < 0.6 ? 1 : step < 0.75 ? 2 : step < 0.9 ? -2 : 0;
      // Replaces the step just taken, so each bar starts afresh from its chord: two degrees above
      // the root, or four in every fourth bar. Both are also notes of the pad.
      if (e == 0) melody_degree = chord + (m % 4 == 3 ? 4 : 2);  // land on a chord tone
      melody_degree = std::clamp(melody_degree, 0, 9);
      const double f = Freq(note_of(melody_degree, 0));
      const double len = beat * (Hash01(m, e, p.seed + 2) < 0.3 ? 1.0 : 0.5);
      AddNote(b, t0 + e * beat / 2, len * 3, [f](double t) {
        return 0.45 * Pluck(t, 0.006, 0.35) *
               (std::sin(kTau * f * t) + 0.35 * std::sin(kTau * 2 * f * t) * std::exp(-t * 4));
      });
    }
    // Light percussion: a soft kick and a hat.
    if (p.drums)
      for (int k = 0; k < 8; ++k) {
        const double at = t0 + k * beat / 2;
        if (k % 4 == 0)
          AddNote(b, at, 0.25, [](double t) {
            return 0.7 * std::sin(kTau * (90 * std::exp(-t * 20) + 45) * t) * std::exp(-t / 0.08);
          });
        // Each hit gets its own seed, or all hats would sound identical. The lambda is mutable
        // because it advances its copy from sample to sample.
        uint32_t s = static_cast<uint32_t>(m * 8 + k) + p.seed;
        AddNote(b, at, 0.06, [s](double t) mutable {
          s = s * 1664525u + 1013904223u;
          return 0.12 * (static_cast<double>(s >> 8) / double(1 << 23) - 1.0) *
                 std::exp(-t / 0.015);
        });
      }
  }
  // A touch of echo, wrapped around so the loop stays seamless.
  const size_t delay = static_cast<size_t>(beat * 0.75 * kRate);
  // The echo reads from a copy, so it repeats the dry sound once and not its own output. Adding
  // the size before subtracting keeps the unsigned index from going below zero.
  Buffer wet = b;
  for (size_t i = 0; i < b.size(); ++i) b[i] += 0.25 * wet[(i + b.size() - delay) % b.size()];
  return b;
}

}  // namespace

// Repeats the names in the table of WriteSounds, so a sound added or renamed there must change
// here too.
std::vector<std::string> EffectSoundNames() {
  return {"click.wav", "hit.wav",   "swing.wav",  "step.wav",  "pickup.wav",  "door.wav",
          "fire.wav",  "water.wav", "bird.wav",   "magic.wav", "levelup.wav", "die.wav",
          "bell.wav",  "coin.wav",  "hammer.wav", "done.wav"};
}

std::vector<std::string> MusicNames() { return {"logon.wav", "village.wav", "forest.wav"}; }

void WriteSounds(Output& out) {
  const std::vector<std::pair<std::string, Buffer>> effects = {
      {"click.wav", Click()},
      {"hit.wav", NoiseBurst(0.25, 0.05, 1200, 2, 160)},
      {"swing.wav", Swing()},
      {"step.wav", NoiseBurst(0.12, 0.025, 700, 4, 90)},
      {"pickup.wav", Chime({76, 83}, 0.06, 0.12, 0.5)},
      {"door.wav", Door()},
      {"fire.wav", Fire()},
      {"water.wav", Water()},
      {"bird.wav", Bird()},
      {"magic.wav", Chime({72, 76, 79, 84, 88}, 0.05, 0.3, 0.8)},
      {"levelup.wav", Chime({67, 72, 76, 79, 84}, 0.11, 0.4, 0.6)},
      {"die.wav", Die()},
      {"bell.wav", Chime({79}, 0.1, 0.8, 0.9)},
      {"coin.wav", Chime({88, 93}, 0.05, 0.15, 0.7)},
      {"hammer.wav", NoiseBurst(0.3, 0.03, 2500, 9, 700)},
      {"done.wav", Chime({72, 79, 84}, 0.09, 0.3, 0.5)},
  };
  std::vector<formats::WaveLibEntry> entries;
  for (const auto& [name, buf] : effects) entries.push_back({name, Wave(buf)});
  out.Write("wav\\effect.qlw", formats::WriteWaveLibrary(entries));

  const std::vector<Piece> pieces = {
      // Calm: a slow walk over a pentatonic scale with a pad.
      {"logon.wav",
       76,
       12,
       57,
       {0, 2, 4, 7, 9},
       {0, 3, 4, 0, 2, 3, 4, 0, 0, 3, 1, 4},
       0.45,
       0.18,
       false,
       3},
      // The village: brighter and busier, with light drums.
      {"village.wav", 104, 16, 60, {0, 2, 4, 7, 9}, {0, 0, 3, 4, 0, 3, 1, 4}, 0.7, 0.1, true, 5},
      // The forest: sparse notes over a darker pad.
      {"forest.wav",
       68,
       12,
       50,
       {0, 3, 5, 7, 10},
       {0, 2, 3, 0, 4, 3, 2, 0, 0, 3, 4, 0},
       0.3,
       0.22,
       false,
       8},
  };
  for (const Piece& p : pieces) out.Write("wav\\" + p.name, Wave(Render(p), false));
}

}  // namespace assetgen
