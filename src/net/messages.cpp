#include "net/messages.h"

#include <algorithm>
#include <array>
#include <vector>

#include "net/client_messages.h"
#include "net/server_messages.h"

namespace net {

namespace {

template <class... T>
struct TypeList {};

// Every message type of each direction. A type with several codes appears once.
using ClientTypes = TypeList<CQuit, CGameHello, CLogOn, CWalk, CPointer, CSay, CChallengeAnswer>;
using ServerTypes =
    TypeList<SShowWindow, SStatusText, SEnterMap, SCharacterEnters, SMagicSlot, SChallenge>;

template <class T>
std::string Describe(std::span<const uint8_t> bytes) {
  return DescribeMessage(ReadMessage<T>(bytes));
}

template <class T>
void AddType(std::vector<MessageInfo>& out) {
  for (uint8_t code : T::kCodes) out.push_back({code, T::kName, &Describe<T>});
}

template <class... T>
std::vector<MessageInfo> Build(TypeList<T...>) {
  std::vector<MessageInfo> out;
  (AddType<T>(out), ...);
  std::sort(out.begin(), out.end(),
            [](const MessageInfo& a, const MessageInfo& b) { return a.code < b.code; });
  return out;
}

const std::vector<MessageInfo>& Client() {
  static const auto v = Build(ClientTypes{});
  return v;
}
const std::vector<MessageInfo>& Server() {
  static const auto v = Build(ServerTypes{});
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
