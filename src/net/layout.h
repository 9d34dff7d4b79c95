// Message layouts as tables. Each message is a plain struct with a first member `code` and a
// static Fields() listing its fields (name, member, offset, kind); one generic reader and one
// generic writer walk the table through the bounds-checked ByteReader and the ByteWriter,
// DescribeMessage() prints a message field by field for the packet inspector, and ParseFields()
// reads that text back into a message.
//
// Client messages are the code byte and its body: offsets count from the code byte. Server
// messages are records whose first two bytes hold the message length n (code plus body): offsets
// count from the record's start, the code is at 2.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "net/feature.h"
#include "shell/bytes.h"

namespace net {

enum class Kind : uint8_t {
  kInt,        // the member's own integer type, little-endian
  kName,       // 19-byte name field
  kFixedText,  // `size` bytes, text up to its zero byte
  kWordText,   // uint16 count, characters, zero byte (not counted)
  kShortText,  // length byte, then `size` bytes
  kZText,      // characters up to a zero byte or the end of the message
  kArray,      // std::array of bytes or 16-bit integers
  kFeature,    // the 51-byte feature record
};

template <class T, class M>
struct Field {
  const char* name;
  M T::*member;
  uint16_t offset;
  Kind kind;
  uint16_t size;
};

// Field makers: F for integers, arrays and feature records (kind from the member's type),
// and one per text form.
template <class T, class M>
constexpr Field<T, M> F(const char* name, M T::*m, uint16_t off) {
  if constexpr (std::is_same_v<M, FeatureRecord>)
    return {name, m, off, Kind::kFeature, FeatureRecord::kSize};
  else if constexpr (std::is_integral_v<M>)
    return {name, m, off, Kind::kInt, sizeof(M)};
  else
    return {name, m, off, Kind::kArray, static_cast<uint16_t>(sizeof(M))};
}
template <class T>
constexpr Field<T, std::string> Name(const char* name, std::string T::*m, uint16_t off) {
  return {name, m, off, Kind::kName, 19};
}
template <class T>
constexpr Field<T, std::string> Fixed(const char* name, std::string T::*m, uint16_t off,
                                      uint16_t width) {
  return {name, m, off, Kind::kFixedText, width};
}
template <class T>
constexpr Field<T, std::string> Word(const char* name, std::string T::*m, uint16_t off) {
  return {name, m, off, Kind::kWordText, 0};
}
template <class T>
constexpr Field<T, std::string> Short(const char* name, std::string T::*m, uint16_t off,
                                      uint16_t n) {
  return {name, m, off, Kind::kShortText, n};
}
template <class T>
constexpr Field<T, std::string> ZText(const char* name, std::string T::*m, uint16_t off) {
  return {name, m, off, Kind::kZText, 0};
}

// Fields whose value a description never shows (passwords), and what it shows instead; a
// description holding it does not read back to the same bytes.
inline constexpr const char* kHiddenValue = "(hidden)";
inline bool IsSecretField(std::string_view name) { return name == "password"; }

namespace detail {

template <class T, class M>
void ReadField(const shell::ByteReader& r, T& msg, const Field<T, M>& f) {
  M& v = msg.*(f.member);
  if constexpr (std::is_same_v<M, std::string>) {
    switch (f.kind) {
      case Kind::kName:
        v = r.FixedTextAt(f.offset, 19);
        break;
      case Kind::kFixedText:
        v = r.FixedTextAt(f.offset, f.size);
        break;
      case Kind::kWordText:
        v = r.WordTextAt(f.offset);
        break;
      case Kind::kShortText:
        v = r.ShortTextAt(f.offset, f.size);
        break;
      default:
        v = r.ZTextAt(f.offset);
        break;
    }
  } else if constexpr (std::is_same_v<M, FeatureRecord>) {
    r.BytesAt(f.offset, v.bytes);
  } else if constexpr (std::is_integral_v<M>) {
    if constexpr (sizeof(M) == 1)
      v = static_cast<M>(r.U8At(f.offset));
    else if constexpr (sizeof(M) == 2)
      v = static_cast<M>(r.U16At(f.offset));
    else
      v = static_cast<M>(r.U32At(f.offset));
  } else {
    using E = typename M::value_type;
    for (size_t i = 0; i < v.size(); ++i) {
      const size_t off = f.offset + i * sizeof(E);
      if constexpr (sizeof(E) == 1)
        v[i] = static_cast<E>(r.U8At(off));
      else
        v[i] = static_cast<E>(r.U16At(off));
    }
  }
}

// Writes one field; returns where the message ends when this field is its last.
template <class T, class M>
size_t WriteField(shell::ByteWriter& w, const T& msg, const Field<T, M>& f) {
  const M& v = msg.*(f.member);
  if constexpr (std::is_same_v<M, std::string>) {
    switch (f.kind) {
      case Kind::kName:
        w.FixedTextAt(f.offset, v, 19);
        return f.offset + 19u;
      case Kind::kFixedText:
        w.FixedTextAt(f.offset, v, f.size);
        return f.offset + f.size;
      case Kind::kWordText:
        return f.offset + w.WordTextAt(f.offset, v);  // zero byte not counted
      case Kind::kShortText:
        w.ShortTextAt(f.offset, v, f.size);
        return f.offset + f.size + 1u;
      default:
        return f.offset + w.ZTextAt(f.offset, v);
    }
  } else if constexpr (std::is_same_v<M, FeatureRecord>) {
    w.BytesAt(f.offset, v.bytes);
    return f.offset + FeatureRecord::kSize;
  } else if constexpr (std::is_integral_v<M>) {
    if constexpr (sizeof(M) == 1)
      w.U8At(f.offset, static_cast<uint8_t>(v));
    else if constexpr (sizeof(M) == 2)
      w.U16At(f.offset, static_cast<uint16_t>(v));
    else
      w.U32At(f.offset, static_cast<uint32_t>(v));
    return f.offset + sizeof(M);
  } else {
    using E = typename M::value_type;
    for (size_t i = 0; i < v.size(); ++i) {
      const size_t off = f.offset + i * sizeof(E);
      if constexpr (sizeof(E) == 1)
        w.U8At(off, static_cast<uint8_t>(v[i]));
      else
        w.U16At(off, static_cast<uint16_t>(v[i]));
    }
    return f.offset + sizeof(M);
  }
}

// A CP949 text in double quotes, in UTF-8: ", \ and control bytes escaped (\", \\, \xNN), and
// every byte that is not part of a CP949 character written as \xNN, so Unquote gives back the
// same bytes.
std::string Quote(const std::string& cp949);

template <class T, class M>
void DescribeField(std::string& out, const T& msg, const Field<T, M>& f) {
  const M& v = msg.*(f.member);
  out += ' ';
  out += f.name;
  out += '=';
  if constexpr (std::is_same_v<M, std::string>) {
    // A password is never shown: the inspector and the logs print that one was there.
    if (IsSecretField(f.name))
      out += kHiddenValue;
    else
      out += Quote(v);
  } else if constexpr (std::is_same_v<M, FeatureRecord>) {
    static const char* hex = "0123456789abcdef";
    for (uint8_t b : v.bytes) {
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  } else if constexpr (std::is_integral_v<M>) {
    out += std::to_string(+v);
  } else {
    out += '[';
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) out += ',';
      out += std::to_string(+v[i]);
    }
    out += ']';
  }
}

// ---- The text form read back ----

// One "name=value" of a field text, the value as written (quotes and brackets kept).
struct FieldText {
  std::string_view name;
  std::string_view value;
};

// Splits "name=value name=value ..." at its blanks (spaces and tabs). A value is a quoted text
// (which may hold blanks), a bracketed list (likewise) or a run of other characters; anything
// glued to the end of a quoted text or a list is refused.
bool SplitFields(std::string_view text, std::vector<FieldText>* out, std::string* error);

// An integer in decimal or 0x hex, with a leading '-' only where min < 0, within min..max.
bool ParseInteger(std::string_view s, int64_t min, int64_t max, int64_t* out, std::string* why);
// "[a,b,...]" (blanks allowed around the elements): at most max_count integers within min..max.
bool ParseIntegerList(std::string_view s, size_t max_count, int64_t min, int64_t max,
                      std::vector<int64_t>* out, std::string* why);
// A text as Quote writes it, back to CP949: in double quotes, \" and \\ stand for " and \,
// \xNN for the byte NN as it is (not converted); the rest is UTF-8 and must have a CP949 form.
// A zero byte is refused, literal or escaped: a text in a message ends at its zero byte.
bool Unquote(std::string_view s, std::string* cp949, std::string* why);
// An even number of hex digits, at most two per byte of `out`, filling it from the start; the
// bytes not given are zero.
bool ParseHexBytes(std::string_view s, std::span<uint8_t> out, std::string* why);
// The longest text, in CP949 bytes, a text field of this kind holds.
size_t TextCapacity(Kind kind, uint16_t size);
// A text fit for an error message: printable ASCII as it is, other bytes as \xNN, cut at 40.
std::string Shown(std::string_view s);

template <class T, class M>
bool ParseField(std::string_view value, T& msg, const Field<T, M>& f, std::string* why) {
  M& v = msg.*(f.member);
  if constexpr (std::is_same_v<M, std::string>) {
    const size_t cap = TextCapacity(f.kind, f.size);
    // Each byte of a text that fits is written with at most four characters (\xNN).
    if (value.size() > 4 * cap + 2) {
      *why = "the text is longer than the " + std::to_string(cap) + " bytes the field holds";
      return false;
    }
    std::string text;
    if (!Unquote(value, &text, why)) return false;
    if (text.size() > cap) {
      *why = "the text is " + std::to_string(text.size()) + " bytes in CP949, the field holds " +
             std::to_string(cap);
      return false;
    }
    v = std::move(text);
  } else if constexpr (std::is_same_v<M, FeatureRecord>) {
    return ParseHexBytes(value, v.bytes, why);
  } else if constexpr (std::is_integral_v<M>) {
    int64_t n = 0;
    if (!ParseInteger(value, std::numeric_limits<M>::min(), std::numeric_limits<M>::max(), &n, why))
      return false;
    v = static_cast<M>(n);
  } else {
    using E = typename M::value_type;
    std::vector<int64_t> list;
    if (!ParseIntegerList(value, v.size(), std::numeric_limits<E>::min(),
                          std::numeric_limits<E>::max(), &list, why))
      return false;
    v = M{};
    for (size_t i = 0; i < list.size(); ++i) v[i] = static_cast<E>(list[i]);
  }
  return true;
}

}  // namespace detail

