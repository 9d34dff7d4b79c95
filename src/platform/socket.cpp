#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

int WsaErrorFromErrno(int err) {
  switch (err) {
    case EINTR:
      return wsa::kInterrupted;
    case EACCES:
    case EPERM:
      return wsa::kAccess;
    case EINVAL:
      return wsa::kInvalid;
    case EMFILE:
    case ENFILE:
      return wsa::kTooManyFiles;
    case EAGAIN:
      return wsa::kWouldBlock;
    case EINPROGRESS:
      return wsa::kInProgress;
    case EALREADY:
      return wsa::kAlready;
    case EADDRINUSE:
      return wsa::kAddrInUse;
    case EADDRNOTAVAIL:
      return wsa::kAddrNotAvail;
    case ENETDOWN:
      return wsa::kNetDown;
    case ENETUNREACH:
      return wsa::kNetUnreachable;
    case ECONNABORTED:
      return wsa::kConnAborted;
    case ECONNRESET:
    case EPIPE:
      return wsa::kConnReset;
    case ENOBUFS:
    case ENOMEM:
      return wsa::kNoBuffers;
    case ENOTCONN:
      return wsa::kNotConnected;
    case ETIMEDOUT:
      return wsa::kTimedOut;
    case ECONNREFUSED:
      return wsa::kConnRefused;
    case EHOSTDOWN:
      return wsa::kHostDown;
    case EHOSTUNREACH:
      return wsa::kHostUnreachable;
    default:
      return wsa::kConnAborted;
  }
}

std::optional<std::string> LookupHost(const std::string& name) {
  in_addr a{};
  if (inet_pton(AF_INET, name.c_str(), &a) == 1) return name;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &res) != 0 || !res) return std::nullopt;
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr, buf, sizeof buf);
  freeaddrinfo(res);
  return std::string(buf);
}

std::string LocalAddress() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return "127.0.0.1";
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) return "127.0.0.1";
  std::string last = "127.0.0.1";
  for (addrinfo* a = res; a; a = a->ai_next) {
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, buf, sizeof buf);
    last = buf;
  }
  freeaddrinfo(res);
  return last;
}

namespace {
void SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}
}  // namespace

ClientSocket::ClientSocket(EventLoop& loop) : loop_(loop), alive_(std::make_shared<bool>(true)) {}

ClientSocket::~ClientSocket() {
  *alive_ = false;
  Release(false);
}

bool ClientSocket::SetActive(bool on) {
  if (!on) {
    Close();
    return true;
  }
  if (fd_ >= 0) return true;
  start_error_.clear();
  if (address_.empty() || port_ <= 0 || port_ > 65535) {
    start_error_ = "no address or port to connect to";
    return false;
  }
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    start_error_ = std::string("cannot make a socket: ") + std::strerror(errno);
    return false;
  }
  SetNonBlocking(fd);
  fd_ = fd;
  connected_ = false;
  want_write_ = false;
  watch_ = loop_.AddWatch(fd_, POLLOUT, [this](short r) { OnReady(r); });

  auto alive = alive_;
  auto ip = LookupHost(address_);
  if (!ip) {
    loop_.Post([this, alive] {
      if (*alive && fd_ >= 0 && !connected_) Fail(wsa::kHostNotFound);
    });
    return true;
  }
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port_));
  inet_pton(AF_INET, ip->c_str(), &sa.sin_addr);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0 && errno != EINPROGRESS) {
    // Refused at once (loopback does this): reported like any other failure, as an event.
    const int code = WsaErrorFromErrno(errno);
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
        connect_timer_->SetEnabled(false);
        if (fd_ >= 0 && !connected_) Fail(wsa::kTimedOut);
      };
    }
    connect_timer_->SetInterval(connect_timeout_ms_);
    connect_timer_->SetEnabled(true);
  }
  return true;
}

