/*
 * Builds two sorted tables, one for client and one for server messages, that lead from a code byte
 * to the functions that describe, parse and blank a message of that code. The rows come from the
 * type lists AllClientMessages and AllServerMessages: Build walks the tuple and Entry makes one
 * row for each code in a type's kCodes. A table is built on the first call that needs it and stays
 * unchanged afterwards, so pointers and spans into it remain valid. Code 50 gets its own describe
 * and parse functions, because its layout depends on the window byte.
 */
#include "net/messages.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "net/client_messages.h"
#include "net/server_messages.h"
#include "net/transport.h"

namespace net {

namespace {

constexpr size_t kMaxMessage = kMaxPayload - 2;  // code and body, after the length field

template <class T>
std::string Describe(std::span<const uint8_t> bytes) {
  return DescribeMessage(ReadMessage<T>(bytes));
}

// Code 50 has a second layout for the duel lists, chosen by the window identifier at 3.
std::string DescribeOpenWindow(std::span<const uint8_t> bytes) {
  if (SOpenWindow::IsDuelList(shell::ByteReader(bytes).U8At(3)))
    return Describe<SOpenDuelList>(bytes);
  return Describe<SOpenWindow>(bytes);
}

template <class T, uint8_t Code>
bool Parse(std::string_view fields, std::vector<uint8_t>* bytes, std::string* error) {
  T msg{};
  if (!ParseFields(fields, &msg, error)) return false;
  // A type can serve several codes and its default is just one of them, so the row's code is set
  // here: SMagicSlot starts as 7, but the row for 34 must send 34.
  msg.code = Code;
  if constexpr (std::is_same_v<T, SEnterMap>) {
    // The weather bytes are sent when they say something; describe prints them as 0 either way.
    msg.has_weather = msg.unused != 0 || msg.rain != 0;
  }
  if constexpr (std::is_same_v<T, SOpenWindow>) {
    // WriteEnd cuts a window 14 record after its identifier, so values in these fields would be
    // dropped silently; refusing them tells the caller.
    if (msg.window == 14 && (msg.key != 0 || !msg.caption.empty() || !msg.text.empty())) {
      *error = "window 14 ends after its identifier: key, caption and text cannot be sent";
      return false;
    }
  }
  // Built in a local, so that the caller's vector stays untouched if the size check fails.
  std::vector<uint8_t> out = WriteMessage(msg);
  const size_t size = out.size() - T::kCodeOffset;
  if (size > kMaxMessage) {
    *error = "the message would be " + std::to_string(size) + " bytes, more than " +
             std::to_string(kMaxMessage);
    return false;
  }
  *bytes = std::move(out);
  return true;
}

// Zero bytes over every field named as secret, as far as the message reaches: a fixed field its
// whole width, a text with a count or length byte that count too.
template <class T>
bool BlankSecrets(std::span<uint8_t> bytes) {
  bool any = false;
  const shell::ByteReader r(bytes);
  auto blank = [&](const auto& f) {
    if (!IsSecretField(f.name)) return;
    size_t width = 0;
    switch (f.kind) {
      case Kind::kName:
        width = 19;
        break;
      case Kind::kFixedText:
        width = f.size;
        break;
      case Kind::kShortText:
        width = f.size + 1u;
        break;
      case Kind::kWordText:
        // The length comes from the message itself and may reach past its end; the cap on `to`
        // below handles that.
        width = 2u + r.U16At(f.offset) + 1u;
        break;
      case Kind::kZText:
        width = bytes.size();
        break;
      default:
        width = f.size;
        break;
    }
    const size_t from = std::min<size_t>(f.offset, bytes.size());
    const size_t to = std::min(bytes.size(), from + width);
    // A field that starts at or beyond the end does not count as blanked.
    if (from >= to) return;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from),
              bytes.begin() + static_cast<std::ptrdiff_t>(to), 0);
    any = true;
  };
  std::apply([&](const auto&... f) { (blank(f), ...); }, T::Fields());
  return any;
}

template <uint8_t Code>
bool ParseOpenWindow(std::string_view fields, std::vector<uint8_t>* bytes, std::string* error) {
  int64_t window = 0;
  std::vector<detail::FieldText> pairs;
  std::string ignored;  // a malformed text is reported by the parse below
  if (detail::SplitFields(fields, &pairs, &ignored)) {
    for (const auto& p : pairs)
      if (p.name == "window") detail::ParseInteger(p.value, 0, 255, &window, &ignored);
  }
  // Without a window field the value is still 0, which selects the ordinary layout.
  if (SOpenWindow::IsDuelList(static_cast<uint8_t>(window)))
    return Parse<SOpenDuelList, Code>(fields, bytes, error);
  return Parse<SOpenWindow, Code>(fields, bytes, error);
}

template <class T, uint8_t Code>
MessageInfo Entry() {
  if constexpr (std::is_same_v<T, SOpenWindow>)
    return {Code, T::kName, &DescribeOpenWindow, &ParseOpenWindow<Code>, &BlankSecrets<T>};
  else
    return {Code, T::kName, &Describe<T>, &Parse<T, Code>, &BlankSecrets<T>};
}

template <class T, size_t... I>
void AddCodes(std::vector<MessageInfo>& out, std::index_sequence<I...>) {
  (out.push_back(Entry<T, T::kCodes[I]>()), ...);
}

template <class T>
void AddType(std::vector<MessageInfo>& out) {
  AddCodes<T>(out, std::make_index_sequence<T::kCodes.size()>{});
}

template <class... T>
std::vector<MessageInfo> Build(std::tuple<T...>*) {
  std::vector<MessageInfo> out;
  (AddType<T>(out), ...);
  // Find does a binary search and depends on this order.
  std::sort(out.begin(), out.end(),
            [](const MessageInfo& a, const MessageInfo& b) { return a.code < b.code; });
  return out;
}

const std::vector<MessageInfo>& Client() {
  // The null pointer only carries the tuple type for deduction and is not dereferenced.
  static const auto v = Build(static_cast<AllClientMessages*>(nullptr));
  return v;
}
const std::vector<MessageInfo>& Server() {
  static const auto v = Build(static_cast<AllServerMessages*>(nullptr));
  return v;
}

const MessageInfo* Find(const std::vector<MessageInfo>& v, uint8_t code) {
  auto it = std::lower_bound(v.begin(), v.end(), code,
                             [](const MessageInfo& m, uint8_t c) { return m.code < c; });
  // lower_bound may stop at a higher code: server code 14 lands on the row for 15 and gives
  // nullptr.
  return it != v.end() && it->code == code ? &*it : nullptr;
}

}  // namespace

const MessageInfo* FindClientMessage(uint8_t code) { return Find(Client(), code); }
const MessageInfo* FindServerMessage(uint8_t code) { return Find(Server(), code); }

bool BlankClientSecrets(std::span<uint8_t> message) {
  // The code is read from the first byte, so an empty message must leave before that.
  if (message.empty()) return false;
  const MessageInfo* info = FindClientMessage(message[0]);
  return info && info->blank_secrets(message);
}
std::span<const MessageInfo> ClientMessageCatalogue() { return Client(); }
std::span<const MessageInfo> ServerMessageCatalogue() { return Server(); }

}  // namespace net
