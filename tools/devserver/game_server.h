// The game server: the connection a client opens after the log-on server sent it on. It knows
// the newcomer's account from the transfer desk, drives the character selection (list, create,
// delete, select), puts the chosen character into the world and carries the client's messages
// to it, checking what the client must prove: the walk messages' check values and the answers
// to the challenge. It also asks the status questions now and then and, for tests, can play a
// scenario of server messages after the map entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devserver/character_store.h"
#include "devserver/game_frames.h"
#include "devserver/game_world.h"
#include "devserver/scenario.h"
#include "devserver/server_base.h"
#include "devserver/transfer_desk.h"
#include "platform/event_loop.h"

namespace devserver {

class GameServer : public ServerBase {
 public:
  struct Options {
    std::string server_name = "창조";  // UTF-8; the name the character list gives each entry
    int challenge_every_ms = 60000;    // 0: never
    int challenge_answer_ms = 30000;   // no answer in this time ends the connection
    int status_every_ms = 90000;       // 0: never
    int save_every_ms = 30000;
    int tick_ms = 100;                  // the world moves on this often
    int max_messages_per_second = 200;  // more ends the connection (a flood)
    size_t max_queued_bytes = 1 << 20;  // a client that reads nothing is let go
    std::string scenario_text;          // played after each map entry when not empty
  };

  GameServer(platform::EventLoop& loop, const Log& log, TransferDesk& desk,
             CharacterStore& characters, GameWorld& world, Options options, Limits limits = {});
  ~GameServer() override;

  // Stores every playing character (also done on leaving and every save interval).
  void SaveAll();
  int Playing() const;
  // Counters for the load test and the log.
  uint64_t MessagesHandled() const { return handled_; }
  uint64_t MessagesRefused() const { return refused_; }

 private:
  enum class Phase { kHello, kSelect, kPlaying, kRejected };
  struct Session;
  std::unique_ptr<Connection> NewConnection() override;
  void Received(Connection& c, std::span<const uint8_t> bytes) override;
  std::string Summary(const Connection& c) const override;
  void Ending(Connection& c) override;

  void Handle(Session& s, std::span<const uint8_t> m);
  void Hello(Session& s);
  void SendList(Session& s);
  void Create(Session& s, std::span<const uint8_t> m);
  void Delete(Session& s, std::span<const uint8_t> m);
  void Select(Session& s, std::span<const uint8_t> m);
  void Play(Session& s, std::span<const uint8_t> m);
  bool WalkCheckMatches(Session& s, std::span<const uint8_t> m);
  void ChallengeAnswer(Session& s, std::span<const uint8_t> m);
  void Refuse(Session& s, uint8_t code, size_t size, const std::string& why);
  void Status(Session& s, const char* utf8_text);
  void Pulse();
  void Save(Session& s);
  template <class T>
  void SendMessage(Session& s, const T& message);
  void SendRecord(Session& s, const std::vector<uint8_t>& record);

  TransferDesk& desk_;
  CharacterStore& characters_;
  GameWorld& world_;
  Options options_;
  platform::Timer pulse_;
  int64_t last_tick_ = 0;
  uint32_t challenge_seed_ = 0x5eed1234;
  uint64_t handled_ = 0;
  uint64_t refused_ = 0;
};

}  // namespace devserver