namespace detail {
template <class T, class M>
constexpr size_t FieldMinEnd(const Field<T, M>& f) {
  if constexpr (requires { T::kOptionalFrom; }) {
    if (f.offset >= T::kOptionalFrom) return 0;
  }
  switch (f.kind) {
    case Kind::kWordText:
      return f.offset + 2u;
    case Kind::kShortText:
      return f.offset + 1u;
    case Kind::kZText:
      return f.offset;
    default:
      return static_cast<size_t>(f.offset) + f.size;
  }
}
}  // namespace detail

// The bytes a message needs to hold every field of its layout (a text counts its length field
// only); a layout may name kOptionalFrom, the offset from which fields may be left out. A
// shorter message is cut short: its handlers refuse it.
template <class T>
constexpr size_t MinimumLength() {
  size_t end = T::kCodeOffset + 1;
  std::apply([&](const auto&... f) { ((end = std::max(end, detail::FieldMinEnd(f))), ...); },
             T::Fields());
  return end;
}

// Fills a message from its bytes (a client message from its code byte, a server record from
// its length field). Fields past the end read as zeros or empty texts.
template <class T>
T ReadMessage(std::span<const uint8_t> bytes) {
  T msg{};
  shell::ByteReader r(bytes);
  msg.code = r.U8At(T::kCodeOffset);
  std::apply([&](const auto&... f) { (detail::ReadField(r, msg, f), ...); }, T::Fields());
  if constexpr (requires { T::AfterRead(msg, r); }) T::AfterRead(msg, r);
  return msg;
}

