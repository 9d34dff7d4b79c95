// Windows Sockets. The library is started once, on first use, and left to the system at exit.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include "platform/socket.h"
#include "platform/socket_sys.h"

namespace platform {

namespace {

// OpenTcp, ListenOn, HostName and Ipv4AddressesOf call this first, since each can be the program's
// first use of the library; call_once makes threads that arrive together wait until the start is
// done.
void StartWinsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

// The bare number is the fallback, so the result is never empty: code 10061 without a system
// message gives "error 10061".
std::string ErrorText(int code) {
  wchar_t* text = nullptr;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = "error " + std::to_string(code);
  if (text) {
    // The first call only measures. A length of -1 makes the count include the closing zero, which
    // the trimming below removes along with the line end and the full stop.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), n, nullptr, nullptr);
    while (!utf8.empty() && (utf8.back() == '\0' || utf8.back() == '\n' || utf8.back() == '\r' ||
                             utf8.back() == ' ' || utf8.back() == '.'))
      utf8.pop_back();
    if (!utf8.empty()) out = utf8;
    LocalFree(text);
  }
  return out;
}

std::string Dotted(const in_addr& a) {
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, buf, sizeof buf);
  return buf;
}

// Handles stay ints in the shared code: Windows gives out socket handles within 32 bits.
SOCKET S(int fd) { return static_cast<SOCKET>(static_cast<intptr_t>(fd)); }
// INVALID_SOCKET becomes -1, and S turns -1 back into INVALID_SOCKET because the cast through
// intptr_t keeps the sign.
int Fd(SOCKET s) { return s == INVALID_SOCKET ? -1 : static_cast<int>(static_cast<intptr_t>(s)); }

// Each socket opened, listened on or accepted passes through here before its handle is given out,
// which is what makes the calls on it return at once.
void Prepare(SOCKET s, bool no_delay) {
  u_long on = 1;
  ioctlsocket(s, FIONBIO, &on);
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  if (no_delay) {
    BOOL one = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  }
}

// The error code must be read before another Windows Sockets call replaces it. On success `error`
// keeps its old value, so it means something only after -1.
int Result(int n, int& error) {
  if (n != SOCKET_ERROR) return n;
  const int code = WSAGetLastError();
  error = (code == WSAEWOULDBLOCK || code == WSAEINTR) ? 0 : code;
  return -1;
}

}  // namespace

namespace sys {

bool IsDottedIpv4(const std::string& text) {
  in_addr a{};
  return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

std::vector<std::string> Ipv4AddressesOf(const std::string& name) {
  StartWinsock();
  std::vector<std::string> out;
  addrinfo hints{};
  // IPv4 only, because the loop below reads each result as a sockaddr_in; naming one socket type
  // keeps an address from being listed once per type.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &res) != 0) return out;
  for (addrinfo* a = res; a; a = a->ai_next)
    out.push_back(Dotted(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr));
  freeaddrinfo(res);
  return out;
}

std::string HostName() {
  StartWinsock();
  // One byte fewer is offered than the buffer holds, so the text always ends in a zero.
  char host[256] = {};
  return gethostname(host, sizeof host - 1) == 0 ? host : "";
}

int OpenTcp(std::string& error) {
  StartWinsock();
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    error = ErrorText(WSAGetLastError());
    return -1;
  }
  Prepare(s, true);
  return Fd(s);
}

void CloseSocket(int fd) { ::closesocket(S(fd)); }

int StartConnect(int fd, const std::string& ip, int port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<u_short>(port));
  inet_pton(AF_INET, ip.c_str(), &sa.sin_addr);
  if (::connect(S(fd), reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return 0;
  const int code = WSAGetLastError();
  // A non-blocking connect under way says "would block" here.
  return code == WSAEWOULDBLOCK || code == WSAEINPROGRESS ? 0 : code;
}

// Reading SO_ERROR also clears it, so the answer is good for one call per attempt. When the query
// itself fails, its own error is returned.
int ConnectResult(int fd) {
  int err = 0;
  int len = sizeof err;
  if (getsockopt(S(fd), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0)
    err = WSAGetLastError();
  return err;
}

int Send(int fd, const void* data, int count, int& error) {
  return Result(::send(S(fd), static_cast<const char*>(data), count, 0), error);
}

int Receive(int fd, void* area, int capacity, int& error) {
  return Result(::recv(S(fd), static_cast<char*>(area), capacity, 0), error);
}

// MSG_PEEK leaves the byte queued, so the next Receive still gets it.
int Peek(int fd, int& error) {
  char probe;
  return Result(::recv(S(fd), &probe, 1, MSG_PEEK), error);
}

bool PeerAddress(int fd, std::string& ip, int& port) {
  sockaddr_in peer{};
  int len = sizeof peer;
  if (::getpeername(S(fd), reinterpret_cast<sockaddr*>(&peer), &len) != 0 ||
      peer.sin_family != AF_INET)
    return false;
  ip = Dotted(peer.sin_addr);
  port = ntohs(peer.sin_port);
  return true;
}

int ListenOn(const std::string& ip, int port, int& bound_port, std::string& error) {
  StartWinsock();
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    error = ErrorText(WSAGetLastError());
    return -1;
  }
  // The listener carries no data, so TCP_NODELAY is left to Accept, which sets it on each
  // connection.
  Prepare(s, false);
  // No SO_REUSEADDR: on Windows it would let another program take the port from us. The
  // exclusive use keeps it ours.
  BOOL one = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<u_short>(port));
  inet_pton(AF_INET, ip.c_str(), &sa.sin_addr);
  if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(s, 128) != 0) {
    // Read before the socket is closed, since closesocket could replace the error.
    error = ErrorText(WSAGetLastError());
    ::closesocket(s);
    return -1;
  }
  // For port 0 the system has chosen one at bind; getsockname overwrites sa with the real address,
  // so bound_port holds the actual port either way.
  int len = sizeof sa;
  getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
  bound_port = ntohs(sa.sin_port);
  return Fd(s);
}

// An empty queue and a real failure both give -1; the caller cannot tell them apart.
int Accept(int listen_fd) {
  const SOCKET s = ::accept(S(listen_fd), nullptr, nullptr);
  if (s == INVALID_SOCKET) return -1;
  Prepare(s, true);
  return Fd(s);
}

}  // namespace sys

}  // namespace platform
