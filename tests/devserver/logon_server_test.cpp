#include "devserver/logon_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devserver/account_store.h"
#include "devserver/game_frames.h"
#include "helpers.h"
#include "net/client_messages.h"
#include "net/connection.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace devserver::test {
namespace {

struct LogOnServerTest : ::testing::Test {
  TempDir tmp;
  platform::SteadyClock clock;
  platform::EventLoop loop{clock};
  LogLines logs;
  AccountStore accounts{(tmp / "data").string()};
  TransferDesk desk;
  std::unique_ptr<LogOnServer> server;

  void Start(LogOnServer::Options options = {}) {
    ASSERT_TRUE(accounts.Ok()) << accounts.Error();
    options.game_port = 4321;
    server = std::make_unique<LogOnServer>(loop, logs.log, accounts, desk, options);
    std::string error;
    ASSERT_TRUE(server->Start("127.0.0.1", 0, &error)) << error;
  }

  // The game client's own transport: connects, sends a log-on request when asked, and keeps the
  // server's records.
  struct Client {
    net::TConnection connection;
    std::vector<std::vector<uint8_t>> records;
    bool connected = false, closed = false;
    explicit Client(platform::EventLoop& loop) : connection(loop) {
      connection.OnConnect = [this] { connected = true; };
      connection.OnDisconnect = [this] { closed = true; };
      connection.OnMessage = [this](std::span<const uint8_t> r) {
        records.emplace_back(r.begin(), r.end());
        return true;
      };
    }
  };

  std::unique_ptr<Client> Connect() {
    auto c = std::make_unique<Client>(loop);
    EXPECT_TRUE(c->connection.Connect("127.0.0.1", server->Port()));
    EXPECT_TRUE(loop.RunUntil([&] { return c->connected || c->closed; }, 5000));
    // The client sends no message of a code within 250 ms of the last one of that code, and
    // its clock starts with the program: give it that gap.
    WaitGapForTheSameCode();
    return c;
  }

  // Sends one log-on request and waits for the answer.
  std::vector<uint8_t> LogOn(Client& c, const std::string& account, const std::string& password) {
    net::CLogOn request;
    request.account = account;
    request.password = password;
    const size_t before = c.records.size();
    EXPECT_TRUE(c.connection.Send(request));
    EXPECT_TRUE(loop.RunUntil([&] { return c.records.size() > before; }, 5000));
    return c.records.size() > before ? c.records.back() : std::vector<uint8_t>{};
  }

  void WaitGapForTheSameCode() {
    loop.RunUntil([] { return false; }, 300);
  }
};

TEST_F(LogOnServerTest, AFirstLogOnMakesTheAccountAndSendsThePlayerOnToTheGameServer) {
  Start();
  auto client = Connect();
  const auto answer = LogOn(*client, "guard", "secret1");
  ASSERT_GE(answer.size(), 3u);
  ASSERT_EQ(answer[2], 254);
  const auto accepted = net::ReadMessage<net::SLogOnAccepted>(answer);
  EXPECT_EQ(accepted.address, "127.0.0.1");
  EXPECT_EQ(accepted.port, 4321u);
  EXPECT_EQ(accepted.first, "");
  client->connection.Disconnect();  // the client moves on, as the game does
  // The game server takes the account from the desk by the client's address.
  EXPECT_EQ(desk.Claim("127.0.0.1", clock.NowMs()), std::optional<std::string>("guard"));
  EXPECT_TRUE(accounts.Exists("guard"));
  EXPECT_EQ(server->LogOns(), 1);

  // A wrong password is refused with a text for the log-on window; the right one goes through.
  auto again = Connect();
  const auto refusal = LogOn(*again, "guard", "wrong12");
  ASSERT_GE(refusal.size(), 3u);
  ASSERT_EQ(refusal[2], 2);
  const auto text = net::ReadMessage<net::SStatusText>(refusal);
  EXPECT_EQ(text.where, 1);
  EXPECT_EQ(text.text, platform::K("비밀번호가 틀립니다."));
  WaitGapForTheSameCode();
  EXPECT_EQ(LogOn(*again, "guard", "secret1")[2], 254);

  // The password never reaches the log; the account name does.
  const std::string all = logs.All();
  EXPECT_EQ(all.find("secret1"), std::string::npos);
  EXPECT_EQ(all.find("wrong12"), std::string::npos);
  EXPECT_NE(all.find("guard"), std::string::npos);
}

TEST_F(LogOnServerTest, WithoutAccountCreationAnUnknownNameIsRefused) {
  LogOnServer::Options options;
  options.create_accounts = false;
  Start(options);
  auto client = Connect();
  const auto answer = LogOn(*client, "nobody", "secret1");
  ASSERT_GE(answer.size(), 3u);
  EXPECT_EQ(answer[2], 2);
  EXPECT_FALSE(accounts.Exists("nobody"));
}

TEST_F(LogOnServerTest, VersionRefusalAndClosingNoticeForTests) {
  struct Case {
    bool refuse;
    std::string closing;
    uint8_t code;
  };
  for (const Case& c : {Case{true, "", 255}, Case{false, "Closed for repairs", 252}}) {
    LogOnServer::Options options;
    options.refuse_version = c.refuse;
    options.closing_text = c.closing;
    Start(options);
    auto client = Connect();
    ASSERT_TRUE(loop.RunUntil([&] { return !client->records.empty(); }, 5000)) << logs.All();
    ASSERT_GE(client->records[0].size(), 3u);
    EXPECT_EQ(client->records[0][2], c.code);
    if (c.code == 255) {
      EXPECT_EQ(net::ReadMessage<net::SVersionCheck>(client->records[0]).refused, 1);
    } else {
      EXPECT_EQ(net::ReadMessage<net::SClosingNotice>(client->records[0]).text, c.closing);
    }
    client->connection.Disconnect();
    server->Stop();
  }
}

TEST_F(LogOnServerTest, GarbageAndOtherMessagesAreRefusedWithoutHarmingOthers) {
  Start();
  // A raw socket that sends garbage, a broken frame and a frame of another message.
  platform::ClientSocket raw(loop);
  raw.SetAddress("127.0.0.1");
  raw.SetPort(server->Port());
  ASSERT_TRUE(raw.SetActive(true));
  ASSERT_TRUE(loop.RunUntil([&] { return raw.Connected(); }, 5000));
  const std::string junk = "garbage ((( not a frame )))";
  raw.SendBuf(junk.data(), static_cast<int>(junk.size()));
  std::vector<uint8_t> hello = {0, 0, 2, 1, 0, 0};  // a game hello: not for this server
  hello[0] = static_cast<uint8_t>(hello.size() - 2);
  const auto frame = FrameRecord(hello, 0);
  raw.SendBuf(frame.data(), static_cast<int>(frame.size()));
  loop.RunUntil([] { return false; }, 200);

  // Another client logs on all the same.
  auto client = Connect();
  EXPECT_EQ(LogOn(*client, "other", "secret1")[2], 254);
  EXPECT_NE(logs.All().find("refused message code 2"), std::string::npos);
}

}  // namespace
}  // namespace devserver::test
