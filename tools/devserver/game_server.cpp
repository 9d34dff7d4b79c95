/*
 * Takes each connection from the game hello through the character selection into the world.
 * Received cuts the bytes into messages, Handle admits them according to the session's phase, and
 * Play answers the connection's own checks before it hands the rest to the world. In the other
 * direction the world delivers records to the session, which frames and queues them. A timer
 * drives world ticks, challenges, status questions, scenarios and periodic saves. A character is
 * loaded when it is selected and stored for the last time when its connection ends.
 */
#include "game_server.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "net/check_value.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/messages.h"
#include "net/server_messages.h"
#include "platform/text.h"

namespace devserver {

namespace {

constexpr int kLoggedRefusals = 20;  // per connection; later ones are only counted

// The name of a list entry ("name:server"): the part before the first ':'.
std::string EntryName(const std::string& entry) { return entry.substr(0, entry.find(':')); }

// The state must not be zero, since zero only ever yields zero. From 1 the steps give 0x2001,
// again 0x2001, and then 0x42021, which is both the result and the next state.
uint32_t NextRandom(uint32_t* state) {
  // xorshift32: the challenge values need only differ from one challenge to the next.
  uint32_t x = *state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return *state = x;
}

}  // namespace

// One client, seen from two sides: a Connection for the server base and a Viewer for the world.
// The world is given its address in Select, so the player has to leave the world before the
// session is destroyed; Ending sees to that.
struct GameServer::Session : Connection, Viewer {
  GameServer* server = nullptr;
  ClientMessages messages;
  uint32_t sequence = 0;
  Phase phase = Phase::kHello;
  std::string account;
  // 0 while the session has no player in the world; Save and Ending rely on that.
  uint32_t player = 0;        // identifier in the world while playing
  std::string character;      // its name
  uint32_t walk_counter = 0;  // the client's walk counter as this server follows it
  int logged_refusals = 0;
  int refusals = 0;
  int walks = 0;
  // The challenge waiting for its answer.
  bool challenge_open = false;
  uint32_t challenge_first = 0, challenge_second = 0;
  std::array<uint8_t, 16> challenge_block{};
  int64_t challenge_sent = 0;
  // This time and next_status are -1 when the option turns them off.
  int64_t next_challenge = 0;
  int64_t next_status = 0;
  uint8_t next_question = 1;
  int64_t next_save = 0;
  // Flood watch: messages in the current second.
  int64_t second_start = 0;
  int in_second = 0;
  // Scenario steps still to send and when the next is due.
  std::deque<ScenarioStep> scenario;
  // Set from the next step's delay each time a step is sent, so delays count from the step before.
  int64_t scenario_due = 0;
  bool overflowed = false;

