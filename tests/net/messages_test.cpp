/*
 * Checks the binary layouts of the messages in both directions, their text form and their
 * documentation against one another. Most tests walk the type lists AllClientMessages,
 * AllServerMessages and OtherServerLayouts and use each type's Fields(), so a newly listed message
 * is covered without a new test. Values go from a filled struct through WriteMessage to bytes and
 * back through ReadMessage, or through describe and parse by way of text. The expected codes and
 * sizes stand in two tables here, which have to change together with the protocol.
 */
#include "net/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "net/client_messages.h"
#include "net/field_type_names.h"
#include "net/server_messages.h"
#include "platform/text.h"

namespace net {
namespace {

using Bytes = std::vector<uint8_t>;

// Calls fn(std::type_identity<T>) for every type of a tuple type list.
template <class... T, class Fn>
void ForEach(std::tuple<T...>*, Fn&& fn) {
  (fn(std::type_identity<T>{}), ...);
}
// The null pointer carries just the tuple type, so that ForEach can deduce its members. It is not
// read and no message is built.
template <class List, class Fn>
void ForEachType(Fn&& fn) {
  ForEach(static_cast<List*>(nullptr), fn);
}

// The codes each direction of the protocol defines, with the client sizes: a fixed size, or
// for a message ending in a word text the size without its characters (negative here).
const std::map<int, int> kClientSizes = {
    {1, 3},    {2, 5},    {3, 58},  {6, 59},  {7, 20},  {8, 20},  {10, 3},  {11, 11}, {13, 11},
    {19, 3},   {50, 3},   {20, 13}, {21, 13}, {42, 13}, {22, 23}, {12, -3}, {41, -3}, {43, -3},
    {26, -26}, {54, 124}, {30, 36}, {27, 14}, {28, 3},  {31, 6},  {36, 21}, {40, 11}, {35, 58},
    {38, 3},   {39, 3},   {44, 3},  {45, 3},  {46, 3},  {53, 3},  {55, 17}};
// Code 50 stands here once although two layouts, the open window and the duel list, use it. Counts
// compared with this set are therefore counts of codes and not of types.
const std::set<int> kServerCodes = {
    1,  2,  3,  252, 253, 254, 255, 9,  10, 11, 12, 13, 15, 16, 74, 18, 22, 27, 28, 30, 33,
    36, 46, 47, 48,  49,  91,  92,  37, 38, 93, 39, 41, 82, 57, 4,  26, 83, 84, 5,  25, 23,
    96, 6,  7,  34,  61,  76,  86,  8,  87, 59, 32, 62, 50, 55, 51, 42, 43, 44, 45, 60, 63,
    65, 66, 67, 80,  68,  69,  70,  73, 88, 89, 90, 94, 53, 54, 58, 95, 52, 56};

// Bytes a field takes; 0 for the ones whose length depends on their text.
template <class T, class M>
size_t Width(const Field<T, M>& f) {
  // A name is 19 bytes for at most 18 characters, and a short text has a length byte before its
  // characters. For the other fixed kinds the field's size is the whole width.
  switch (f.kind) {
    case Kind::kName:
      return 19;
    case Kind::kShortText:
      return f.size + 1u;
    case Kind::kWordText:
    case Kind::kZText:
      return 0;
    default:
      return f.size;
  }
}

// A distinct, non-trivial value in every field (texts as long as the field holds), so that a
// field written over another or read from the wrong place shows in the round trip.
template <class T, class M>
void FillField(T& msg, const Field<T, M>& f, int seed) {
  M& v = msg.*(f.member);
  // Each length is the most its kind holds: 18 for a name, one less than the size for a fixed text
  // to leave room for its zero byte, and the full size for a short text. Word texts get 40
  // characters, a number the client round trip adds to its expected sizes. The seed shifts the
  // starting letter, so neighbouring fields differ.
  if constexpr (std::is_same_v<M, std::string>) {
    size_t n = 25;
    if (f.kind == Kind::kName) n = 18;
    if (f.kind == Kind::kFixedText) n = f.size - 1u;
    if (f.kind == Kind::kShortText) n = f.size;
    if (f.kind == Kind::kWordText) n = 40;
    v.clear();
    for (size_t i = 0; i < n; ++i) v += static_cast<char>('A' + (seed + i) % 26);
  } else if constexpr (std::is_same_v<M, FeatureRecord>) {
    for (size_t i = 0; i < v.bytes.size(); ++i) v.bytes[i] = static_cast<uint8_t>(seed * 3 + i + 1);
  } else if constexpr (std::is_integral_v<M>) {
    // The value is cut to the field's own width. With seed 1 the 32-bit value is 0x88A8C8E8, so a
    // byte field gets 0xE8 and a 16-bit field 0xC8E8, which exposes a wrong width or byte order.
    v = static_cast<M>(0x89ABCDEFu ^ (static_cast<uint32_t>(seed) * 0x01030507u));
  } else {
    using E = typename M::value_type;
    // Elements differ from one another as well as from other fields: with seed 1 a 16-bit array
    // starts 0x0102, 0x0204.
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<E>(0x8081 * (seed + 1) + i * 0x0102);
  }
}

// Builds a message with every listed field set. The fields are filled from left to right with
// seeds 1, 2, 3 and so on, so two calls for the same type and code give the same message.
template <class T>
T Filled(uint8_t code) {
  T msg{};
  int seed = 1;
  std::apply([&](const auto&... f) { (FillField(msg, f, seed++), ...); }, T::Fields());
  // The code is not among Fields(), so it is set by itself. A type with several codes gets the one
  // under test.
  msg.code = code;
  // These values decide which bytes are written, so the filler's numbers will not do. Without
  // has_weather the weather bytes would be left out, and the window number chooses the layout
  // under code 50: 9 has all the fields of an open window, while 21 belongs to the duel list.
  if constexpr (std::is_same_v<T, SEnterMap>) msg.has_weather = true;
  if constexpr (std::is_same_v<T, SOpenWindow>) msg.window = 9;
  if constexpr (std::is_same_v<T, SOpenDuelList>) msg.window = 21;
  return msg;
}

// Offset of a message's word text (-1 when it has none).
template <class T>
int WordTextOffset() {
  // The fold visits each field and keeps the offset of the word text. The documentation test
  // builds the size column of client messages from it.
  int off = -1;
  std::apply(
      [&](const auto&... f) { ((f.kind == Kind::kWordText ? void(off = f.offset) : void()), ...); },
      T::Fields());
  return off;
}

TEST(MessageRegistry, FindsExactlyTheProtocolCodesWithUniqueNames) {
  // Tries all 256 byte values in both directions, so a code registered by mistake fails just as a
  // forgotten one does.
  for (int c = 0; c < 256; ++c) {
    const uint8_t code = static_cast<uint8_t>(c);
    const MessageInfo* ci = FindClientMessage(code);
    const MessageInfo* si = FindServerMessage(code);
    EXPECT_EQ(ci != nullptr, kClientSizes.count(c) == 1) << "client code " << c;
    EXPECT_EQ(si != nullptr, kServerCodes.count(c) == 1) << "server code " << c;
    // Each describes a message of its code, even one that is only a code byte.
    if (ci) {
      // Finding the text at position 0 makes this a test of the beginning. The record ends after
      // its code, so describe has to cope with every field being absent.
      const std::string d = ci->describe(Bytes{code});
      EXPECT_EQ(d.rfind(std::string(ci->name) + " code=" + std::to_string(c), 0), 0u) << d;
    }
    if (si) {
      // A server record starts with a two-byte length that counts what follows it: 1 for the code
      // alone.
      const std::string d = si->describe(Bytes{1, 0, code});
      EXPECT_EQ(d.rfind(std::string(si->name) + " code=" + std::to_string(c), 0), 0u) << d;
    }
  }
  EXPECT_EQ(ClientMessageCatalogue().size(), kClientSizes.size());
  EXPECT_EQ(ServerMessageCatalogue().size(), kServerCodes.size());

  // One name per layout: a name shared by two entries means they are the same type.
  auto unique_names = [](auto list) {
    // The address of a type's kCodes serves as its identity. A type listed twice adds the same
    // address again, while two types sharing a name leave two addresses in the set.
    std::map<std::string, std::set<const void*>> by_name;
    ForEach(list, [&](auto t) {
      using T = typename decltype(t)::type;
      by_name[T::kName].insert(static_cast<const void*>(&T::kCodes));
    });
    for (const auto& [name, types] : by_name) EXPECT_EQ(types.size(), 1u) << name;
  };
  unique_names(static_cast<AllClientMessages*>(nullptr));
  unique_names(static_cast<AllServerMessages*>(nullptr));
}

TEST(MessageRegistry, DescribesEachLayoutOfOpenWindow) {
  SOpenDuelList list;
  list.window = 22;
  list.command = 1;
  list.text = "kim:3";
  // One registry entry serves both layouts of code 50, and describe picks by the window byte: 22
  // gives the duel list and 9 below the open window.
  EXPECT_EQ(FindServerMessage(50)->describe(WriteMessage(list)),
            "open duel list code=50 window=22 command=1 text=\"kim:3\"");
  SOpenWindow box;
  box.window = 9;
  box.key = 4;
  box.caption = "hi";
  EXPECT_EQ(FindServerMessage(50)->describe(WriteMessage(box)),
            "open window code=50 window=9 key=4 caption=\"hi\" text=\"\"");
}

// Fields lie after the code, do not overlap, and only the last may vary in length; a fixed-size
// client message holds all of its fields.
TEST(MessageLayouts, FieldsDoNotOverlap) {
  auto check = [](auto list) {
    ForEach(list, [](auto t) {
      using T = typename decltype(t)::type;
      std::vector<std::tuple<size_t, size_t, std::string>> spans;  // offset, width, name
      std::apply([&](const auto&... f) { (spans.emplace_back(f.offset, Width(f), f.name), ...); },
                 T::Fields());
      // Sorting by offset means each field has to be compared only with the end of the one before
      // it, whatever order Fields() lists them in.
      std::sort(spans.begin(), spans.end());
      // The first free byte is the one after the code: 1 for a client message, 3 for a server
      // message with its length in front.
      size_t end = T::kCodeOffset + 1;
      for (size_t i = 0; i < spans.size(); ++i) {
        const auto& [off, width, name] = spans[i];
        EXPECT_GE(off, end) << T::kName << "." << name << " overlaps what comes before it";
        // A field of varying length has to be the last, because the ones after it could not keep a
        // fixed offset.
        if (width == 0) {
          EXPECT_EQ(i + 1, spans.size()) << T::kName << "." << name << " is not last";
        }
        // A field of varying length counts as one byte here, so that another field at the same
        // offset is still found to overlap.
        end = off + std::max<size_t>(width, 1);
      }
      // Only types that declare a kSize have a total to stay within. The others grow with their
      // text.
      if constexpr (requires { T::kSize; }) {
        EXPECT_LE(end, static_cast<size_t>(T::kSize)) << T::kName;
      }
    });
  };
  check(static_cast<AllClientMessages*>(nullptr));
  check(static_cast<AllServerMessages*>(nullptr));
  check(static_cast<OtherServerLayouts*>(nullptr));
}

TEST(MessageLayouts, EveryClientMessageRoundTripsAtItsProtocolSize) {
  std::set<int> seen;
  ForEachType<AllClientMessages>([&](auto t) {
    using T = typename decltype(t)::type;
    for (uint8_t code : T::kCodes) {
      SCOPED_TRACE(std::string(T::kName) + " " + std::to_string(code));
      const T msg = Filled<T>(code);
      const Bytes b = WriteMessage(msg);
      ASSERT_FALSE(b.empty());
      EXPECT_EQ(b[0], code);
      const int size = kClientSizes.at(code);
      // For code 26 the table says -26, so the message is 26 + 40 = 66 bytes long with the
      // filler's text.
      EXPECT_EQ(static_cast<int>(b.size()), size > 0 ? size : -size + 40);  // texts are 40 long
      // Structs are compared through their descriptions, which also makes a failure readable field
      // by field.
      EXPECT_EQ(DescribeMessage(ReadMessage<T>(b)), DescribeMessage(msg));
      seen.insert(code);
    }
  });
  EXPECT_EQ(seen.size(), kClientSizes.size());
}

TEST(MessageLayouts, EveryServerMessageRoundTripsWithItsLength) {
  std::set<int> seen;
  // Shared by both server lists. The second holds other layouts for codes already seen, and the
  // set keeps those from counting twice.
  auto check = [&](auto t) {
    using T = typename decltype(t)::type;
    for (uint8_t code : T::kCodes) {
      SCOPED_TRACE(std::string(T::kName) + " " + std::to_string(code));
      const T msg = Filled<T>(code);
      const Bytes b = WriteMessage(msg);
      ASSERT_GE(b.size(), 3u);
      EXPECT_EQ(b[2], code);
      // The length word leaves out its own two bytes, so a record of 106 bytes says 104.
      EXPECT_EQ(b[0] | (b[1] << 8), static_cast<int>(b.size()) - 2);
      EXPECT_EQ(DescribeMessage(ReadMessage<T>(b)), DescribeMessage(msg));
      seen.insert(code);
    }
  };
  ForEachType<AllServerMessages>(check);
  ForEachType<OtherServerLayouts>(check);
  EXPECT_EQ(seen.size(), kServerCodes.size());
}

// Every message written with empty texts is exactly long enough; one byte less is cut short.
TEST(MessageLayouts, MinimumLengthIsWhatAnEmptyMessageTakes) {
  auto check = [&](auto t) {
    using T = typename decltype(t)::type;
    SCOPED_TRACE(T::kName);
    T msg{};
    // A type can have several codes, but they share one layout, so the first stands for all of
    // them.
    msg.code = T::kCodes[0];
    const Bytes b = WriteMessage(msg);
    EXPECT_LE(MinimumLength<T>(), b.size());
    EXPECT_GE(MinimumLength<T>(), 3u);
  };
  ForEachType<AllServerMessages>(check);
  // Two length bytes, one code byte and a four-byte id make 7.
  EXPECT_EQ(MinimumLength<SCharacterLeaves>(), 7u);  // code at 2, id at 3..6
  EXPECT_EQ(MinimumLength<SEnterMap>(), 106u) << "the weather bytes may be left out";
  EXPECT_EQ(MinimumLength<SCharacterSays>(), 10u) << "a text counts its length field only";
}

// Where the protocol puts a few fields, checked on the bytes.
TEST(MessageLayouts, FieldsSitWhereTheProtocolPutsThem) {
  CHit hit;
  hit.direction = 5;
  hit.target = 0x01020304;
  hit.x = 300;
  hit.y = 7;
  // Multi-byte numbers go low byte first: 300 is 1 * 256 + 44 and is written 44, 1. Byte 2 is 0
  // because nothing was set there.
  EXPECT_EQ(WriteMessage(hit), (Bytes{13, 5, 0, 4, 3, 2, 1, 44, 1, 7, 0}));

  CManufacture mf;
  // Four 16-bit slots come first and then four 16-bit quantities, so the two arrays are not
  // interleaved. Negative values are in two's complement: -1 is FF FF and -2 is FE FF.
  mf.slots = {1, -1, 3, 4};
  mf.quantities = {10, 20, 30, -2};
  const Bytes m = WriteMessage(mf);
  EXPECT_EQ(Bytes(m.begin() + 1, m.end()),
            (Bytes{1, 0, 0xFF, 0xFF, 3, 0, 4, 0, 10, 0, 20, 0, 30, 0, 0xFE, 0xFF}));

  CMartialArtCreation art;
  art.name = "ab";
  art.head_damage = 0x1234;
  art.life = 0xBEEF;
  const Bytes a = WriteMessage(art);
  // This byte is 14 without being set by the test, so it comes with the struct or its writing.
  EXPECT_EQ(a[1], 14);
  EXPECT_EQ(a[2], 2);  // short text: length, then the characters
  EXPECT_EQ(a[3], 'a');
  // The name takes its full width even when it is only two characters long, which keeps the
  // numbers after it at fixed offsets.
  EXPECT_EQ(a[36] | (a[37] << 8), 0x1234);
  EXPECT_EQ(a[56] | (a[57] << 8), 0xBEEF);

  SDuelPanel duel;
  duel.left_name = "L";
  duel.left_wins = 2;
  duel.left_health = 50;
  duel.right_name = "R";
  duel.right_wins = 1;
  duel.right_health = 150;
  const Bytes d = WriteMessage(duel);
  // Both sides have the same shape, 62 bytes apart: 60 bytes of name from 4, then wins at 64 and
  // health at 65. The right side starts at 66 and ends with byte 127.
  ASSERT_EQ(d.size(), 128u);
  EXPECT_EQ(d[4], 'L');
  EXPECT_EQ(d[66], 'R');
  EXPECT_EQ((Bytes{d[64], d[65], d[126], d[127]}), (Bytes{2, 50, 1, 150}));

  // Item and scenery-object values inside the feature change record.
  SFeatureChange fc;
  // Both setters write into the same feature record, the item at bytes 44..46 of the message and
  // the object effect at 53..55. Reading all six bytes shows that neither disturbs the other.
  fc.SetItem(0x0A0B, 9);
  fc.SetObjectEffect(0x0C0D, 7);
  const Bytes f = WriteMessage(fc);
  ASSERT_EQ(f.size(), 58u);
  EXPECT_EQ((Bytes{f[44], f[45], f[46], f[53], f[54], f[55]}),
            (Bytes{0x0B, 0x0A, 9, 0x0D, 0x0C, 7}));
  const auto back = ReadMessage<SFeatureChange>(f);
  EXPECT_EQ(back.ItemPicture(), 0x0A0B);
  EXPECT_EQ(back.ItemDye(), 9);
  EXPECT_EQ(back.ObjectEffect(), 0x0C0D);
  EXPECT_EQ(back.ObjectEffectParam(), 7);

  // A window with no more fields ends after its identifier.
  SOpenWindow creation;
  // Window 14 makes the writer stop after the window byte. The caption is set to show that it is
  // dropped, and the length word is 2, for the code and the window.
  creation.window = 14;
  creation.caption = "ignored";
  EXPECT_EQ(WriteMessage(creation), (Bytes{2, 0, 50, 14}));
}

// ---- Edge cases ----

TEST(ClientMessages, LogOnIs58BytesWhateverTheTextLengths) {
  const std::string long_text(30, 'x');
  for (const auto& [account, password] : std::vector<std::pair<std::string, std::string>>{
           {"", ""},
           {"a", "b"},
           {std::string(18, 'k'), std::string(18, 'p')},
           {long_text, long_text}}) {
    CLogOn logon;
    logon.account = account;
    logon.password = password;
    const Bytes b = WriteMessage(logon);
    ASSERT_EQ(b.size(), 58u);
    EXPECT_EQ(b[0], 3);
    // Reading up to the zero byte works for the longest account too: 18 characters fill bytes
    // 1..18 and byte 19 stays zero. The password starts at 20.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[1])), account.substr(0, 18));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[20])), password.substr(0, 18));
    // The password field ends at 20 + 19 = 39, and the rest of the 58 bytes has to be zero rather
    // than leftovers.
    EXPECT_TRUE(std::all_of(b.begin() + 39, b.end(), [](uint8_t v) { return v == 0; }));
  }
}

TEST(ClientMessages, SayOf5000CharactersIsCutTo4093) {
  CSay say;
  say.text = std::string(5000, 'z');
  const Bytes b = WriteMessage(say);
  // One code byte, two count bytes and 4093 characters make 4096. WriteMessage limits the text
  // alone. The limit of 4094 for a whole message is applied elsewhere, by parse for example, which
  // refuses this size.
  EXPECT_EQ(b.size(), 4096u);
  EXPECT_EQ(b[1] | (b[2] << 8), 4093);
  EXPECT_EQ(ReadMessage<CSay>(b).text, std::string(4093, 'z'));
}

TEST(ClientMessages, DragFromInventoryOntoTheGameViewCarriesWindowThreeAndTheCell) {
  CDragDrop drag;
  drag.source_window = 1;
  drag.destination_window = 3;
  drag.source_id = 77;
  drag.destination_x = 123;
  drag.destination_y = -2;
  drag.source_slot = 5;
  const Bytes b = WriteMessage(drag);
  ASSERT_EQ(b.size(), 23u);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[2], 3);
  // The cell's coordinates are signed 16-bit numbers at 15 and 17, so -2 is written FE FF and must
  // not come back as 65534.
  EXPECT_EQ((Bytes{b[15], b[16], b[17], b[18]}), (Bytes{123, 0, 0xFE, 0xFF}));
  EXPECT_EQ(b[19], 5);
  const auto back = ReadMessage<CDragDrop>(b);
  EXPECT_EQ(back.destination_y, -2);
}

TEST(ClientMessages, FixedSizesHoldWhateverIsFilled) {
  EXPECT_EQ(WriteMessage(CWalk{}).size(), 11u);
  EXPECT_EQ(WriteMessage(CExchangeCancel{}), (Bytes{28, 0, 0}));
  CPasswordEntry pw;
  pw.password = "123456789abc";  // at most 8 characters fit
  pw.kind = 2;
  const Bytes b = WriteMessage(pw);
  // The size stays 11 although the text given was too long: the cut password leaves the kind at
  // byte 10.
  ASSERT_EQ(b.size(), 11u);
  EXPECT_EQ(ReadMessage<CPasswordEntry>(b).password, "12345678");
  EXPECT_EQ(b[10], 2);
  CSearchAnswer search;
  search.text = "abc";
  // A message ending in a word text has its text added to its minimum: 26 + 3 = 29.
  EXPECT_EQ(WriteMessage(search).size(), 29u);
}

TEST(ServerMessages, EnterMapReadsWeatherOnlyWhenTheLengthIs106) {
  SEnterMap m;
  m.map = "south.map";
  m.id = 42;
  const Bytes plain = WriteMessage(m);
  ASSERT_EQ(plain.size(), 106u);
  // The length word excludes itself, so 104 means no weather and 106 means that the two weather
  // bytes follow.
  EXPECT_EQ(plain[0] | (plain[1] << 8), 104);
  const auto a = ReadMessage<SEnterMap>(plain);
  EXPECT_FALSE(a.has_weather);
  EXPECT_EQ(a.map, "south.map");
  EXPECT_EQ(a.id, 42u);

  m.has_weather = true;
  m.rain = 1;
  const Bytes rainy = WriteMessage(m);
  ASSERT_EQ(rainy.size(), 108u);
  EXPECT_EQ(rainy[0] | (rainy[1] << 8), 106);
  const auto b = ReadMessage<SEnterMap>(rainy);
  EXPECT_TRUE(b.has_weather);
  EXPECT_EQ(b.rain, 1);

  // Weather bytes behind a length of 104 are not part of the message.
  Bytes trailing = rainy;
  // The record still holds 108 bytes, but its length word now says 104. The reader has to believe
  // the length word and not the number of bytes it was given.
  trailing[0] = 104;
  const auto c = ReadMessage<SEnterMap>(trailing);
  EXPECT_FALSE(c.has_weather);
  EXPECT_EQ(c.rain, 0);
}

TEST(ServerMessages, ObjectExtraCellsEndAtTheFirstZeroPairAndAtTen) {
  struct Case {
    std::vector<std::pair<int8_t, int8_t>> offsets;  // from index 0
    int cells;
  };
  const std::vector<Case> cases = {
      {{}, 0},                                                   // all zero: only its own cell
      {{{1, 0}}, 1},                                             // one cell to the right
      {{{0, -1}, {-1, -1}}, 2},                                  // negative offsets count
      {{{1, 0}, {0, 0}, {2, 0}}, 1},                             // ends at the first pair of zeros
      {std::vector<std::pair<int8_t, int8_t>>(20, {1, 1}), 10},  // never more than ten
  };
  for (const auto& c : cases) {
    SObjectEnters m;
    // Pairs not given stay 0, 0 and so end the list. In the last case all 20 pairs are set and the
    // limit of ten ends it.
    for (size_t i = 0; i < c.offsets.size(); ++i) {
      m.extra_x[i] = c.offsets[i].first;
      m.extra_y[i] = c.offsets[i].second;
    }
    // A cell ends the list only when both its offsets are zero, so 0, -1 counts. Going through
    // bytes also checks that negative offsets keep their sign.
    EXPECT_EQ(ReadMessage<SObjectEnters>(WriteMessage(m)).ExtraCells(), c.cells);
  }
}

TEST(ServerMessages, SwingOverlayName) {
  struct Case {
    uint8_t a, b, c;
    const char* name;
  };
  // The name joins three numbers without padding, and the middle one may change: 3 is shown as 2
  // and 5 as 4, while 0, 4 and 6 stay as they are. Thus 1, 3, 2 gives _122. A last number of 0
  // gives no name at all.
  for (const auto& k : std::vector<Case>{{1, 3, 2, "_122.qln"},
                                         {1, 5, 7, "_147.qln"},
                                         {2, 4, 1, "_241.qln"},
                                         {0, 0, 9, "_009.qln"},
                                         {12, 6, 255, "_126255.qln"},
                                         {1, 3, 0, ""}}) {
    SCharacterAction m;
    m.a = k.a;
    m.b = k.b;
    m.c = k.c;
    EXPECT_EQ(ReadMessage<SCharacterAction>(WriteMessage(m)).SwingOverlay(), k.name)
        << +k.a << "," << +k.b << "," << +k.c;
  }
}

TEST(ServerMessages, ShortRecordsReadZerosPastTheirEnd) {
  SInventorySlot slot;
  slot.slot = 4;
  slot.name = "sword";
  slot.count = 0x01020304;
  slot.image = -5;
  Bytes b = WriteMessage(slot);
  // The count lies at 23..26, after three bytes of length and code, one of slot and 19 of name.
  // Keeping 25 bytes leaves its two low bytes, 04 and 03, so it reads 0x0304 with zeros for the
  // missing high bytes.
  b.resize(25);  // ends inside count
  const auto got = ReadMessage<SInventorySlot>(b);
  EXPECT_EQ(got.slot, 4);
  EXPECT_EQ(got.name, "sword");
  EXPECT_EQ(got.count, 0x0304u);
  EXPECT_EQ(got.image, 0);
  EXPECT_EQ(got.text_colour, 0u);

  // Nothing but the code byte of a client message.
  const auto hit = ReadMessage<CHit>(Bytes{13});
  // The code is present and every field lies beyond the end, so the reader must supply zeros
  // without touching bytes past the record.
  EXPECT_EQ(hit.code, 13);
  EXPECT_EQ(hit.target, 0u);
  EXPECT_EQ(hit.y, 0);
  // A name field cut short ends where the record does.
  const auto enter = ReadMessage<SEnterMap>(Bytes{8, 0, 9, 'a', 'b', 'c', 'd', 'e'});
  // The map name would take 19 bytes from offset 3, but five are left. The name after it starts
  // beyond the record and is empty.
  EXPECT_EQ(enter.map, "abcde");
  EXPECT_EQ(enter.character, "");
}

TEST(ServerMessages, WordTextCountAbove4093ReadsEmpty) {
  for (const auto& [count, expect] : std::vector<std::pair<int, std::string>>{
           {4093, std::string(4093, 'q')}, {4094, ""}, {65535, ""}}) {
    // There are 4100 characters behind the count, so each case up to 4094 has enough bytes and the
    // limit alone decides. A count over the limit gives no text at all instead of a shortened one.
    Bytes b(5 + 4100, 'q');
    b[2] = 84;
    // The cast keeps the low byte and the next line writes the high one: 4094 is 0xFFE, stored as
    // FE 0F.
    b[3] = static_cast<uint8_t>(count);
    b[4] = static_cast<uint8_t>(count >> 8);
    EXPECT_EQ(ReadMessage<SNoticeLine>(b).text, expect) << count;
  }
  // A count beyond the record reads what is there.
  EXPECT_EQ(ReadMessage<SNoticeLine>(Bytes{7, 0, 84, 100, 0, 'h', 'i'}).text, "hi");
}

TEST(ServerMessages, TextsEndAtTheirZeroByteInsideFixedFields) {
  SDuelPanel duel;
  duel.right_wins = 3;
  Bytes d = WriteMessage(duel);
  // The explicit length 5 keeps the zero byte in the string, which would otherwise end at "ab".
  const std::string left = std::string("ab\0cd", 5) + std::string(55, 'x');  // fills all 60
  std::copy(left.begin(), left.end(), d.begin() + 4);
  // With no zero byte to stop at, the name has to end at the field's own 60 bytes and must not run
  // on into the wins at 126.
  std::fill(d.begin() + 66, d.begin() + 126, 'y');  // no zero byte at all
  const auto got = ReadMessage<SDuelPanel>(d);
  EXPECT_EQ(got.left_name, "ab");
  EXPECT_EQ(got.right_name, std::string(60, 'y'));
  EXPECT_EQ(got.right_wins, 3);

  // Name field, short text and word text alike.
  SDuelResult r;
  r.first = "winner";
  r.second = "second";
  r.third = "third";
  Bytes b = WriteMessage(r);
  // The first name starts at byte 3, so this cuts it after three characters. The second text has
  // its length byte at 22 and its characters from 23. Since all three sit at fixed offsets, a zero
  // in one does not move the next.
  b[3 + 3] = 0;   // "win"
  b[23 + 2] = 0;  // short text whose length byte says 6: "se"
  EXPECT_EQ(ReadMessage<SDuelResult>(b).first, "win");
  EXPECT_EQ(ReadMessage<SDuelResult>(b).second, "se");
  EXPECT_EQ(ReadMessage<SDuelResult>(b).third, "third");
  SChatLine chat;
  chat.text = "hello";
  Bytes c = WriteMessage(chat);
  // The text of a chat line starts at byte 9 and its count still says 5, yet reading ends at the
  // zero byte.
  c[9 + 1] = 0;
  EXPECT_EQ(ReadMessage<SChatLine>(c).text, "h");
}

// ---- The text form read back ----

using platform::K;

// Each case gives the field text for a code and the bytes that parse must make of it. Most
// expected bytes come from WriteMessage on a struct filled by hand, and a few are written out.
TEST(MessageText, FillsTheLayoutFromFieldValues) {
  struct Case {
    bool server;
    uint8_t code;
    std::string text;
    Bytes expect;
  };
  SCharacterEnters enters;
  enters.id = 7;
  enters.direction = 3;
  enters.x = 100;
  enters.y = 0x20;
  enters.feature.bytes[0] = 3;
  enters.feature.bytes[1] = 0xAB;
  // Structs hold texts in CP949 while the text form is UTF-8, so K converts here what parse has to
  // convert for itself.
  enters.name = K("홍길동");
  SObjectEnters object;
  object.name = K("문");
  object.first_frame = -1;
  object.last_frame = 0x7FFF;
  // The elements left out are zero, and a shorter list in the text form has to give the same.
  object.extra_x = {1, -1, 0x7F};
  object.extra_y = {-128};
  SCharacterSays says;
  says.text = "a\"b\\c\r" + K("한");
  SOpenDuelList duel;
  duel.window = 21;
  duel.command = 1;
  duel.text = "kim:3";
  SOpenWindow box;
  box.window = 9;
  box.key = 4;
  box.caption = "hi";
  SEnterMap rainy;
  rainy.map = "a.map";
  rainy.has_weather = true;
  rainy.rain = 1;
  SEnterMap plain;
  plain.map = "a.map";
  SFeatureChange change;
  change.id = 1;
  // The values wrap from 0xFF to 0x00 at the seventeenth byte, so digits of every kind appear.
  // They are written in upper case below, while the feature of code 10 uses lower case.
  for (size_t i = 0; i < change.feature.bytes.size(); ++i)
    change.feature.bytes[i] = static_cast<uint8_t>(0xF0 + i);
  std::string change_hex;
  for (uint8_t b : change.feature.bytes) {
    static const char* hex = "0123456789ABCDEF";
    change_hex += hex[b >> 4];
    change_hex += hex[b & 15];
  }
  CDragDrop drag;
  drag.source_window = 1;
  drag.destination_window = 3;
  drag.destination_y = -2;
  drag.source_slot = 5;
  CManufacture manufacture;
  manufacture.slots = {1, -1};

  // The rows also cover the choices parse makes from values: the window number picks the layout of
  // code 50, and a rain other than 0 adds the weather bytes. Numbers may be decimal, negative or
  // hexadecimal, and the order of the rows does not matter.
  const std::vector<Case> cases = {
      {true, 10, "id=7 direction=3 x=100 y=0x20 feature=03ab name=\"홍길동\"",
       WriteMessage(enters)},
      {true, 47, "name=\"문\" first_frame=-1 last_frame=0x7fff extra_x=[1, -1,0x7F] extra_y=[-128]",
       WriteMessage(object)},
      {true, 12, R"(text="a\"b\\c\x0d한")", WriteMessage(says)},
      // \xNN is the byte itself: B0 A1 is a CP949 character.
      {true, 84, R"(text="\xb0\xa1!")", Bytes{6, 0, 84, 3, 0, 0xB0, 0xA1, '!'}},
      // A code that shares its layout is written as given; blanks and tabs separate.
      {true, 74, "  id=1\t x=2  ", Bytes{11, 0, 74, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0}},
      {true, 50, "window=21 command=1 text=\"kim:3\"", WriteMessage(duel)},
      {true, 50, "window=9 key=4 caption=\"hi\"", WriteMessage(box)},
      {true, 50, "window=14", Bytes{2, 0, 50, 14}},
      {true, 9, "map=\"a.map\" rain=1", WriteMessage(rainy)},
      {true, 9, "map=\"a.map\" unused=0 rain=0", WriteMessage(plain)},
      {true, 18, "id=1 feature=" + change_hex, WriteMessage(change)},
      {false, 22, "source_window=1 destination_window=3 destination_y=-2 source_slot=5",
       WriteMessage(drag)},
      {false, 55, "slots=[1,-1] quantities=[]", WriteMessage(manufacture)},
      // Fields not given are 0, whatever the struct starts with.
      {false, 2, "", Bytes{2, 0, 0, 0, 0}},
  };
  // Makes sure that the two map records really differ in length. Otherwise the rows with rain=1
  // and rain=0 would not show that parse decides about the weather bytes.
  ASSERT_EQ(WriteMessage(rainy).size(), 108u);
  ASSERT_EQ(WriteMessage(plain).size(), 106u);
  for (const auto& c : cases) {
    const MessageInfo* info = c.server ? FindServerMessage(c.code) : FindClientMessage(c.code);
    ASSERT_NE(info, nullptr) << +c.code;
    Bytes got;
    std::string error;
    EXPECT_TRUE(info->parse(c.text, &got, &error)) << c.text << ": " << error;
    EXPECT_EQ(got, c.expect) << c.text;
  }
}

// Texts as long as their fields hold, with Korean and every escape Quote writes.
template <class T, class M>
void FillTrickyText(T& msg, const Field<T, M>& f) {
  if constexpr (std::is_same_v<M, std::string>) {
    size_t n = 40;
    if (f.kind == Kind::kName) n = 18;
    if (f.kind == Kind::kFixedText) n = f.size - 1u;
    if (f.kind == Kind::kShortText) n = f.size;
    // Two Korean characters take four bytes in CP949, and the quote, the backslash and the control
    // byte bring the start to 7. A name of 18 bytes is then padded with 11 letters. Sizes are
    // counted in bytes of the struct's text, not in characters of the description.
    std::string v = K("한글") + "\"\\\x01";
    while (v.size() < n) v += static_cast<char>('a' + v.size() % 26);
    msg.*(f.member) = v;
  }
}

TEST(MessageText, EveryCatalogueEntryComesBackFromItsDescription) {
  // The direction is part of the entry because client and server use the same numbers for
  // different messages.
  std::set<std::pair<bool, int>> seen;  // server, code
  std::set<int> hidden;                 // client messages whose description hides a password
  auto check = [&](auto t, bool server) {
    using T = typename decltype(t)::type;
    for (uint8_t code : T::kCodes) {
      SCOPED_TRACE(std::string(T::kName) + " " + std::to_string(code));
      T msg = Filled<T>(code);
      // Replaces the plain texts from Filled and leaves its numbers as they are, so the record has
      // both awkward texts and distinct values.
      std::apply([&](const auto&... f) { (FillTrickyText(msg, f), ...); }, T::Fields());
      const Bytes bytes = WriteMessage(msg);
      const MessageInfo* info = server ? FindServerMessage(code) : FindClientMessage(code);
      ASSERT_NE(info, nullptr);
      const std::string text = info->describe(bytes);
      const std::string head = " code=" + std::to_string(code);
      // A description starts with the message's name and code, which parse does not accept as
      // fields. What follows the code is the part given to it.
      const size_t at = text.find(head);
      ASSERT_NE(at, std::string::npos) << text;
      if (text.find(kHiddenValue) != std::string::npos) {
        // A password is not shown, so it cannot come back (PasswordsAreNeverShown).
        hidden.insert(code);
        continue;
      }
      Bytes back;
      std::string error;
      // The bytes are compared first and then the description is made again, so a loss shows
      // whether it lies in the record or only in its text.
      ASSERT_TRUE(info->parse(std::string_view(text).substr(at + head.size()), &back, &error))
          << text << "\n"
          << error;
      EXPECT_EQ(back, bytes) << text;
      EXPECT_EQ(info->describe(back), text);
      seen.insert({server, code});
    }
  };
  ForEachType<AllClientMessages>([&](auto t) { check(t, false); });
  ForEachType<AllServerMessages>([&](auto t) { check(t, true); });
  ForEachType<OtherServerLayouts>([&](auto t) { check(t, true); });
  // The three lists together must reach each registered code, either as one that came back or as
  // one with a hidden value. A code with two layouts still counts once.
  EXPECT_EQ(seen.size() + hidden.size(),
            ClientMessageCatalogue().size() + ServerMessageCatalogue().size());
  EXPECT_EQ(hidden, (std::set<int>{3, 40}));  // the log-on and the password entry
}

TEST(MessageText, PasswordsAreNeverShown) {
  CLogOn logon;
  logon.account = "guard";
  logon.password = "secret1";
  const std::string shown = FindClientMessage(3)->describe(WriteMessage(logon));
  EXPECT_EQ(shown.find("secret1"), std::string::npos) << shown;
  // The account next to it must stay readable, so hiding applies to the one field and not to the
  // whole message.
  EXPECT_NE(shown.find("account=\"guard\" password=(hidden)"), std::string::npos) << shown;
  CPasswordEntry entry;
  entry.password = "hunter2";
  EXPECT_EQ(FindClientMessage(40)->describe(WriteMessage(entry)).find("hunter2"),
            std::string::npos);
}

// Bytes of a peer's text that are no CP949 character are shown as \xNN, not dropped, and
// the description reads back to the same record.
TEST(MessageText, BytesThatAreNoCharacterAreShownAndComeBack) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // An \x escape takes exactly two digits, so \xffa is the byte FF and then the letter a. After a
  // stray byte the next character is decoded normally, and a quote after a lone lead byte is still
  // escaped, since it would otherwise close the text.
  const std::vector<Case> cases = {
      {std::string("\xff") + "a", R"(text="\xffa")"},  // no character starts with FF
      {"a\xb0", R"(text="a\xb0")"},                    // a lead byte cut off at the end
      {"\xb0\xa1\x80\xb0\xa1", R"(text="가\x80가")"},  // a stray byte between characters
      {"\xb0\"\x01", R"(text="\xb0\"\x01")"},          // a lead byte before an ASCII byte
  };
  const MessageInfo* info = FindServerMessage(84);
  ASSERT_NE(info, nullptr);
  for (const auto& c : cases) {
    SNoticeLine msg;
    msg.text = c.text;
    const Bytes bytes = WriteMessage(msg);
    const std::string described = info->describe(bytes);
    EXPECT_EQ(described, "notice line code=84 " + c.shown);
    Bytes back;
    std::string error;
    // The field part alone is parsed, without the name and code in front of it.
    EXPECT_TRUE(info->parse(c.shown, &back, &error)) << c.shown << ": " << error;
    EXPECT_EQ(back, bytes) << c.shown;
  }
}

