// The log-on server: takes a client's log-on request (message 3), checks the account in the
// account store (creating it at its first log-on when that option is on) and answers with the
// refusal text (message 2 to the log-on window) or the transfer to the game server (254). For
// tests it can refuse the client's version (255) or send a closing notice (252) instead.
#pragma once

#include <memory>
#include <string>

#include "devserver/account_store.h"
#include "devserver/game_frames.h"
#include "devserver/server_base.h"
#include "devserver/transfer_desk.h"

namespace devserver {

class LogOnServer : public ServerBase {
 public:
  struct Options {
    std::string game_address = "127.0.0.1";
    int game_port = 3052;
    bool create_accounts = true;
    bool refuse_version = false;  // answer every connection with 255
    std::string closing_text;     // when set, answer every connection with 252 and this text
  };

  // The desk hands each accepted log-on to the game server (see transfer_desk.h).
  LogOnServer(platform::EventLoop& loop, const Log& log, AccountStore& accounts, TransferDesk& desk,
              Options options, Limits limits = {});
  ~LogOnServer() override;

  int LogOns() const { return log_ons_; }

 private:
  struct Client : Connection {
    ClientMessages messages;
    uint32_t sequence = 0;
    std::string account;  // once logged on
    int refused = 0;
    uint64_t ticket = 0;  // the transfer waiting at the desk
    bool sent_on = false;
  };
  std::unique_ptr<Connection> NewConnection() override { return std::make_unique<Client>(); }
  void Opened(Connection& c) override;
  void Received(Connection& c, std::span<const uint8_t> bytes) override;
  std::string Summary(const Connection& c) const override;
  void Ending(Connection& c) override;

  template <class T>
  void SendMessage(Client& c, const T& message);
  void HandleLogOn(Client& c, std::span<const uint8_t> message);

  AccountStore& accounts_;
  TransferDesk& desk_;
  Options options_;
  int log_ons_ = 0;
};

}  // namespace devserver
