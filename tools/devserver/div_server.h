// The distribution server: tells the updater which patch server to use. The updater connects and
// sends its name as plain text ("Morvane", no length, no terminator); the answer is plain text too,
// the patch server's address, a comma and its port ("127.0.0.1,3050"), after which the server
// closes the connection.
#pragma once

#include <string>

#include "devserver/server_base.h"

namespace devserver {

class DivServer : public ServerBase {
 public:
  // The largest greeting taken; a peer that sends more is dropped.
  static constexpr size_t kMaxGreeting = 256;

  DivServer(platform::EventLoop& loop, const Log& log, std::string patch_address, int patch_port,
            Limits limits = {10000, 256});

  // The patch server named in the answers from now on.
  void SetPatchServer(std::string address, int port) {
    patch_address_ = std::move(address);
    patch_port_ = port;
  }
  std::string Answer() const { return patch_address_ + "," + std::to_string(patch_port_); }

 private:
  struct DivConnection : Connection {
    std::string greeting;
    std::string answer;
  };
  std::unique_ptr<Connection> NewConnection() override { return std::make_unique<DivConnection>(); }
  void Received(Connection& c, std::span<const uint8_t> bytes) override;
  std::string Summary(const Connection& c) const override;

  std::string patch_address_;
  int patch_port_;
};

}  // namespace devserver
