#include "platform/socket.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/socket_sys.h"

namespace platform {
namespace {

// Members are destroyed in reverse order, so the accepted sockets and the server go before the
// loop they were built on.
struct Loopback : ::testing::Test {
  SteadyClock clock;
  EventLoop loop{clock};
  ListenSocket server{loop};
  std::vector<std::unique_ptr<ClientSocket>> accepted;

  void SetUp() override {
    // Port 0 lets the system pick a free port; the tests read it back with server.Port().
    ASSERT_TRUE(server.Listen("127.0.0.1", 0)) << server.LastError();
    // The handler owns the new socket and must store it, or the server's end would be destroyed on
    // return.
    server.OnAccept = [this](std::unique_ptr<ClientSocket> s) { accepted.push_back(std::move(s)); };
  }
};

TEST_F(Loopback, ConnectWriteAndReadAcrossTwoReads) {
  ClientSocket client(loop);
  bool connected = false, writable = false;
  std::string got;
  client.OnConnect = [&] { connected = true; };
  client.OnWrite = [&] { writable = true; };
  client.SetAddress("localhost");  // looked up
  client.SetPort(server.Port());
  ASSERT_TRUE(client.SetActive(true));
  // Waits for both ends, since accepted[0] is used below and the client may connect before the
  // server has accepted.
  ASSERT_TRUE(loop.RunUntil([&] { return connected && writable && !accepted.empty(); }));

  // The server writes one message in two parts with a pause; the client reads both.
  client.OnRead = [&] {
    char buf[4096];
    int n = client.ReceiveBuf(buf, sizeof buf);
    // A negative count would turn into a huge length in append.
    if (n > 0) got.append(buf, n);
  };
  ASSERT_EQ(accepted[0]->SendBuf("(hello ", 7), 7);
  // Holding back the second part until all 7 bytes are in forces two reads: 7, then 7 + 6 = 13.
  ASSERT_TRUE(loop.RunUntil([&] { return got.size() == 7; }));
  ASSERT_EQ(accepted[0]->SendBuf("world)", 6), 6);
  ASSERT_TRUE(loop.RunUntil([&] { return got.size() == 13; }));
  EXPECT_EQ(got, "(hello world)");

  // And the other way.
  std::string server_got;
  accepted[0]->OnRead = [&] { server_got += accepted[0]->ReceiveText(); };
  EXPECT_TRUE(client.SendText("ping"));
  ASSERT_TRUE(loop.RunUntil([&] { return server_got == "ping"; }));
}

TEST_F(Loopback, PeerCloseGivesDisconnectOnce) {
  ClientSocket client(loop);
  int disconnects = 0, errors = 0;
  client.OnDisconnect = [&] { ++disconnects; };
  client.OnError = [&](int&) { ++errors; };
  client.SetAddress("127.0.0.1");
  client.SetPort(server.Port());
  ASSERT_TRUE(client.SetActive(true));
  ASSERT_TRUE(loop.RunUntil([&] { return client.Connected() && !accepted.empty(); }));
  accepted[0]->Close();
  ASSERT_TRUE(loop.RunUntil([&] { return disconnects > 0; }));
  // The condition never holds, so the loop runs to its limit of 50, giving a second disconnect the
  // chance to show.
  loop.RunUntil([] { return false; }, 50);
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(errors, 0);
  EXPECT_FALSE(client.Active());
  EXPECT_EQ(client.SendBuf("x", 1), -1);
}

TEST_F(Loopback, ClosedPortGivesConnectionRefused) {
  // Read before Close, while the server still has its port.
  const int port = server.Port();
  server.Close();
  ClientSocket client(loop);
  int code = 0, disconnects = 0;
  client.OnError = [&](int& c) {
    // Copied before the reference is cleared, because the wait below watches `code`.
    code = c;
    c = 0;
  };
  client.OnDisconnect = [&] { ++disconnects; };
  client.SetAddress("127.0.0.1");
  client.SetPort(port);
  ASSERT_TRUE(client.SetActive(true));
  ASSERT_TRUE(loop.RunUntil([&] { return code != 0; }));
  EXPECT_EQ(code, wsa::kConnRefused);
  EXPECT_FALSE(client.Active());
  EXPECT_EQ(disconnects, 0);  // never connected

  // The same object connects again once the port listens.
  ListenSocket again(loop);
  ASSERT_TRUE(again.Listen("127.0.0.1", port)) << again.LastError();
  ASSERT_TRUE(client.SetActive(true));
  EXPECT_TRUE(loop.RunUntil([&] { return client.Connected(); }));
}

TEST_F(Loopback, UnknownHostAndBadSettings) {
  ClientSocket client(loop);
  int code = 0;
  client.OnError = [&](int& c) { code = c; };
  client.SetPort(server.Port());
  // A missing address fails at once, with the reason in StartError; an unknown host is only found
  // later and comes through OnError.
  EXPECT_FALSE(client.SetActive(true));  // no address: cannot even start
  EXPECT_FALSE(client.StartError().empty());
  client.SetAddress("no-such-host.invalid");
  ASSERT_TRUE(client.SetActive(true));
  ASSERT_TRUE(loop.RunUntil([&] { return code != 0; }, 10000));
  EXPECT_EQ(code, wsa::kHostNotFound);
}

TEST_F(Loopback, SocketDeletedInsideItsOwnReadHandler) {
  auto client = std::make_unique<ClientSocket>(loop);
  client->SetAddress("127.0.0.1");
  client->SetPort(server.Port());
  bool read = false;
  client->OnRead = [&] {
    // Set before the reset, after which the handler's own captures may be gone.
    read = true;
    client.reset();
  };
  ASSERT_TRUE(client->SetActive(true));
  ASSERT_TRUE(loop.RunUntil([&] { return !accepted.empty() && client->Connected(); }));
  accepted[0]->SendText("bye");
  // Looks only at `read`, as `client` is null once the handler has run.
  ASSERT_TRUE(loop.RunUntil([&] { return read; }));
  EXPECT_EQ(client, nullptr);
  loop.RunUntil([] { return false; }, 30);  // nothing left to call back into
}

#ifndef _WIN32
// POSIX reports errno values; the programs show Windows Sockets numbers.
TEST(WsaErrorTest, ErrnoValuesMapToWindowsNumbers) {
  // The numbers are written out, so this does not lean on the wsa constants.
  EXPECT_EQ(WsaErrorFromErrno(ECONNREFUSED), 10061);
  EXPECT_EQ(WsaErrorFromErrno(ECONNABORTED), 10053);
  EXPECT_EQ(WsaErrorFromErrno(ECONNRESET), 10054);
  EXPECT_EQ(WsaErrorFromErrno(ETIMEDOUT), 10060);
  EXPECT_EQ(WsaErrorFromErrno(EHOSTUNREACH), 10065);
  EXPECT_EQ(WsaErrorFromErrno(ENETUNREACH), 10051);
}
#endif

}  // namespace
}  // namespace platform
