// What every server of devserver shares: a listening socket on the event loop, the set of open
// connections with a number each, queued output, an idle limit, a cap on connections, and the log
// lines "NAME #ID: ...". A server derives from it and handles its own protocol.
//
// A connection is ended from inside any handler with End(); it is removed from the set on the
// next round of the loop, never inside one of its own socket's events.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "devserver/log.h"
#include "platform/event_loop.h"
#include "platform/socket.h"

namespace devserver {

class ServerBase {
 public:
  struct Limits {
    int idle_ms = 60000;    // a connection that sends nothing for this long is ended
    int max_clients = 256;  // connections beyond this are closed at once
  };

  ServerBase(platform::EventLoop& loop, const Log& log, std::string name, Limits limits);
  virtual ~ServerBase();
  ServerBase(const ServerBase&) = delete;
  ServerBase& operator=(const ServerBase&) = delete;

  // Listens; port 0 takes a free port (Port() tells which).
  bool Start(const std::string& address, int port, std::string* error);
  // Stops listening and closes every connection.
  void Stop();
  int Port() const { return listener_.Port(); }
  size_t ClientCount() const { return connections_.size(); }
  const std::string& Name() const { return name_; }

 protected:
  struct Connection {
    virtual ~Connection() = default;
    uint64_t id = 0;
    std::unique_ptr<platform::ClientSocket> socket;
    int64_t opened_ms = 0;
    int64_t last_input_ms = 0;
    bool ending = false;
    bool closed = false;
    bool end_after_output = false;
    std::string end_reason;
    int socket_error = 0;
    std::vector<uint8_t> out;  // queued output not yet taken by the socket
    size_t out_pos = 0;
  };

  virtual std::unique_ptr<Connection> NewConnection() = 0;
  // The connection is open.
  virtual void Opened(Connection&) {}
  // Bytes arrived (already taken from the socket).
  virtual void Received(Connection& c, std::span<const uint8_t> bytes) = 0;
  // What a connection achieved, for the log line that ends it.
  virtual std::string Summary(const Connection& c) const = 0;
  // The connection is ending (closed by either side, or by Stop()); called once, before the
  // log line that ends it.
  virtual void Ending(Connection&) {}
  // Every connection that is not ending.
  std::vector<Connection*> OpenConnections();

  // Queues bytes and sends what the socket takes.
  void Send(Connection& c, std::span<const uint8_t> bytes);
  size_t Queued(const Connection& c) const { return c.out.size() - c.out_pos; }
  // Ends a connection now (logged with the reason).
  void End(Connection& c, const std::string& reason);
  // Ends it once the queued output has gone.
  void EndAfterOutput(Connection& c, const std::string& reason);
  // A log line about a connection.
  void Note(const Connection& c, const std::string& text) const;
  int64_t NowMs() const { return loop_.clock().NowMs(); }

  platform::EventLoop& loop_;
  const Log& log_;

 private:
  void Accept(std::unique_ptr<platform::ClientSocket> socket);
  void Readable(Connection& c);
  void Flush(Connection& c);
  void Closed(Connection& c);
  void Sweep();

  std::string name_;
  Limits limits_;
  platform::ListenSocket listener_;
  platform::Timer sweep_;
  uint64_t next_id_ = 1;
  std::map<uint64_t, std::unique_ptr<Connection>> connections_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace devserver
