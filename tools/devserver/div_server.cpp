/*
 * Answers a connection's first bytes with the patch server's address and port, then closes it once
 * the answer is out. Greeting and answer stay with the connection, so Summary can report both.
 */
#include "devserver/div_server.h"

#include <algorithm>

namespace devserver {

DivServer::DivServer(platform::EventLoop& loop, const Log& log, std::string patch_address,
                     int patch_port, Limits limits)
    : ServerBase(loop, log, "distribution", limits),
      patch_address_(std::move(patch_address)),
      patch_port_(patch_port) {}

void DivServer::Received(Connection& base, std::span<const uint8_t> bytes) {
  auto& c = static_cast<DivConnection&>(base);
  if (!c.answer.empty()) return;  // answered; the connection closes once the answer is out
  // Only as much as still fits is kept, enough for Summary to show what the peer said.
  if (c.greeting.size() + bytes.size() > kMaxGreeting) {
    c.greeting.append(reinterpret_cast<const char*>(bytes.data()),
                      std::min(bytes.size(), kMaxGreeting - c.greeting.size()));
    End(c, "dropped: more than " + std::to_string(kMaxGreeting) + " bytes of greeting");
    return;
  }
  c.greeting.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The updater sends its name in one piece; whatever arrives first is the greeting.
  c.answer = Answer();
  // The stored copy also marks the connection as answered; it is never empty, since it holds at
  // least the comma.
  Send(c, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(c.answer.data()),
                                   c.answer.size()));
  EndAfterOutput(c, "answered");
}

std::string DivServer::Summary(const Connection& base) const {
  const auto& c = static_cast<const DivConnection&>(base);
  std::string s = c.greeting.empty() ? "said nothing" : "said \"" + Printable(c.greeting) + "\"";
  if (!c.answer.empty()) s += ", told \"" + c.answer + "\"";
  return s;
}

}  // namespace devserver
