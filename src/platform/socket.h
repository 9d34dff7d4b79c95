// Non-blocking TCP over the event loop, with events in the manner of the window toolkit's
// client socket: connect, write, read, disconnect and error (Windows Sockets error numbers).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/event_loop.h"

namespace platform {

class Timer;

// Windows Sockets error numbers that the programs show or act on.
namespace wsa {
constexpr int kInterrupted = 10004, kAccess = 10013, kInvalid = 10022, kTooManyFiles = 10024,
              kWouldBlock = 10035, kInProgress = 10036, kAlready = 10037, kAddrInUse = 10048,
              kAddrNotAvail = 10049, kNetDown = 10050, kNetUnreachable = 10051,
              kConnAborted = 10053, kConnReset = 10054, kNoBuffers = 10055, kNotConnected = 10057,
              kTimedOut = 10060, kConnRefused = 10061, kHostDown = 10064, kHostUnreachable = 10065,
              kHostNotFound = 11001, kTryAgain = 11002;
}  // namespace wsa

// Dotted IPv4 text for a host name ("localhost", "127.0.0.1", a DNS name); empty when unknown.
std::optional<std::string> LookupHost(const std::string& name);

// This computer's address: of the IPv4 addresses its host name resolves to, the last one;
// "127.0.0.1" when the name does not resolve.
std::string LocalAddress();

class ClientSocket {
 public:
  explicit ClientSocket(EventLoop& loop);
  ~ClientSocket();
  ClientSocket(const ClientSocket&) = delete;
  ClientSocket& operator=(const ClientSocket&) = delete;

  // Set while inactive; used by the next open. A host name is looked up at open. For a
  // connection taken by a ListenSocket they are the peer's dotted address and port.
  void SetAddress(const std::string& address) { address_ = address; }
  const std::string& Address() const { return address_; }
  void SetPort(int port) { port_ = port; }
  int Port() const { return port_; }
  // Give up a connect that has not completed after this long (error 10060).
  void SetConnectTimeoutMs(int ms) { connect_timeout_ms_ = ms; }

  // Active := true starts a connect and returns; false when it cannot even start (the text
  // says why). Success comes as OnConnect, failure as OnError. Active := false closes.
  bool SetActive(bool on);
  bool Active() const { return fd_ >= 0; }
  bool Connected() const { return connected_; }
  const std::string& StartError() const { return start_error_; }

  // Bytes the system accepted now, or -1 when none. Never blocks. When not everything was
  // taken, OnWrite follows once sending may resume.
  int SendBuf(const void* data, int count);
  bool SendText(const std::string& text);
  // Bytes copied (at most capacity), or -1 when none are waiting or on error.
  int ReceiveBuf(void* area, int capacity);
  std::string ReceiveText();
  // Closes from anywhere, inside an event handler too; OnDisconnect follows when connected.
  void Close();

  std::function<void()> OnConnect;
  std::function<void()> OnWrite;
  std::function<void()> OnRead;
  std::function<void()> OnDisconnect;
  // The handler may set the code to 0 to say it dealt with the error. The socket closes after
  // an error either way.
  std::function<void(int& code)> OnError;

 private:
  friend class ListenSocket;
  void Adopt(int fd);
  void OnReady(short revents);
  void Fail(int wsa_code);
  void Release(bool notify);
  void UpdateWatch();

  EventLoop& loop_;
  std::string address_;
  int port_ = 0;
  int fd_ = -1;
  bool connected_ = false;
  bool want_write_ = false;
  int connect_timeout_ms_ = 20000;
  EventLoop::WatchId watch_ = 0;
  std::unique_ptr<Timer> connect_timer_;
  std::string start_error_;
  std::shared_ptr<bool> alive_;
};

// A non-blocking listening socket, for our own servers and tests.
class ListenSocket {
 public:
  explicit ListenSocket(EventLoop& loop);
  ~ListenSocket();
  ListenSocket(const ListenSocket&) = delete;
  ListenSocket& operator=(const ListenSocket&) = delete;

  // Port 0 takes a free port; Port() then tells which. False with LastError() on failure.
  bool Listen(const std::string& address, int port);
  void Close();
  int Port() const { return port_; }
  const std::string& LastError() const { return error_; }

  // Each accepted connection, already connected, owned by the handler.
  std::function<void(std::unique_ptr<ClientSocket>)> OnAccept;

 private:
  void OnReady(short revents);
  EventLoop& loop_;
  int fd_ = -1;
  int port_ = 0;
  EventLoop::WatchId watch_ = 0;
  std::string error_;
};

}  // namespace platform