  void Deliver(std::vector<uint8_t> record) override { server->SendRecord(*this, record); }
};

GameServer::GameServer(platform::EventLoop& loop, const Log& log, TransferDesk& desk,
                       CharacterStore& characters, GameWorld& world, Options options, Limits limits)
    : ServerBase(loop, log, "game", limits),
      desk_(desk),
      characters_(characters),
      world_(world),
      options_(std::move(options)),
      pulse_(loop, 20) {
  pulse_.OnTimer = [this] { Pulse(); };
  pulse_.SetEnabled(true);
  last_tick_ = NowMs();
}

GameServer::~GameServer() {
  pulse_.SetEnabled(false);
  Stop();  // runs Ending() for every connection while this object still exists
}

std::unique_ptr<ServerBase::Connection> GameServer::NewConnection() {
  auto s = std::make_unique<Session>();
  s->server = this;
  return s;
}

template <class T>
void GameServer::SendMessage(Session& s, const T& message) {
  SendRecord(s, net::WriteMessage(message));
}

void GameServer::SendRecord(Session& s, const std::vector<uint8_t>& record) {
  // A client that takes nothing must not make the server hold ever more for it: once too much
  // waits, nothing more is queued and the next pulse lets it go (not here: this runs inside
  // the world's own loops, which must not see a player leave under them).
  if (s.ending || s.overflowed) return;
  Send(s, FrameRecord(record, s.sequence));
  // Runs 0..9999 and starts over. It moves only when a record was really queued, so a dropped
  // record leaves no gap.
  s.sequence = (s.sequence + 1) % 10000;
  // Tested after queuing, so the record that crosses the limit still goes out and the ones after
  // it are dropped.
  if (Queued(s) > options_.max_queued_bytes) s.overflowed = true;
}

void GameServer::Refuse(Session& s, uint8_t code, size_t size, const std::string& why) {
  ++refused_;
  ++s.refusals;
  if (s.logged_refusals < kLoggedRefusals) {
    ++s.logged_refusals;
    Note(s,
         "refused message code " + std::to_string(code) + " (" + std::to_string(size) +
             " bytes): " + why +
             (s.logged_refusals == kLoggedRefusals ? " (further refusals are only counted)" : ""));
  }
}

void GameServer::Status(Session& s, const char* utf8_text) {
  net::SStatusText t;
  t.where = 3;
  t.text = platform::K(utf8_text);
  SendMessage(s, t);
}

void GameServer::Received(Connection& connection, std::span<const uint8_t> bytes) {
  Session& s = static_cast<Session&>(connection);
  if (!s.messages.Put(bytes)) {
    End(s, "flooding: more than the receive buffer holds");
    return;
  }
  // Discarded is a running total for the connection, so the difference gives the frames broken in
  // this batch. They are reported as one refusal, with code 0 and size 0, because there is no
  // message to name.
  const int32_t broken_before = s.messages.Discarded();
  for (std::vector<uint8_t> m = s.messages.Next(NowMs()); !m.empty() && !s.ending;
       m = s.messages.Next(NowMs())) {
    const int64_t now = NowMs();
    // The window opens with the first message after the last one ran out. With a limit of 50, the
    // fiftieth message in it is still handled and the next ends the connection.
    if (now - s.second_start >= 1000) {
      s.second_start = now;
      s.in_second = 0;
    }
    if (++s.in_second > options_.max_messages_per_second) {
      End(s, "flooding: more than " + std::to_string(options_.max_messages_per_second) +
                 " messages in a second");
      return;
    }
    ++handled_;
    Handle(s, m);
  }
  if (const int32_t broken = s.messages.Discarded() - broken_before; broken > 0 && !s.ending)
    Refuse(s, 0, 0, std::to_string(broken) + " broken frame(s) dropped");
}

// Needs at least one byte in m; Received stops at an empty message and so never passes one.
// Quitting is taken in every phase, before the phase is looked at.
void GameServer::Handle(Session& s, std::span<const uint8_t> m) {
  const uint8_t code = m[0];
  if (code == net::CQuit::kCodes[0]) {
    End(s, "the client quit");
    return;
  }
  switch (s.phase) {
    case Phase::kHello:
      if (code == net::CGameHello::kCodes[0]) {
        Hello(s);
      } else {
        Refuse(s, code, m.size(), "the game hello must come first");
      }
      return;
    case Phase::kRejected:
      Refuse(s, code, m.size(), "no log-on came before this connection");
      return;
    case Phase::kSelect:
      if (code == net::CCreateCharacter::kCodes[0])
        Create(s, m);
      else if (code == net::CDeleteCharacter::kCodes[0])
        Delete(s, m);
      else if (code == net::CSelectCharacter::kCodes[0])
        Select(s, m);
      else
        Refuse(s, code, m.size(), "not taken during the character selection");
      return;
    case Phase::kPlaying:
      Play(s, m);
      return;
  }
}

void GameServer::Hello(Session& s) {
  // The hello's own content is not read: the account comes from the transfer desk, which matches
  // the connection's address with a recent log-on.
  const std::optional<std::string> account = desk_.Claim(s.socket->Address(), NowMs());
  if (!account) {
    // Nobody logged on from this address just before: there is nothing to play with.
    s.phase = Phase::kRejected;
    Note(s, "game hello from " + s.socket->Address() + " without a log-on: refused");
    net::SClosingNotice notice;
    notice.text = platform::K("먼저 로그인 서버에 접속해 주세요.");
    SendMessage(s, notice);
    return;
  }
  s.account = *account;
  s.phase = Phase::kSelect;
  Note(s, "account \"" + Printable(s.account, 24) + "\" arrived from the log-on server");
  net::SShowWindow hide_logon;
  hide_logon.window = 1;
  hide_logon.show = 0;
  SendMessage(s, hide_logon);
  net::SShowWindow show_selection;
  show_selection.window = 3;
  show_selection.show = 1;
  SendMessage(s, show_selection);
  SendList(s);
}

// Builds "name:server,name:server". Stored names contain neither ',' nor ':', so the client can
// split the list, and EntryName gets the name back from an entry the client returns.
void GameServer::SendList(Session& s) {
  net::SCharacterList list;
  const std::string& server = platform::K(options_.server_name.c_str());
  for (const CharacterRecord& c : characters_.List(s.account)) {
    if (!list.entries.empty()) list.entries += ',';
    list.entries += c.name + ":" + server;
  }
  SendMessage(s, list);
}

void GameServer::Create(Session& s, std::span<const uint8_t> m) {
  const auto request = net::ReadMessage<net::CCreateCharacter>(m);
  // The client's own checks first, then the server's.
  if (request.name.size() < 2) {
    Status(s, "케릭터 이름은 2자 이상입니다.");
    return;
  }
  if (request.name.find(',') != std::string::npos ||
      request.village.find(',') != std::string::npos) {
    Status(s, "특수문자는 사용안됩니다.");
    return;
  }
  const auto& villages = world_.Villages();
  // The village must equal one of the world's villages byte for byte. Add checks only its length,
  // so an unknown village has to be stopped here.
  if (std::find(villages.begin(), villages.end(), request.village) == villages.end()) {
    Note(s, "create refused: no village \"" + Printable(request.village, 24) + "\"");
    Status(s, "그런 마을은 없습니다.");
    return;
  }
  const CharacterStore::Create result =
      characters_.Add(s.account, request.name, request.sex ? 1 : 0, request.village);
  Note(s, "create \"" + Printable(request.name, 24) + "\": " + CreateText(result));
  switch (result) {
    case CharacterStore::Create::kOk:
      SendList(s);
      Status(s, "케릭터를 만들었습니다.");
      return;
    case CharacterStore::Create::kBadName:
      Status(s, "이름은 12자까지, 빈칸과 특수문자 없이 써 주세요.");
      return;
    case CharacterStore::Create::kTaken:
      Status(s, "이미 있는 이름입니다.");
      return;
    case CharacterStore::Create::kFull:
      Status(s, "케릭터는 여섯까지 만들 수 있습니다.");
      return;
    // Covers kFailed and kBadVillage.
    default:
      Status(s, "지금은 만들 수 없습니다.");
      return;
  }
}

void GameServer::Delete(Session& s, std::span<const uint8_t> m) {
  const std::string name = EntryName(net::ReadMessage<net::CDeleteCharacter>(m).name);
  // A character in play stays: its session goes on saving it, and without the characters row each
  // of those saves would fail. Sessions of all accounts are searched, because names are unique
  // across them.
  for (Connection* c : OpenConnections()) {
    const Session& other = static_cast<const Session&>(*c);
    if (other.phase == Phase::kPlaying && other.character == name) {
      Status(s, "접속중인 케릭터는 지울 수 없습니다.");
      return;
    }
  }
  const bool ok = characters_.Remove(s.account, name);
  Note(s, "delete \"" + Printable(name, 24) + "\": " + (ok ? "deleted" : "not this account's"));
  if (!ok) {
    Status(s, "없는 케릭터입니다.");
    return;
  }
  SendList(s);
  Status(s, "케릭터를 지웠습니다.");
}

void GameServer::Select(Session& s, std::span<const uint8_t> m) {
  const std::string name = EntryName(net::ReadMessage<net::CSelectCharacter>(m).name);
  const std::optional<CharacterRecord> record = characters_.Load(s.account, name);
  if (!record) {
    Note(s, "select \"" + Printable(name, 24) + "\": not this account's");
    Status(s, "없는 케릭터입니다.");
    return;
  }
  // Two sessions playing one character would each save their own copy, and the later save would
  // undo the earlier.
  for (Connection* c : OpenConnections()) {
    const Session& other = static_cast<const Session&>(*c);
    if (other.phase == Phase::kPlaying && other.character == name) {
      Status(s, "이미 접속중인 케릭터입니다.");
      return;
    }
  }
  net::SShowWindow hide;
  hide.window = 3;
  hide.show = 0;
  SendMessage(s, hide);
  // Phase and name are set before Enter, which gets this session as its viewer. Whatever the world
  // delivers from then on follows the record that hides the selection window.
  s.phase = Phase::kPlaying;
  s.character = name;
  s.walk_counter = 0;
  const int64_t now = NowMs();
  s.player = world_.Enter(&s, *record, now);
  // An interval of 0 or less turns the challenge off, and the same holds for the status question
  // below. Saving has no such switch.
  s.next_challenge = options_.challenge_every_ms > 0 ? now + options_.challenge_every_ms : -1;
  s.next_status = options_.status_every_ms > 0 ? now + options_.status_every_ms : -1;
  s.next_save = now + options_.save_every_ms;
  int map = 0, x = 0, y = 0;
  world_.Where(s.player, &map, &x, &y);
  Note(s, "\"" + Printable(name, 24) + "\" enters " + world_.Map(map).file + " at " +
              std::to_string(x) + "," + std::to_string(y) + " as " + std::to_string(s.player));
  if (!options_.scenario_text.empty()) {
    // Comes after Enter because the scenario text may use the identifier and position that the
    // world has just given. A text that does not parse is noted, and the player goes on without
    // it.
    ScenarioVars vars{{"id", std::to_string(s.player)},
                      {"x", std::to_string(x)},
                      {"y", std::to_string(y)},
                      {"name", name}};
    std::vector<ScenarioStep> steps;
    std::string error;
    if (ParseScenario(options_.scenario_text, vars, &steps, &error)) {
      s.scenario.assign(steps.begin(), steps.end());
      s.scenario_due = now + (s.scenario.empty() ? 0 : s.scenario.front().delay_ms);
      Note(s, "scenario of " + std::to_string(steps.size()) + " messages begins");
    } else {
      Note(s, "scenario not played: " + error);
    }
  }
}

bool GameServer::WalkCheckMatches(Session& s, std::span<const uint8_t> m) {
  // The client writes its walk counter into bytes 7..10, replaces it with the check value of
  // bytes 0..10, and every third walk checks those bytes once more.
  uint8_t b[11] = {};
  std::memcpy(b, m.data(), std::min<size_t>(m.size(), 7));
  // The counter moves on even when the check then fails. It is laid out lowest byte first, so 258
  // becomes 02 01 00 00. Counters 0 and 1 are checked once; counter 2 brings walk_counter to 3, so
  // that walk is checked twice.
  const uint32_t counter = s.walk_counter++;
  for (int i = 0; i < 4; ++i) b[7 + i] = static_cast<uint8_t>(counter >> (8 * i));
  uint32_t value = net::CheckValue(b, 11);
  if (s.walk_counter % 3 == 0) {
    for (int i = 0; i < 4; ++i) b[7 + i] = static_cast<uint8_t>(value >> (8 * i));
    value = net::CheckValue(b, 11);
  }
  return net::ReadMessage<net::CWalk>(m).check == value;
}

void GameServer::ChallengeAnswer(Session& s, std::span<const uint8_t> m) {
  s.walk_counter = 0;  // the client starts counting again when it answers
  if (!s.challenge_open) {
    Refuse(s, m[0], m.size(), "a challenge answer without a challenge");
    return;
  }
  // Closed before the answer is judged, so each challenge takes one answer. It also stops the
  // timeout in Pulse.
  s.challenge_open = false;
  const auto a = net::ReadMessage<net::CChallengeAnswer>(m);
  // own_check covers the answer's first 17 bytes. A shorter message leaves zeros here, but the
  // size test below refuses it anyway. block_check shows that the client worked on the 16 bytes it
  // was sent.
  uint8_t own[17] = {};
  std::memcpy(own, m.data(), std::min<size_t>(m.size(), 17));
  const bool ok = m.size() >= 21 && a.first == s.challenge_first &&
                  a.second == s.challenge_second &&
                  a.block_check == net::CheckValue(s.challenge_block.data(), 16) &&
                  a.own_check == net::CheckValue(own, 17);
  if (!ok) {
    Refuse(s, m[0], m.size(), "wrong answer to the challenge");
    End(s, "failed the challenge");
  }
}

void GameServer::Play(Session& s, std::span<const uint8_t> m) {
  const uint8_t code = m[0];
  switch (code) {
    case 11: {  // walk: the check value is this connection's business, the step the world's
      ++s.walks;
      // A message under 11 bytes is refused before WalkCheckMatches runs, so it does not move the
      // walk counter.
      if (m.size() < 11 || !WalkCheckMatches(s, m)) {
        Refuse(s, code, m.size(), "walk with a wrong check value");
        const auto walk = net::ReadMessage<net::CWalk>(m);
        int map = 0, x = 0, y = 0;
        world_.Where(s.player, &map, &x, &y);
        // The refused step never reaches the world, so the client is put back where the world has
        // it. It keeps the direction it asked for if that is 0..7, otherwise it gets 4.
        net::SCharacterPlaced back;
        back.id = s.player;
        back.direction = walk.direction < 8 ? walk.direction : 4;
        back.x = static_cast<uint16_t>(x);
        back.y = static_cast<uint16_t>(y);
        SendMessage(s, back);
        return;
      }
      break;
    }
    case 31: {
      const auto a = net::ReadMessage<net::CStatusAnswer>(m);
      if (a.question == 1 && a.answer == 0) Note(s, "status: the client lacks the South map files");
      return;
    }
    case 36:
      ChallengeAnswer(s, m);
      return;
    default:
      break;
  }
  // Everything not answered above is for the world, which returns a reason when it refuses and an
  // empty string when it does not.
  const std::string refusal = world_.Handle(s.player, m, NowMs());
  if (!refusal.empty()) Refuse(s, code, m.size(), refusal);
}

void GameServer::Pulse() {
  const int64_t now = NowMs();
  if (now - last_tick_ >= options_.tick_ms) {
    // Set to the present time, not moved on by tick_ms, so a late pulse gives one tick and no
    // burst to catch up.
    last_tick_ = now;
    world_.Tick(now);
  }
  desk_.Expire(now);
  for (Connection* c : OpenConnections()) {
    Session& s = static_cast<Session&>(*c);
    // Comes before the phase test because a client can also stop reading during the selection.
    if (s.overflowed) {
      End(s, "not reading: more than " + std::to_string(options_.max_queued_bytes >> 10) +
                 " KiB waiting to be sent");
      continue;
    }
    if (s.phase != Phase::kPlaying) continue;
    // Sends every step that is due. With delays of 0, 0 and 500 the first two go out in the same
    // pulse and the third 500 ms after them.
    while (!s.ending && !s.scenario.empty() && now >= s.scenario_due) {
      SendRecord(s, s.scenario.front().record);
      s.scenario.pop_front();
      if (!s.scenario.empty()) s.scenario_due = now + s.scenario.front().delay_ms;
    }
    if (s.challenge_open && now - s.challenge_sent >= options_.challenge_answer_ms) {
      End(s, "no answer to the challenge");
      continue;
    }
    // A new challenge waits while one is open, since the session remembers only one set of
    // expected values. The interval runs from sending, not from the answer.
    if (s.next_challenge >= 0 && now >= s.next_challenge && !s.challenge_open) {
      s.next_challenge = now + options_.challenge_every_ms;
      net::SChallenge ch;
      ch.first = s.challenge_first = NextRandom(&challenge_seed_);
      ch.second = s.challenge_second = NextRandom(&challenge_seed_);
      for (auto& b : s.challenge_block) b = static_cast<uint8_t>(NextRandom(&challenge_seed_));
      ch.block = s.challenge_block;
      s.challenge_open = true;
      s.challenge_sent = now;
      SendMessage(s, ch);
    }
    if (s.next_status >= 0 && now >= s.next_status) {
      s.next_status = now + options_.status_every_ms;
      net::SStatusQuestion q;
      q.question = s.next_question;
      // The questions alternate: 1, 2, 1 and so on.
      s.next_question = s.next_question == 1 ? 2 : 1;
      SendMessage(s, q);
    }
    if (now >= s.next_save) {
      s.next_save = now + options_.save_every_ms;
      Save(s);
    }
  }
}

// Takes a snapshot and leaves the player in the world. A failed save is only noted; play goes on
// and the next interval tries again.
void GameServer::Save(Session& s) {
  if (s.phase != Phase::kPlaying || s.player == 0) return;
  if (!characters_.Save(world_.Snapshot(s.player)))
    Note(s, "could not store \"" + Printable(s.character, 24) + "\"");
}

void GameServer::SaveAll() {
  for (Connection* c : OpenConnections()) Save(static_cast<Session&>(*c));
}

int GameServer::Playing() const { return static_cast<int>(world_.Players()); }

// Leave takes the player out of the world and returns its last state, which is stored unless its
// name is empty. Clearing the identifier keeps a later Save or a second call from using a player
// that is gone. The name stays for Summary.
void GameServer::Ending(Connection& connection) {
  Session& s = static_cast<Session&>(connection);
  if (s.phase == Phase::kPlaying && s.player != 0) {
    const CharacterRecord r = world_.Leave(s.player);
    if (!r.name.empty() && !characters_.Save(r))
      Note(s, "could not store \"" + Printable(s.character, 24) + "\"");
    s.player = 0;
  }
}

std::string GameServer::Summary(const Connection& connection) const {
  const Session& s = static_cast<const Session&>(connection);
  std::string out =
      s.account.empty() ? "no account" : "account \"" + Printable(s.account, 24) + "\"";
  if (!s.character.empty()) out += ", played \"" + Printable(s.character, 24) + "\"";
  out += ", " + std::to_string(s.walks) + " walks, " + std::to_string(s.refusals) + " refused";
  return out;
}

}  // namespace devserver
