// The servers' log: one line per connection and per refused message, handed to a sink (standard
// error in the program, a list in the tests).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace devserver {

class Log {
 public:
  using Sink = std::function<void(const std::string& line)>;
  explicit Log(Sink sink) : sink_(std::move(sink)) {}

  void Line(const std::string& text) const {
    if (sink_) sink_(text);
  }

 private:
  Sink sink_;
};

// Bytes from outside, made safe for a log line: printable ASCII as it is, Korean characters
// (CP949) in UTF-8, everything else as \xNN, cut to `max` bytes with "..." after.
std::string Printable(std::string_view bytes, size_t max = 80);

}  // namespace devserver