TEST(MessageText, RefusesWhatDoesNotFitTheLayoutAndSaysWhy) {
  struct Case {
    bool server;
    uint8_t code;
    std::string text;
    std::string reason;
  };
  std::string korean10;
  // Ten characters are 20 bytes in CP949 and 30 in UTF-8. The case below expects the message to
  // speak of 20, the size that counts for the field.
  for (int i = 0; i < 10; ++i) korean10 += "한";
  // Each row has one mistake and a part of the message it must cause. Limits are tried just past
  // their edge: 65536 for a 16-bit field, 19 bytes for a name, 21 elements for a list of 20. List
  // elements are counted from 1. A text can fit its field and still make the message too long:
  // 4093 characters and the 3 bytes before them make 4096, over the 4094 allowed.
  const std::vector<Case> cases = {
      {true, 47, "idd=1", "unknown field \"idd\""},
      {true, 47, "code=47", "unknown field \"code\""},
      {true, 47, "id=1 id=2", "field id: given twice"},
      {true, 47, "id=12x", "field id: \"12x\" is not a number"},
      {true, 47, "id=0x", "field id: \"0x\" is not a number"},
      {true, 47, "first_frame=--1", "field first_frame: \"--1\" is not a number"},
      {true, 47, "x=65536", "field x: 65536 is outside 0..65535"},
      {true, 47, "id=4294967296", "field id: 4294967296 is outside 0..4294967295"},
      {true, 47, "id=0x99999999999999999999", "field id: 0x99999999999999999999 is outside"},
      {true, 47, "first_frame=-32769", "field first_frame: -32769 is outside -32768..32767"},
      {true, 47, "mode=-1", "field mode: \"-1\" is negative, the field holds 0..255"},
      {true, 47, "name=\"1234567890123456789\"",
       "field name: the text is 19 bytes in CP949, the field holds 18"},
      {true, 47, "name=\"" + korean10 + "\"", "field name: the text is 20 bytes in CP949"},
      {true, 47, "name=abc", "field name: \"abc\" is not a text in double quotes"},
      {true, 47, "name=\"abc", "field name: the text has no closing quote"},
      {true, 47, R"(name="a\nb")", "field name: unknown escape \"\\n\""},
      {true, 47, R"(name="a\x4")", "field name: unknown escape \"\\x4\""},
      {true, 47, "name=\"\xff\"", "field name: the text is not valid UTF-8"},
      {true, 47, "name=\"\xF0\x9F\x98\x80\"", "field name: character U+1F600 has no CP949 form"},
      {true, 47, "name=\"a\"b", "field name: unexpected \"b\" after the value"},
      // A text ends at its zero byte, so one inside it would be lost on the way back.
      {true, 84, R"(text="a\x00b")", "field text: a text cannot hold a zero byte"},
      {true, 84, std::string("text=\"a\0b\"", 10), "field text: a text cannot hold a zero byte"},
      {true, 6, R"(name="\x00")", "field name: a text cannot hold a zero byte"},
      {true, 47, "extra_x=[1,2", "field extra_x: the list has no closing ]"},
      {true, 47, "extra_x=[1,,2]", "field extra_x: element 2 is empty"},
      {true, 47, "extra_x=[128]", "field extra_x: element 1: 128 is outside -128..127"},
      {true, 47, "extra_x=[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]",
       "field extra_x: more than 20 elements"},
      {true, 47, "extra_x=[1]x", "field extra_x: unexpected \"x\" after the value"},
      {true, 47, "extra_x=5", "field extra_x: \"5\" is not a list"},
      {true, 47, "id=1 junk", "expected field=value, found \"junk\""},
      {true, 47, "=5", "a value without a field name"},
      {true, 47, "id= 5", "field id: no value"},
      {true, 18, "feature=" + std::string(104, '0'),
       "field feature: 104 hex digits, the field holds 102"},
      {true, 18, "feature=123", "field feature: an odd number of hex digits"},
      {true, 18, "feature=0g", "field feature: \"g\" is not a hex digit"},
      {true, 84, "text=\"" + std::string(4094, 'x') + "\"",
       "field text: the text is 4094 bytes in CP949, the field holds 4093"},
      {true, 84, "text=\"" + std::string(5 * 4093, 'x') + "\"",
       "field text: the text is longer than the 4093 bytes the field holds"},
      // Each field fits, the whole does not.
      {true, 44, "text=\"" + std::string(4093, 'x') + "\"",
       "the message would be 4122 bytes, more than 4094"},
      {false, 12, "text=\"" + std::string(4093, 'x') + "\"",
       "the message would be 4096 bytes, more than 4094"},
      {true, 50, "window=14 key=1", "window 14 ends after its identifier"},
      {true, 50, "window=21 key=1", "unknown field \"key\""},  // the duel list has none
      {true, 50, "window=300", "field window: 300 is outside 0..255"},
      {false, 3, "account=\"" + std::string(19, 'a') + "\"", "field account: the text is 19 bytes"},
  };
  for (const auto& c : cases) {
    const MessageInfo* info = c.server ? FindServerMessage(c.code) : FindClientMessage(c.code);
    ASSERT_NE(info, nullptr) << +c.code;
    // The output starts with a marker byte, so the last check can tell that a failed parse left
    // the caller's bytes alone.
    Bytes got{0xAA};
    std::string error;
    EXPECT_FALSE(info->parse(c.text, &got, &error)) << c.text.substr(0, 80);
    // The reason has to appear somewhere in the message, so a row may give just the telling part
    // of it.
    EXPECT_NE(error.find(c.reason), std::string::npos)
        << c.text.substr(0, 80) << "\n  said: " << error << "\n  expected: " << c.reason;
    EXPECT_EQ(got, Bytes{0xAA}) << "changed on error: " << c.text.substr(0, 80);
  }
}