// A server record decoded as the one of the types Ts whose codes hold its code, handed to `fn`
// (an overload set or a generic lambda). kNone: no type has the code; kShort: the record is
// shorter than that type's layout (fn is not called).
enum class TDecoded { kNone, kShort, kDone };
template <class... Ts, class Fn>
TDecoded DecodeServerMessage(std::span<const uint8_t> record, Fn&& fn) {
  if (record.size() < 3) return TDecoded::kNone;
  const uint8_t code = record[2];
  TDecoded result = TDecoded::kNone;
  auto one = [&](auto* type) {
    using T = std::remove_pointer_t<decltype(type)>;
    if (result != TDecoded::kNone ||
        std::find(T::kCodes.begin(), T::kCodes.end(), code) == T::kCodes.end())
      return;
    if (record.size() < MinimumLength<T>()) {
      result = TDecoded::kShort;
      return;
    }
    fn(ReadMessage<T>(record));
    result = TDecoded::kDone;
  };
  (one(static_cast<Ts*>(nullptr)), ...);
  return result;
}

// The message's bytes: for a client message the code and body, exactly its size; for a server
// message the whole record with its length field filled in.
template <class T>
std::vector<uint8_t> WriteMessage(const T& msg) {
  shell::ByteWriter w;
  w.U8At(T::kCodeOffset, msg.code);
  size_t end = T::kCodeOffset + 1;
  std::apply([&](const auto&... f) { ((end = std::max(end, detail::WriteField(w, msg, f))), ...); },
             T::Fields());
  if constexpr (requires { T::kSize; }) end = std::max<size_t>(end, T::kSize);
  if constexpr (requires { T::WriteEnd(msg, end); }) end = T::WriteEnd(msg, end);
  w.Resize(end);
  if constexpr (T::kCodeOffset == 2) w.U16At(0, static_cast<uint16_t>(end - 2));
  return w.Take();
}