void ClientSocket::Adopt(int fd) {
  SetNonBlocking(fd);
  fd_ = fd;
  connected_ = true;
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  char text[INET_ADDRSTRLEN] = {};
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0 &&
      peer.sin_family == AF_INET && ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text))
    address_ = text;
  port_ = ntohs(peer.sin_port);
  watch_ = loop_.AddWatch(fd_, POLLIN, [this](short r) { OnReady(r); });
}

void ClientSocket::UpdateWatch() {
  if (fd_ < 0) return;
  short ev = connected_ ? POLLIN : POLLOUT;
  if (connected_ && want_write_) ev |= POLLOUT;
  loop_.SetWatchEvents(watch_, ev);
}

void ClientSocket::Release(bool notify) {
  if (connect_timer_) connect_timer_->SetEnabled(false);
  if (fd_ < 0) return;
  loop_.RemoveWatch(watch_);
  ::close(fd_);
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
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) < 0) err = errno;
    if (err != 0) {
      Fail(WsaErrorFromErrno(err));
      return;
    }
    if (!(revents & POLLOUT)) return;
    connected_ = true;
    if (connect_timer_) connect_timer_->SetEnabled(false);
    UpdateWatch();
    if (OnConnect) OnConnect();
    if (*alive && connected_ && OnWrite) OnWrite();
    return;
  }
  if (revents & (POLLIN | POLLHUP | POLLERR)) {
    char probe;
    ssize_t n = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
      if (OnRead) OnRead();
    } else if (n == 0) {
      Close();
      return;
    } else if (errno != EAGAIN && errno != EINTR) {
      Fail(WsaErrorFromErrno(errno));
      return;
    }
  }
  if (!*alive || fd_ < 0) return;
  if ((revents & POLLOUT) && want_write_) {
    want_write_ = false;
    UpdateWatch();
    if (OnWrite) OnWrite();
  }
}

int ClientSocket::SendBuf(const void* data, int count) {
  if (fd_ < 0 || !connected_ || count < 0) return -1;
  if (count == 0) return 0;
  ssize_t n = ::send(fd_, data, static_cast<size_t>(count), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n >= 0) {
    if (n < count) {
      want_write_ = true;
      UpdateWatch();
    }
    return static_cast<int>(n);
  }
  if (errno == EAGAIN || errno == EINTR) {
    want_write_ = true;
    UpdateWatch();
    return -1;
  }
  // Reported on the next round, outside the caller's send.
  const int code = WsaErrorFromErrno(errno);
  auto alive = alive_;
  loop_.Post([this, alive, code] {
    if (*alive && fd_ >= 0) Fail(code);
  });
  return -1;
}

bool ClientSocket::SendText(const std::string& text) {
  return SendBuf(text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
}

int ClientSocket::ReceiveBuf(void* area, int capacity) {
  if (fd_ < 0 || !connected_ || capacity <= 0) return -1;
  ssize_t n = ::recv(fd_, area, static_cast<size_t>(capacity), MSG_DONTWAIT);
  if (n > 0) return static_cast<int>(n);
  auto alive = alive_;
  if (n == 0) {
    loop_.Post([this, alive] {
      if (*alive) Close();
    });
    return 0;
  }
  if (errno == EAGAIN || errno == EINTR) return -1;
  const int code = WsaErrorFromErrno(errno);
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
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, ip->c_str(), &sa.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0 || ::listen(fd, 128) < 0) {
    error_ =
        "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  port_ = ntohs(sa.sin_port);
  fd_ = fd;
  watch_ = loop_.AddWatch(fd_, POLLIN, [this](short r) { OnReady(r); });
  return true;
}

void ListenSocket::Close() {
  if (fd_ < 0) return;
  loop_.RemoveWatch(watch_);
  ::close(fd_);
  fd_ = -1;
}

void ListenSocket::OnReady(short) {
  for (int i = 0; i < 64 && fd_ >= 0; ++i) {
    int c = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) break;
    auto sock = std::make_unique<ClientSocket>(loop_);
    sock->Adopt(c);
    if (OnAccept) OnAccept(std::move(sock));
  }
}

}  // namespace platform
