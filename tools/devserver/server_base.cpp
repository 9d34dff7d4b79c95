/*
 * Accepts connections on the event loop, passes their input to a derived server's hooks, queues
 * its output and closes those that stay silent. Input goes from Readable() to Received(); output
 * goes through Send() into a buffer that Flush() drains, again whenever the socket is writable.
 * End(), the peer's departure and the idle sweep meet in Closed(), which logs the outcome and
 * posts the removal to the loop, so a Connection stays valid while its own handlers run.
 */
#include "devserver/server_base.h"

#include <algorithm>
#include <cstdio>

namespace devserver {

// The sweep runs four times per idle limit, kept between 10 ms and 1 s: 60000 ms gives 15000, cut
// to 1000, and 200 ms gives 50.
ServerBase::ServerBase(platform::EventLoop& loop, const Log& log, std::string name, Limits limits)
    : loop_(loop),
      log_(log),
      name_(std::move(name)),
      limits_(limits),
      listener_(loop),
      sweep_(loop, std::clamp(limits.idle_ms / 4, 10, 1000)) {
  listener_.OnAccept = [this](std::unique_ptr<platform::ClientSocket> s) { Accept(std::move(s)); };
  sweep_.OnTimer = [this] { Sweep(); };
}

// Clearing the flag first turns removals still posted on the loop into no-ops. The derived part is
// already destroyed here, so Ending() reaches the base version; a server that relies on its own
// must call Stop() earlier.
ServerBase::~ServerBase() {
  *alive_ = false;
  Stop();
}

bool ServerBase::Start(const std::string& address, int port, std::string* error) {
  if (!listener_.Listen(address, port)) {
    if (error) *error = name_ + " server: " + listener_.LastError();
    return false;
  }
  sweep_.SetEnabled(limits_.idle_ms > 0);
  return true;
}

void ServerBase::Stop() {
  listener_.Close();
  sweep_.SetEnabled(false);
  // Closed quietly: nothing of ours runs for them any more.
  for (auto& [id, c] : connections_) {
    if (!c->closed) {
      c->closed = c->ending = true;
      Ending(*c);
    }
    c->socket->OnDisconnect = nullptr;
    c->socket->OnError = nullptr;
    c->socket->Close();
  }
  // Destroys the connections at once instead of posting, so Stop() must not run inside one of
  // their handlers.
  connections_.clear();
}

void ServerBase::Accept(std::unique_ptr<platform::ClientSocket> socket) {
  const uint64_t id = next_id_++;
  if (static_cast<int>(connections_.size()) >= limits_.max_clients) {
    log_.Line(name_ + " #" + std::to_string(id) +
              ": refused: " + std::to_string(connections_.size()) + " connections already open");
    socket->Close();
    return;
  }
  auto c = NewConnection();
  c->id = id;
  c->opened_ms = c->last_input_ms = NowMs();
  c->socket = std::move(socket);
  // The raw pointer stays good because the object lives on the heap; moving its unique_ptr into
  // the map does not move it.
  Connection* raw = c.get();
  c->socket->OnRead = [this, raw] { Readable(*raw); };
  c->socket->OnWrite = [this, raw] { Flush(*raw); };
  c->socket->OnError = [raw](int& code) {
    raw->socket_error = code;
    code = 0;
  };
  c->socket->OnDisconnect = [this, raw] { Closed(*raw); };
  connections_.emplace(id, std::move(c));
  Note(*raw, "connected (" + std::to_string(connections_.size()) + " open)");
  Opened(*raw);
}

void ServerBase::Readable(Connection& c) {
  // Taken in chunks and handled as they come, so nothing piles up however much the peer sends;
  // at most 64 KiB per round, so a peer that floods cannot keep the others waiting (the socket
  // signals again on the next round while data remains).
  uint8_t buf[4096];
  // Received() may end the connection, hence the test of ending before another read.
  for (int chunk = 0; chunk < 16 && !c.ending; ++chunk) {
    const int n = c.socket->ReceiveBuf(buf, sizeof buf);
    if (n <= 0) break;
    c.last_input_ms = NowMs();
    Received(c, std::span<const uint8_t>(buf, static_cast<size_t>(n)));
  }
}

void ServerBase::Send(Connection& c, std::span<const uint8_t> bytes) {
  if (c.ending) return;
  c.out.insert(c.out.end(), bytes.begin(), bytes.end());
  Flush(c);
}

void ServerBase::Flush(Connection& c) {
  while (!c.ending && c.out_pos < c.out.size()) {
    const int n =
        c.socket->SendBuf(c.out.data() + c.out_pos, static_cast<int>(c.out.size() - c.out_pos));
    if (n <= 0) return;  // OnWrite comes back when the socket can take more
    // With 5000 bytes queued and 3000 taken, out_pos is 3000 and Queued() gives 2000; the buffer
    // is emptied once all has gone.
    c.out_pos += static_cast<size_t>(n);
  }
  if (c.ending) return;
  c.out.clear();
  c.out_pos = 0;
  if (c.end_after_output) End(c, c.end_reason);
}

void ServerBase::End(Connection& c, const std::string& reason) {
  if (c.ending) return;
  c.ending = true;
  c.end_reason = reason;
  Closed(c);
}

void ServerBase::EndAfterOutput(Connection& c, const std::string& reason) {
  if (c.ending || c.end_after_output) return;
  c.end_after_output = true;
  c.end_reason = reason;
  if (Queued(c) == 0) End(c, reason);
}

void ServerBase::Closed(Connection& c) {
  // Reached from End(), or from the socket when the peer went (and again from the socket's
  // own close below, which does nothing more).
  if (c.closed) return;
  c.closed = true;
  std::string how = c.end_reason;
  if (!c.ending) {
    c.ending = true;
    how = c.socket_error ? "connection lost (error " + std::to_string(c.socket_error) + ")"
                         : "closed by the client";
  }
  c.socket->Close();
  Ending(c);
  const double seconds = static_cast<double>(NowMs() - c.opened_ms) / 1000.0;
  char dur[32];
  std::snprintf(dur, sizeof dur, "%.1f s", seconds);
  Note(c, how + "; " + Summary(c) + " (" + dur + ")");
  const uint64_t id = c.id;
  auto alive = alive_;
  // Posted by id, not by pointer: Stop() may have cleared the map by then, and as ids are not
  // reused the erase simply finds nothing.
  loop_.Post([this, alive, id] {
    if (*alive) connections_.erase(id);
  });
}

std::vector<ServerBase::Connection*> ServerBase::OpenConnections() {
  std::vector<Connection*> out;
  for (auto& [id, c] : connections_)
    if (!c->ending) out.push_back(c.get());
  return out;
}

void ServerBase::Sweep() {
  // Silence is measured from the last input; output does not count.
  const int64_t now = NowMs();
  std::vector<Connection*> idle;
  for (auto& [id, c] : connections_)
    if (!c->ending && now - c->last_input_ms >= limits_.idle_ms) idle.push_back(c.get());
  for (Connection* c : idle)
    End(*c, "silent for " + std::to_string((now - c->last_input_ms) / 1000) + " s, closed");
}

void ServerBase::Note(const Connection& c, const std::string& text) const {
  log_.Line(name_ + " #" + std::to_string(c.id) + ": " + text);
}

}  // namespace devserver