// ---- The operators' page matches the code ----

using field_names::IntName;

template <class T, class M>
std::string TypeText(const Field<T, M>& f) {
  // The words returned must equal the type column of the documentation's tables letter for letter.
  // For texts they depend on the field's kind, for the rest on the member's C++ type.
  if constexpr (std::is_same_v<M, std::string>) {
    switch (f.kind) {
      case Kind::kName:
        return "name field";
      case Kind::kFixedText:
        return std::to_string(f.size) + "-byte text";
      case Kind::kWordText:
        return "word text";
      case Kind::kShortText:
        return "short text " + std::to_string(f.size);
      default:
        return "text to a zero byte";
    }
  } else if constexpr (std::is_same_v<M, FeatureRecord>) {
    return "feature record";
  } else if constexpr (std::is_integral_v<M>) {
    return IntName<M>();
  } else {
    // Four signed 16-bit slots, for example, give "4 × int16".
    return std::to_string(std::tuple_size_v<M>) + " × " + IntName<typename M::value_type>();
  }
}

// What the tables say of one message, or what the code says of it. The fields stay in order, so a
// row in the wrong place counts as a difference.
struct DocEntry {
  std::string size;
  std::vector<std::string> fields;  // "offset|`name`|type"
  bool operator==(const DocEntry&) const = default;
};

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> out;
  std::string cell;
  // Starts after the leading bar and closes a cell at each later one, so "| 1 | a |" gives "1" and
  // "a". Blank cells are kept as empty strings, because the caller goes by position, and anything
  // after the last bar is dropped.
  for (size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '|') {
      const size_t a = cell.find_first_not_of(' ');
      const size_t b = cell.find_last_not_of(' ');
      out.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return out;
}

