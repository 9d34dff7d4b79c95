// Scenario files: a scripted list of server messages the game server sends, each after a
// delay, once a player has entered the map, so that a test can show the client any message in
// any order. The format is described in docs/devserver.md ("Scenario files"):
//
//   # comment
//   DELAY CODE field=value ...     a message of the server catalogue, fields as net's parser
//                                  takes them (e.g. 500 38 fall_speed=3 kind=1)
//   DELAY raw HEX                  any bytes: code and body, the length field is added
//
// $id, $x, $y, $name and any other variable given are replaced before a line is parsed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

struct ScenarioStep {
  int64_t delay_ms = 0;  // wait this long after the previous step (the first: after map entry)
  std::vector<uint8_t> record;  // the server record to send: uint16 length, code, body
  int line = 0;                 // line in the file, for logs
};

// Values substituted for $name tokens before a line is parsed (keys without the "$"): $id,
// $x, $y and $name at least. Values are CP949 like every text of the program; inside a quoted
// text a value goes into the message byte for byte, outside quotes it must be a single plain
// word (no blanks, quotes, brackets, commas, '=', '\' or control characters).
using ScenarioVars = std::map<std::string, std::string>;

// The steps of a scenario's text (UTF-8). False with "line N: reason" at the first bad line;
// `steps` is then left as it was.
bool ParseScenario(std::string_view text, const ScenarioVars& vars,
                   std::vector<ScenarioStep>* steps, std::string* error);

// Reads a scenario file of at most 1 MiB.
bool LoadScenarioFile(const std::string& path, std::string* text, std::string* error);

}  // namespace devserver
