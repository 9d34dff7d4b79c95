// The system calls under ClientSocket and ListenSocket, one implementation per system. Socket
// handles are ints on both systems (Windows keeps its handles within 32 bits); -1 is none.
// Errors are Windows Sockets numbers.
#pragma once

#include <string>
#include <vector>

namespace platform {
// The Windows Sockets number for a POSIX errno value (POSIX only).
int WsaErrorFromErrno(int err);
}  // namespace platform

namespace platform::sys {

// Whether the text is a dotted IPv4 address ("127.0.0.1").
bool IsDottedIpv4(const std::string& text);
// The dotted IPv4 addresses a host name resolves to, in the resolver's order; none when it
// does not resolve.
std::vector<std::string> Ipv4AddressesOf(const std::string& name);
// This computer's host name; empty when it cannot be told.
std::string HostName();

// A non-blocking TCP socket that is not inherited by child programs; -1 with `error` set.
int OpenTcp(std::string& error);
void CloseSocket(int fd);
// Starts connecting to a dotted IPv4 address; 0 when under way (or done), else the error.
int StartConnect(int fd, const std::string& ip, int port);
// The error a connect ended with (0 when it succeeded).
int ConnectResult(int fd);
// Bytes moved (0 from Receive: the peer closed), or -1 with `error` 0 when the call would
// block, else the error. Send never raises a signal.
int Send(int fd, const void* data, int count, int& error);
int Receive(int fd, void* area, int capacity, int& error);
// Whether at least one byte waits: 1 yes, 0 the peer closed, -1 with `error` as above.
int Peek(int fd, int& error);
// The peer's dotted address and port; false when unknown.
bool PeerAddress(int fd, std::string& ip, int& port);
// A listening socket bound to the address and port (0: any free port); -1 with `error`.
int ListenOn(const std::string& ip, int port, int& bound_port, std::string& error);
// A connection waiting on a listening socket, non-blocking; -1 when none.
int Accept(int listen_fd);

}  // namespace platform::sys
