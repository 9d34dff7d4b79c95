/*
 * Drives TCP connections as small state machines on the event loop. SetActive starts a connect and
 * watches for writability; OnReady then learns the outcome, switches to watching for data, and
 * calls the handlers. Failures met while sending or receiving are posted to the loop, so handlers
 * do not run inside the caller's own call, and closing always goes through Release. A handler may
 * delete its ClientSocket, so code that continues after one keeps a copy of alive_ and tests it
 * first. ListenSocket wraps accepted descriptors in ClientSockets that are already connected.
 */
#include "platform/socket.h"

#include "platform/socket_sys.h"

namespace platform {

std::optional<std::string> LookupHost(const std::string& name) {
  if (sys::IsDottedIpv4(name)) return name;
  // The lookup holds up the calling thread until the resolver answers; dotted text skips it.
  const auto found = sys::Ipv4AddressesOf(name);
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::string LocalAddress() {
  const std::string host = sys::HostName();
  const auto found = host.empty() ? std::vector<std::string>{} : sys::Ipv4AddressesOf(host);
  return found.empty() ? "127.0.0.1" : found.back();
}

ClientSocket::ClientSocket(EventLoop& loop) : loop_(loop), alive_(std::make_shared<bool>(true)) {}

ClientSocket::~ClientSocket() {
  *alive_ = false;
  // No OnDisconnect from the destructor. Posted calls that run later find *alive false and leave
  // the dead object alone.
  Release(false);
}

bool ClientSocket::SetActive(bool on) {
  if (!on) {
    Close();
    return true;
  }
  // An attempt still in progress counts as active too, so a second call does not start another.
  if (fd_ >= 0) return true;
  start_error_.clear();
  if (address_.empty() || port_ <= 0 || port_ > 65535) {
    start_error_ = "no address or port to connect to";
    return false;
  }
  std::string why;
  const int fd = sys::OpenTcp(why);
  if (fd < 0) {
    start_error_ = "cannot make a socket: " + why;
    return false;
  }
  fd_ = fd;
  connected_ = false;
  want_write_ = false;
  watch_ = loop_.AddWatch(fd_, watch::kWrite, [this](short r) { OnReady(r); });

  auto alive = alive_;
  auto ip = LookupHost(address_);
  if (!ip) {
    // The caller has been told true, so the failure comes on a later round as OnError. By then the
    // socket may be deleted or closed, hence the tests.
    loop_.Post([this, alive] {
      if (*alive && fd_ >= 0 && !connected_) Fail(wsa::kHostNotFound);
    });
    return true;
  }
  if (const int code = sys::StartConnect(fd_, *ip, port_); code != 0) {
    // Refused at once (loopback does this): reported like any other failure, as an event.
    loop_.Post([this, alive, code] {
      if (*alive && fd_ >= 0 && !connected_) Fail(code);
    });
    return true;
  }
  if (connect_timeout_ms_ > 0) {
    if (!connect_timer_) {
      // Made once and reused: a handler may reconnect from inside the timer's own call.
      connect_timer_ = std::make_unique<Timer>(loop_, connect_timeout_ms_);
      connect_timer_->OnTimer = [this] {
        // Turned off first, so that one attempt times out at most once.
        connect_timer_->SetEnabled(false);
        if (fd_ >= 0 && !connected_) Fail(wsa::kTimedOut);
      };
    }
    connect_timer_->SetInterval(connect_timeout_ms_);
    connect_timer_->SetEnabled(true);
  }
  return true;
}

// OnConnect is not called for a connection taken this way, as it is already up.
void ClientSocket::Adopt(int fd) {
  fd_ = fd;
  connected_ = true;
  sys::PeerAddress(fd, address_, port_);
  watch_ = loop_.AddWatch(fd_, watch::kRead, [this](short r) { OnReady(r); });
}

void ClientSocket::UpdateWatch() {
  if (fd_ < 0) return;
  // A finished connect shows as writability. Afterwards writing is watched just while a send is
  // owed, because an idle connection is nearly always writable and would keep waking the loop.
  short ev = connected_ ? watch::kRead : watch::kWrite;
  if (connected_ && want_write_) ev |= watch::kWrite;
  loop_.SetWatchEvents(watch_, ev);
}

void ClientSocket::Release(bool notify) {
  if (connect_timer_) connect_timer_->SetEnabled(false);
  if (fd_ < 0) return;
  // The watch goes before the descriptor is closed, since the system may give the same number to
  // the next socket. All state is reset before OnDisconnect, so the handler sees an inactive
  // socket, and a repeated call stops at the fd_ test.
  loop_.RemoveWatch(watch_);
  sys::CloseSocket(fd_);
  fd_ = -1;
  const bool was_connected = connected_;
  connected_ = false;
  want_write_ = false;
  if (notify && was_connected && OnDisconnect) OnDisconnect();
}

void ClientSocket::Close() { Release(true); }

void ClientSocket::Fail(int wsa_code) {
  auto alive = alive_;
  int code = wsa_code;
  if (OnError) OnError(code);
  if (*alive) Close();
}

void ClientSocket::OnReady(short revents) {
  auto alive = alive_;
  if (!connected_) {
    // A failed connect also wakes the watch, so the error is checked before writability is taken
    // as success.
    if (const int err = sys::ConnectResult(fd_); err != 0) {
      Fail(err);
      return;
    }
    if (!(revents & watch::kWrite)) return;
    connected_ = true;
    if (connect_timer_) connect_timer_->SetEnabled(false);
    UpdateWatch();
    if (OnConnect) OnConnect();
    // OnConnect may have closed or deleted the socket. Otherwise OnWrite follows as the first
    // invitation to send.
    if (*alive && connected_ && OnWrite) OnWrite();
    return;
  }
  if (revents & (watch::kRead | watch::kHangup | watch::kError)) {
    int err = 0;
    // Looks at one byte without taking it: a positive result means data for OnRead, 0 that the
    // peer has ended the stream, and -1 with err 0 that nothing is waiting after all.
    const int n = sys::Peek(fd_, err);
    if (n > 0) {
      if (OnRead) OnRead();
    } else if (n == 0) {
      Close();
      return;
    } else if (err != 0) {
      Fail(err);
      return;
    }
  }
  if (!*alive || fd_ < 0) return;
  if ((revents & watch::kWrite) && want_write_) {
    // Cleared before OnWrite, so that another short send inside the handler can set it again.
    want_write_ = false;
    UpdateWatch();
    if (OnWrite) OnWrite();
  }
}

int ClientSocket::SendBuf(const void* data, int count) {
  if (fd_ < 0 || !connected_ || count < 0) return -1;
  if (count == 0) return 0;
  int code = 0;
  const int n = sys::Send(fd_, data, count, code);
  if (n >= 0) {
    // If 600 of 1000 bytes are taken, 600 is returned and OnWrite comes later. Nothing is buffered
    // here: the caller must send the other 400 again.
    if (n < count) {
      want_write_ = true;
      UpdateWatch();
    }
    return n;
  }
  if (code == 0) {
    want_write_ = true;
    UpdateWatch();
    return -1;
  }
  // Reported on the next round, outside the caller's send.
  auto alive = alive_;
  loop_.Post([this, alive, code] {
    if (*alive && fd_ >= 0) Fail(code);
  });
  return -1;
}

bool ClientSocket::SendText(const std::string& text) {
  // False can also mean that the first part of the text was sent.
  return SendBuf(text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
}

int ClientSocket::ReceiveBuf(void* area, int capacity) {
  if (fd_ < 0 || !connected_ || capacity <= 0) return -1;
  int code = 0;
  const int n = sys::Receive(fd_, area, capacity, code);
  if (n > 0) return n;
  auto alive = alive_;
  if (n == 0) {
    // The end of the stream is returned as 0 at once, and the close waits for the loop, so the
    // caller can first use what it has read.
    loop_.Post([this, alive] {
      if (*alive) Close();
    });
    return 0;
  }
  if (code == 0) return -1;
  loop_.Post([this, alive, code] {
    if (*alive && fd_ >= 0) Fail(code);
  });
  return -1;
}

std::string ClientSocket::ReceiveText() {
  std::string out;
  char buf[4096];
  for (;;) {
    int n = ReceiveBuf(buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

ListenSocket::ListenSocket(EventLoop& loop) : loop_(loop) {}

ListenSocket::~ListenSocket() { Close(); }

bool ListenSocket::Listen(const std::string& address, int port) {
  Close();
  error_.clear();
  auto ip = LookupHost(address);
  if (!ip) {
    error_ = "unknown address " + address;
    return false;
  }
  const int fd = sys::ListenOn(*ip, port, port_, error_);
  if (fd < 0) {
    error_ = "cannot listen on " + address + ":" + std::to_string(port) + ": " + error_;
    return false;
  }
  fd_ = fd;
  watch_ = loop_.AddWatch(fd_, watch::kRead, [this](short r) { OnReady(r); });
  return true;
}

void ListenSocket::Close() {
  if (fd_ < 0) return;
  loop_.RemoveWatch(watch_);
  sys::CloseSocket(fd_);
  fd_ = -1;
}

void ListenSocket::OnReady(short) {
  // At most 64 connections a wake-up, so a burst cannot hold up the rest of the loop. fd_ is
  // tested each time because OnAccept may close the listener.
  for (int i = 0; i < 64 && fd_ >= 0; ++i) {
    const int c = sys::Accept(fd_);
    if (c < 0) break;
    auto sock = std::make_unique<ClientSocket>(loop_);
    sock->Adopt(c);
    // Without a handler the connection closes as sock goes out of scope.
    if (OnAccept) OnAccept(std::move(sock));
  }
}

}  // namespace platform
