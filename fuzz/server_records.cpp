/*
 * Turns fuzz bytes into server records through a table of function pointers, one MakeOf instance
 * for each message type with an allowed code. The constructor fills the table; Make lets the input
 * pick an index and MakeType runs that entry. MakeOf fills a value-initialized message field by
 * field in layout order, and net::WriteMessage serializes it. All reads draw on one shared input,
 * so reordering them changes what a saved input produces.
 */
#include "server_records.h"

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <type_traits>

#include "net/layout.h"
#include "net/server_messages.h"

namespace fuzz {

namespace {

// Numbers at the edges of the widths the layouts use.
constexpr std::array<uint64_t, 24> kEdges{
    0,          1,          2,      3,      0x7F,   0x80,    0xFE,       0xFF,
    0x100,      0x7FFF,     0x8000, 0xFFFE, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000,
    0xFFFFFFFE, 0xFFFFFFFF, 1000,   4094,   4095,   640,     480,        30};

// The first byte selects the kind of value: below 0x40 the number itself, 0x40 to 0x57 an edge,
// 0x58 to 0x7F a hint, from 0x80 up raw bytes, low byte first. An edge wider than the field keeps
// its low bits: 0x10000 becomes 0 in 16 bits.
template <class I>
I FillInt(FuzzBytes& in, const RecordHints& hints) {
  using U = std::make_unsigned_t<I>;
  const uint8_t s = in.U8();
  if (s < 0x40) return static_cast<I>(s);
  if (s < 0x40 + kEdges.size()) return static_cast<I>(static_cast<U>(kEdges[s - 0x40]));
  if (s < 0x80) {
    // Someone in the scene, or a cell near the player.
    const uint8_t k = in.U8();
    if ((k & 1) == 0 && !hints.ids.empty())
      return static_cast<I>(hints.ids[(k >> 1) % hints.ids.size()]);
    // Reached for odd k, or when there are no ids. The offset runs from -8 to 8: k = 0x23 gives
    // cell_x itself, as 0x23 >> 2 is 8.
    const int base = (k & 2) ? hints.cell_x : hints.cell_y;
    return static_cast<I>(static_cast<U>(base + static_cast<int>(k >> 2) % 17 - 8));
  }
  U v = 0;
  for (size_t i = 0; i < sizeof(I); ++i) v = static_cast<U>(v | static_cast<U>(in.U8()) << (8 * i));
  return static_cast<I>(v);
}

// What the game's texts are taken apart at: speaker and speech, list entries, colour marks,
// line ends, the help pages' and the merchants' marks, web addresses.
constexpr std::array<const char*, 24> kTokens{
    ":",        ",",  "\r\n", "\r",       "\n",       "<",    ">",        "<$00FF00>",
    "<$",       "^",  "[",    "]",        "/",        "%",    "hero:",    "figure",
    "http://x", "\\", "..",   "\xA1\xA1", "\xB0\xA1", "\xFF", "<BUTTON>", "0123456789"};

std::string FillText(FuzzBytes& in, size_t capacity) {
  const uint8_t l = in.U8();
  // From 0xF8 up the byte only announces a 16-bit length that follows.
  size_t length = l < 0xF8 ? l : in.U16();
  length = std::min(length, capacity);
  std::string s;
  s.reserve(length);
  while (s.size() < length && !in.Empty()) {
    const uint8_t b = in.U8();
    if (b < 0x80) {
      s += static_cast<char>(b);
    } else if (b < 0xC0) {
      // A Hangul syllable of CP949's KS X 1001 rows.
      s += static_cast<char>(0xB0 + (b - 0x80) % 0x19);
      // Lead bytes run from 0xB0 to 0xC8, trail bytes from 0xA1 to 0xFE.
      s += static_cast<char>(0xA1 + in.U8() % 0x5E);
    } else {
      s += kTokens[(b - 0xC0) % kTokens.size()];
    }
  }
  // A token or syllable may overshoot the length; this cut can leave a lone lead byte at the end.
  if (s.size() > length) s.resize(length);
  return s;
}

template <class T, class M>
void FillField(FuzzBytes& in, const RecordHints& hints, T& msg, const net::Field<T, M>& f) {
  M& v = msg.*(f.member);
  if constexpr (std::is_same_v<M, std::string>) {
    v = FillText(in, net::detail::TextCapacity(f.kind, f.size));
  } else if constexpr (std::is_same_v<M, net::FeatureRecord>) {
    const auto bytes = in.Take(v.bytes.size());
    std::copy(bytes.begin(), bytes.end(), v.bytes.begin());
  } else if constexpr (std::is_integral_v<M>) {
    v = FillInt<M>(in, hints);
  } else {
    for (auto& e : v) e = FillInt<typename M::value_type>(in, hints);
  }
}

template <class T>
std::vector<uint8_t> MakeOf(FuzzBytes& in, const RecordHints& hints,
                            const std::function<bool(uint8_t)>& allow) {
  T msg{};
  // The code among those of the type that are allowed.
  const size_t n = T::kCodes.size();
  // Steps on from the input's pick, wrapping round, to the first allowed code: with three codes
  // and only the first allowed, a pick of 1 goes to 2, then 0.
  size_t pick = n > 1 ? in.Below(static_cast<uint32_t>(n)) : 0;
  for (size_t i = 0; i < n; ++i, pick = (pick + 1) % n)
    if (!allow || allow(T::kCodes[pick])) break;
  msg.code = T::kCodes[pick];
  std::apply([&](const auto&... f) { (FillField(in, hints, msg, f), ...); }, T::Fields());
  if constexpr (std::is_same_v<T, net::SEnterMap>) msg.has_weather = (in.U8() & 1) != 0;
  // Replaces the filled window with 20, 21 or 22: a 5 becomes 22.
  if constexpr (std::is_same_v<T, net::SOpenDuelList>)
    msg.window = static_cast<uint8_t>(20 + msg.window % 3);
  return net::WriteMessage(msg);
}

template <class T>
bool Allowed(const std::function<bool(uint8_t)>& allow) {
  if (!allow) return true;
  return std::any_of(T::kCodes.begin(), T::kCodes.end(), allow);
}

// The tuple pointer only carries the type list for deduction and is never dereferenced, so null
// will do.
template <class... Ts>
void AddMakers(std::vector<ServerRecordMaker::MakerFn>& out,
               const std::function<bool(uint8_t)>& allow, std::tuple<Ts...>*) {
  (
      [&] {
        if (Allowed<Ts>(allow)) out.push_back(&MakeOf<Ts>);
      }(),
      ...);
}

}  // namespace

ServerRecordMaker::ServerRecordMaker(RecordHints hints, std::function<bool(uint8_t code)> allow)
    : hints_(std::move(hints)), allow_(std::move(allow)) {
  AddMakers(makers_, allow_, static_cast<net::AllServerMessages*>(nullptr));
  AddMakers(makers_, allow_, static_cast<net::OtherServerLayouts*>(nullptr));
}

// Needs at least one maker, as the index wraps modulo their count.
std::vector<uint8_t> ServerRecordMaker::MakeType(size_t type, FuzzBytes& in) const {
  return makers_[type % makers_.size()](in, hints_, allow_);
}

std::vector<uint8_t> ServerRecordMaker::Make(FuzzBytes& in) const {
  return MakeType(in.Below(static_cast<uint32_t>(makers_.size())), in);
}

std::vector<uint8_t> ServerRecordMaker::MakeCut(FuzzBytes& in) const {
  std::vector<uint8_t> record = Make(in);
  // Keep the code; the length field says what is left, as a peer that sent less would.
  const size_t keep = 3 + in.Below(static_cast<uint32_t>(std::max<size_t>(record.size() - 2, 1)));
  if (keep < record.size()) {
    record.resize(keep);
    record[0] = static_cast<uint8_t>((keep - 2) & 0xFF);
    record[1] = static_cast<uint8_t>((keep - 2) >> 8);
  }
  return record;
}

// The length field is taken from the bytes actually obtained, so it matches the body even when the
// input runs short. An empty body gives two zero bytes and no code.
std::vector<uint8_t> ServerRecordMaker::MakeRaw(FuzzBytes& in) {
  const auto body = in.Take(in.U8());
  std::vector<uint8_t> record(2 + body.size());
  record[0] = static_cast<uint8_t>(body.size() & 0xFF);
  record[1] = static_cast<uint8_t>(body.size() >> 8);
  std::copy(body.begin(), body.end(), record.begin() + 2);
  return record;
}

}  // namespace fuzz