// "name code=N field=value ..." in UTF-8.
template <class T>
std::string DescribeMessage(const T& msg) {
  std::string out = T::kName;
  out += " code=" + std::to_string(msg.code);
  std::apply([&](const auto&... f) { (detail::DescribeField(out, msg, f), ...); }, T::Fields());
  return out;
}

// Fills a message's fields from "field=value ..." with the values as DescribeMessage prints
// them: integers in decimal (or 0x hex; '-' for signed members), texts in double quotes,
// arrays as [a,b,...] (elements not given are 0), the feature record as up to 102 hex digits.
// Every field of the table is first set to 0 or empty, so the fields not given stay so; the
// code is not a field and is left to the caller. False, with a reason naming the field, for an
// unknown or repeated field, a malformed value, a value out of the member's range, a text
// longer than its field holds or anything after the last value; the message may then be half
// filled.
template <class T>
bool ParseFields(std::string_view text, T* msg, std::string* error) {
  std::vector<detail::FieldText> pairs;
  if (!detail::SplitFields(text, &pairs, error)) return false;
  const auto fields = T::Fields();
  std::apply([&](const auto&... f) { ((msg->*(f.member) = {}), ...); }, fields);
  for (size_t i = 0; i < pairs.size(); ++i) {
    const detail::FieldText& p = pairs[i];
    // Every earlier pair is a distinct known field, so this scan is short.
    for (size_t j = 0; j < i; ++j) {
      if (pairs[j].name == p.name) {
        *error = "field " + std::string(p.name) + ": given twice";
        return false;
      }
    }
    bool found = false;
    bool ok = true;
    std::string why;
    auto try_field = [&](const auto& f) {
      if (found || p.name != f.name) return;
      found = true;
      ok = detail::ParseField(p.value, *msg, f, &why);
    };
    std::apply([&](const auto&... f) { (try_field(f), ...); }, fields);
    if (!found) {
      *error = "unknown field \"" + detail::Shown(p.name) + "\"";
      return false;
    }
    if (!ok) {
      *error = "field " + std::string(p.name) + ": " + why;
      return false;
    }
  }
  return true;
}

// Base of client message structs (offsets from the code byte) and server ones (from the
// record's start).
struct ClientMessage {
  static constexpr size_t kCodeOffset = 0;
};
struct ServerMessage {
  static constexpr size_t kCodeOffset = 2;
};

}  // namespace net
