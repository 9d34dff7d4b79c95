// The message catalogue by code: names and field-by-field descriptions of any message, for the
// packet inspector and the logs.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace net {

struct MessageInfo {
  uint8_t code;
  const char* name;
  // "name code=N field=value ..." (UTF-8) of a message's bytes: for a client message its code
  // byte and body, for a server message its record (length field, code, body).
  std::string (*describe)(std::span<const uint8_t> bytes);
};

// nullptr for a code that is not in the catalogue.
const MessageInfo* FindClientMessage(uint8_t code);
const MessageInfo* FindServerMessage(uint8_t code);

// Every entry, in code order.
std::span<const MessageInfo> ClientMessageCatalogue();
std::span<const MessageInfo> ServerMessageCatalogue();

}  // namespace net
