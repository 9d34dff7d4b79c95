#include "net/messages.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <type_traits>
#include <vector>

#include "net/client_messages.h"
#include "net/server_messages.h"

namespace net {

namespace {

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

template <class T>
void AddType(std::vector<MessageInfo>& out) {
  auto* describe = &Describe<T>;
  if constexpr (std::is_same_v<T, SOpenWindow>) describe = &DescribeOpenWindow;
  for (uint8_t code : T::kCodes) out.push_back({code, T::kName, describe});
}

template <class... T>
std::vector<MessageInfo> Build(std::tuple<T...>*) {
  std::vector<MessageInfo> out;
  (AddType<T>(out), ...);
  std::sort(out.begin(), out.end(),
            [](const MessageInfo& a, const MessageInfo& b) { return a.code < b.code; });
  return out;
}

const std::vector<MessageInfo>& Client() {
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
  return it != v.end() && it->code == code ? &*it : nullptr;
}

}  // namespace

const MessageInfo* FindClientMessage(uint8_t code) { return Find(Client(), code); }
const MessageInfo* FindServerMessage(uint8_t code) { return Find(Server(), code); }
std::span<const MessageInfo> ClientMessageCatalogue() { return Client(); }
std::span<const MessageInfo> ServerMessageCatalogue() { return Server(); }

}  // namespace net
