// Message layouts as tables. Each message is a plain struct with a first member `code` and a
// static Fields() listing its fields (name, member, offset, kind); one generic reader and one
// generic writer walk the table through the bounds-checked ByteReader and the ByteWriter, and
// Describe() prints a message field by field for the packet inspector.
//
// Client messages are the code byte and its body: offsets count from the code byte. Server
// messages are records whose first two bytes hold the message length n (code plus body): offsets
// count from the record's start, the code is at 2.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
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

namespace detail {

template <class T, class M>
void ReadField(const shell::ByteReader& r, T& msg, const Field<T, M>& f) {
  M& v = msg.*(f.member);
  if constexpr (std::is_same_v<M, std::string>) {
    switch (f.kind) {
      case Kind::kName: v = r.FixedTextAt(f.offset, 19); break;
      case Kind::kFixedText: v = r.FixedTextAt(f.offset, f.size); break;
      case Kind::kWordText: v = r.WordTextAt(f.offset); break;
      case Kind::kShortText: v = r.ShortTextAt(f.offset, f.size); break;
      default: v = r.ZTextAt(f.offset); break;
    }
  } else if constexpr (std::is_same_v<M, FeatureRecord>) {
    r.BytesAt(f.offset, v.bytes);
  } else if constexpr (std::is_integral_v<M>) {
    if constexpr (sizeof(M) == 1) v = static_cast<M>(r.U8At(f.offset));
    else if constexpr (sizeof(M) == 2) v = static_cast<M>(r.U16At(f.offset));
    else v = static_cast<M>(r.U32At(f.offset));
  } else {
    using E = typename M::value_type;
    for (size_t i = 0; i < v.size(); ++i) {
      const size_t off = f.offset + i * sizeof(E);
      if constexpr (sizeof(E) == 1) v[i] = static_cast<E>(r.U8At(off));
      else v[i] = static_cast<E>(r.U16At(off));
    }
  }
}

// Writes one field; returns where the message ends when this field is its last.
template <class T, class M>
size_t WriteField(shell::ByteWriter& w, const T& msg, const Field<T, M>& f) {
  const M& v = msg.*(f.member);
  if constexpr (std::is_same_v<M, std::string>) {
    switch (f.kind) {
      case Kind::kName: w.FixedTextAt(f.offset, v, 19); return f.offset + 19u;
      case Kind::kFixedText: w.FixedTextAt(f.offset, v, f.size); return f.offset + f.size;
      case Kind::kWordText: return f.offset + w.WordTextAt(f.offset, v);  // zero byte not counted
      case Kind::kShortText: w.ShortTextAt(f.offset, v, f.size); return f.offset + f.size + 1u;
      default: return f.offset + w.ZTextAt(f.offset, v);
    }
  } else if constexpr (std::is_same_v<M, FeatureRecord>) {
    w.BytesAt(f.offset, v.bytes);
    return f.offset + FeatureRecord::kSize;
  } else if constexpr (std::is_integral_v<M>) {
    if constexpr (sizeof(M) == 1) w.U8At(f.offset, static_cast<uint8_t>(v));
    else if constexpr (sizeof(M) == 2) w.U16At(f.offset, static_cast<uint16_t>(v));
    else w.U32At(f.offset, static_cast<uint32_t>(v));
    return f.offset + sizeof(M);
  } else {
    using E = typename M::value_type;
    for (size_t i = 0; i < v.size(); ++i) {
      const size_t off = f.offset + i * sizeof(E);
      if constexpr (sizeof(E) == 1) w.U8At(off, static_cast<uint8_t>(v[i]));
      else w.U16At(off, static_cast<uint16_t>(v[i]));
    }
    return f.offset + sizeof(M);
  }
}

std::string Quote(const std::string& cp949);

template <class T, class M>
void DescribeField(std::string& out, const T& msg, const Field<T, M>& f) {
  const M& v = msg.*(f.member);
  out += ' ';
  out += f.name;
  out += '=';
  if constexpr (std::is_same_v<M, std::string>) {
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

}  // namespace detail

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

// Base of client message structs (offsets from the code byte) and server ones (from the
// record's start).
struct ClientMessage {
  static constexpr size_t kCodeOffset = 0;
};
struct ServerMessage {
  static constexpr size_t kCodeOffset = 2;
};

}  // namespace net
