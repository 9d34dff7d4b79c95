// The message catalogue by code: names and field-by-field descriptions of any message, for the
// packet inspector and the logs, and the way back from such a description to the bytes, for
// tools that send made-up messages.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct MessageInfo {
  uint8_t code;
  const char* name;
  // "name code=N field=value ..." (UTF-8) of a message's bytes: for a client message its code
  // byte and body, for a server message its record (length field, code, body).
  std::string (*describe)(std::span<const uint8_t> bytes);
  // The bytes of a message of this code (in the same form) from "field=value ..." as describe
  // writes them after "name code=N" (see ParseFields in net/layout.h). Code 50 takes the duel
  // list layout when window is 20, 21 or 22. False, with the reason, when the text does not
  // fit the layout or the message would be longer than 4094 bytes (code and body); `bytes` is
  // then left as it was.
  bool (*parse)(std::string_view fields, std::vector<uint8_t>* bytes, std::string* error);
  // Writes zero bytes over the message's secret fields (passwords), keeping its length; true
  // when it has such a field within the bytes.
  bool (*blank_secrets)(std::span<uint8_t> bytes);
};

// nullptr for a code that is not in the catalogue.
const MessageInfo* FindClientMessage(uint8_t code);
const MessageInfo* FindServerMessage(uint8_t code);

// The secret fields of a client message (its code byte and body) blanked in place, as a
// recording keeps them; false when the message has none.
bool BlankClientSecrets(std::span<uint8_t> message);

// Every entry, in code order.
std::span<const MessageInfo> ClientMessageCatalogue();
std::span<const MessageInfo> ServerMessageCatalogue();

}  // namespace net
