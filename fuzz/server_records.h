// Server records made from fuzz input with the protocol's own layouts: a message type of the
// catalogue, its code, then every field at its layout's place and size (integers, names, texts
// with their counts and lengths, arrays, feature records), so that the input reaches what the
// handlers do with a well-formed message instead of dying in the length checks. Values lean to
// what matters: small numbers, the edges of each width, the identifiers and cells of the scene
// the harness made, CP949 Korean and the marks the game's texts are parsed for.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "fuzz_bytes.h"

namespace fuzz {

// What the values lean to: identifiers of figures in the scene and the player's cell.
struct RecordHints {
  std::vector<uint32_t> ids;
  int cell_x = 0, cell_y = 0;
};

// The message types that can be made (every server type, the duel list's second layout
// too); `allow` narrows them by code (nullptr: all).
class ServerRecordMaker {
 public:
  explicit ServerRecordMaker(RecordHints hints, std::function<bool(uint8_t code)> allow = nullptr);

  // A whole record (length field, code, body) of the type the input chooses.
  std::vector<uint8_t> Make(FuzzBytes& in) const;
  // The same, cut short at a length the input chooses (for the handlers' length checks).
  std::vector<uint8_t> MakeCut(FuzzBytes& in) const;
  // A record of any bytes: a length byte, then that many bytes (code and body) behind the
  // length field, as the connection hands them over.
  static std::vector<uint8_t> MakeRaw(FuzzBytes& in);

  size_t Types() const { return makers_.size(); }
  // A record of the type'th type (for the tests of the maker).
  std::vector<uint8_t> MakeType(size_t type, FuzzBytes& in) const;

  using MakerFn = std::vector<uint8_t> (*)(FuzzBytes&, const RecordHints&,
                                           const std::function<bool(uint8_t)>&);

 private:
  RecordHints hints_;
  std::function<bool(uint8_t)> allow_;
  std::vector<MakerFn> makers_;
};

}  // namespace fuzz
