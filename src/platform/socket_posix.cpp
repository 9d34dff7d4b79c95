/*
 * Carries out the socket operations with POSIX calls, for IPv4 alone, and turns errno values into
 * Windows Sockets numbers. A connect is split in two: StartConnect begins it, and ConnectResult
 * gives the outcome once the descriptor is ready. Send, Receive and Peek share Result, which
 * separates a real error from a call that merely has to be tried again. Opening and listening
 * report failure as system text instead of a number.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/socket.h"
#include "platform/socket_sys.h"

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
    // EWOULDBLOCK has no case of its own: on Linux it equals EAGAIN, and a duplicate label would
    // not compile.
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
      // Unlisted errors still get a nonzero number, because callers read 0 as no error.
      return wsa::kConnAborted;
  }
}

namespace sys {

namespace {
// -1 with the error, or with 0 when the call only would have blocked.
int Result(ssize_t n, int& error) {
  // The cast loses nothing, as the lengths asked for come from an int. A 0 from recv passes
  // through and marks the end of the stream.
  if (n >= 0) return static_cast<int>(n);
  error =
      (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : WsaErrorFromErrno(errno);
  return -1;
}
}  // namespace

bool IsDottedIpv4(const std::string& text) {
  in_addr a{};
  return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

std::vector<std::string> Ipv4AddressesOf(const std::string& name) {
  std::vector<std::string> out;
  addrinfo hints{};
  // Asking for IPv4 is what makes the sockaddr_in cast below valid. Naming one socket type keeps
  // an address from being listed once per type.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &res) != 0) return out;
  for (addrinfo* a = res; a; a = a->ai_next) {
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, buf, sizeof buf);
    out.push_back(buf);
  }
  freeaddrinfo(res);
  return out;
}

std::string HostName() {
  char host[256] = {};
  // One byte less than the zeroed buffer, so the name stays terminated even if it is cut short.
  return gethostname(host, sizeof host - 1) == 0 ? host : "";
}

int OpenTcp(std::string& error) {
  // Non-blocking keeps connect from stalling the loop; close-on-exec keeps the descriptor out of
  // programs started later.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  int one = 1;
  // Small messages go out at once instead of waiting to be joined with later ones.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

void CloseSocket(int fd) { ::close(fd); }

int StartConnect(int fd, const std::string& ip, int port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, ip.c_str(), &sa.sin_addr);
  // EINPROGRESS is the usual answer on a non-blocking socket, so 0 means started, not necessarily
  // connected.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 || errno == EINPROGRESS)
    return 0;
  return WsaErrorFromErrno(errno);
}

int ConnectResult(int fd) {
  int err = 0;
  socklen_t len = sizeof err;
  // Reading SO_ERROR also clears it, so the result has to be acted on the first time.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) err = errno;
  return err == 0 ? 0 : WsaErrorFromErrno(err);
}

int Send(int fd, const void* data, int count, int& error) {
  // Without MSG_NOSIGNAL, sending to a connection the peer has closed would raise SIGPIPE, which
  // ends the process by default. With it the call fails with EPIPE.
  return Result(::send(fd, data, static_cast<size_t>(count), MSG_NOSIGNAL | MSG_DONTWAIT), error);
}

int Receive(int fd, void* area, int capacity, int& error) {
  return Result(::recv(fd, area, static_cast<size_t>(capacity), MSG_DONTWAIT), error);
}

int Peek(int fd, int& error) {
  char probe;
  return Result(::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT), error);
}

bool PeerAddress(int fd, std::string& ip, int& port) {
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  char text[INET_ADDRSTRLEN] = {};
  // ip and port are written after every check has passed, so on failure the caller's values stay
  // as they were.
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 ||
      peer.sin_family != AF_INET || !::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text))
    return false;
  ip = text;
  port = ntohs(peer.sin_port);
  return true;
}

int ListenOn(const std::string& ip, int port, int& bound_port, std::string& error) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  int one = 1;
  // Lets a restarted server bind its port while old connections on it are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, ip.c_str(), &sa.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0 || ::listen(fd, 128) < 0) {
    // errno is read before close, which may change it.
    error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof sa;
  // With port 0 the system picks the port at bind, so the real number is read back here.
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  bound_port = ntohs(sa.sin_port);
  return fd;
}

int Accept(int listen_fd) {
  // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the flags
  // are given again. An empty queue and an error both return -1.
  const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return -1;
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

}  // namespace sys

}  // namespace platform