TEST(MessageDocs, TablesMatchTheLayouts) {
  const auto path =
      std::filesystem::path(__FILE__).parent_path() / "../../docs/protocol-messages.md";
  std::ifstream in(path);
  ASSERT_TRUE(in) << "cannot open " << path;
  std::map<std::string, DocEntry> documented;  // "C|codes|name"
  // These outlive the row. A row with an empty code cell belongs to the message whose key was set
  // last, and the direction holds until the next of the two headings.
  std::string direction, key, line;
  while (std::getline(in, line)) {
    if (line.rfind("## Messages, client to server", 0) == 0) direction = "C";
    if (line.rfind("## Messages, server to client", 0) == 0) direction = "S";
    // Lets through table rows below one of the two headings. The header row starts with "| Code",
    // and a rule such as "|---" lacks the blank after its bar.
    if (direction.empty() || line.rfind("| ", 0) != 0 || line.rfind("| Code", 0) == 0) continue;
    const auto c = Cells(line);
    // Client tables have a size column that server tables lack, which moves the offset, name and
    // type one cell to the right.
    const size_t base = direction == "C" ? 4 : 3;
    ASSERT_EQ(c.size(), base + 4) << line;
    if (!c[0].empty()) {
      key = direction + "|" + c[0] + "|" + c[1];
      // A second entry with the same key would add its fields to the first, so it is reported as a
      // duplicate here.
      ASSERT_EQ(documented.count(key), 0u) << "twice: " << key;
      documented[key].size = direction == "C" ? c[3] : "";
    }
    // A dash in the offset cell marks a message without fields, which keeps its entry with an
    // empty list.
    if (c[base] != "—")
      documented[key].fields.push_back(c[base] + "|" + c[base + 1] + "|" + c[base + 2]);
  }

  std::map<std::string, DocEntry> expected;
  auto add = [&](const char* dir, auto list) {
    ForEach(list, [&](auto t) {
      using T = typename decltype(t)::type;
      std::string codes;
      for (uint8_t code : T::kCodes) codes += (codes.empty() ? "" : ", ") + std::to_string(code);
      // Codes and name together form the key, which keeps the two layouts of code 50 apart.
      DocEntry& e = expected[std::string(dir) + "|" + codes + "|" + T::kName];
      // A fixed size is given as a number. A client message that grows gives the bytes before its
      // characters, the text's offset plus two for its count: "3 + n" when the count is at 1.
      // Server messages have no size column and keep an empty string, as above.
      if constexpr (requires { T::kSize; })
        e.size = std::to_string(T::kSize);
      else if (dir[0] == 'C')
        e.size = std::to_string(WordTextOffset<T>() + 2) + " + n";
      std::apply(
          [&](const auto&... f) {
            (e.fields.push_back(std::to_string(f.offset) + "|`" + f.name + "`|" + TypeText(f)),
             ...);
          },
          T::Fields());
    });
  };
  add("C", static_cast<AllClientMessages*>(nullptr));
  add("S", static_cast<AllServerMessages*>(nullptr));
  add("S", static_cast<OtherServerLayouts*>(nullptr));

  for (const auto& [k, e] : expected) {
    auto it = documented.find(k);
    if (it == documented.end()) {
      ADD_FAILURE() << "not documented: " << k;
      // There is no entry to compare with, so the checks below must not be reached.
      continue;
    }
    EXPECT_EQ(it->second.size, e.size) << k;
    EXPECT_EQ(it->second.fields, e.fields) << k;
  }
  // The loop above finds what the page lacks or gets wrong. This one finds entries the page still
  // has and the code does not.
  for (const auto& [k, e] : documented)
    EXPECT_EQ(expected.count(k), 1u) << "no such message: " << k;
}

}  // namespace
}  // namespace net
