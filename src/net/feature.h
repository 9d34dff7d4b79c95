// The 51-byte feature record of a character: how it is drawn and its state.
#pragma once

#include <array>
#include <cstdint>

namespace net {

// Keeps the record as raw bytes and gives typed access at fixed offsets, so it can be copied to
// and from a message unchanged. Offsets without an accessor, such as 25 to 36 and 39, keep
// whatever was stored there.
struct FeatureRecord {
  static constexpr int kSize = 51;
  std::array<uint8_t, kSize> bytes{};

  uint8_t Kind() const { return bytes[0]; }  // 3 single sprite, 1 stateful composed
  uint8_t AnimationSet() const { return bytes[1]; }
  uint8_t State() const { return bytes[2]; }  // 0 normal, 2 seated, 3 dead
  uint8_t PartFamily() const { return bytes[3]; }
  uint8_t AttackAction() const { return bytes[4]; }
  // Ten parts lie as sprite and dye pairs in bytes 5 to 24: part 9 has its sprite at 23 and its
  // dye at 24. Other part numbers read as 0, and SetPart ignores them.
  uint8_t PartSprite(int p) const { return p >= 0 && p < 10 ? bytes[5 + 2 * p] : 0; }
  uint8_t PartDye(int p) const { return p >= 0 && p < 10 ? bytes[6 + 2 * p] : 0; }
  uint16_t SingleSprite() const { return U16(37); }
  uint16_t NameColour() const { return U16(40); }
  uint8_t Visibility() const { return bytes[44]; }
  uint8_t MovementState() const { return bytes[45]; }
  uint16_t AttachedEffect() const { return U16(46); }
  uint8_t AttachedEffectParam() const { return bytes[48]; }
  // Takes bytes 49 and 50, the last two of the record.
  uint16_t HoverHeight() const { return U16(49); }

  void SetKind(uint8_t v) { bytes[0] = v; }
  void SetAnimationSet(uint8_t v) { bytes[1] = v; }
  void SetState(uint8_t v) { bytes[2] = v; }
  void SetPartFamily(uint8_t v) { bytes[3] = v; }
  void SetAttackAction(uint8_t v) { bytes[4] = v; }
  void SetPart(int p, uint8_t sprite, uint8_t dye) {
    if (p < 0 || p >= 10) return;
    bytes[5 + 2 * p] = sprite;
    bytes[6 + 2 * p] = dye;
  }
  void SetSingleSprite(uint16_t v) { SetU16(37, v); }
  void SetNameColour(uint16_t v) { SetU16(40, v); }
  void SetVisibility(uint8_t v) { bytes[44] = v; }
  void SetMovementState(uint8_t v) { bytes[45] = v; }
  void SetAttachedEffect(uint16_t effect_plus_one, uint8_t param) {
    SetU16(46, effect_plus_one);
    bytes[48] = param;
  }
  void SetHoverHeight(uint16_t v) { SetU16(49, v); }

  // The same bytes seen by a feature change (message 18) for an item or a scenery object.
  uint16_t U16(int off) const { return static_cast<uint16_t>(bytes[off] | (bytes[off + 1] << 8)); }
  // Low byte first: 0x0102 is stored as 2, 1. Two bytes are touched, so off must lie in 0 to 49.
  void SetU16(int off, uint16_t v) {
    bytes[off] = static_cast<uint8_t>(v);
    bytes[off + 1] = static_cast<uint8_t>(v >> 8);
  }

  // Compares all 51 bytes, those without an accessor included.
  bool operator==(const FeatureRecord&) const = default;
};

}  // namespace net
