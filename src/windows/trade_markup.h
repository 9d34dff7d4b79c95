// The markup of what a merchant or a villager says in the trade window: text and tags,
// "<title>...</title>", "<text>...</text>", "<image name=LIB value=N>" (the speaker's picture)
// and "<command send="...">caption</command>" (a button sending its command). Tags nest (a
// wrapping tag is not needed: elements side by side are all read); text outside a tag is
// ignored, and a markup that does not begin with a tag says nothing.
//
// One pass over the bytes, never past their end; broken tags end the reading quietly.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace windows {

struct TTradeMarkup {
  struct Picture {
    std::string library;  // sprite library name
    int image = 0;
  };
  struct Command {
    std::string caption;
    std::string send;
  };
  std::optional<std::string> title;
  std::optional<std::string> body;  // CR LF pairs turned into spaces
  std::optional<Picture> picture;
  std::vector<Command> commands;  // at most four
};

TTradeMarkup ParseTradeMarkup(std::string_view markup);

// An attribute of a tag's content: " name=" followed by a quoted value (up to the closing
// quote, or the end) or a bare one (up to the next space); nullopt when it is not there.
std::optional<std::string> TagAttribute(std::string_view content, std::string_view name);

}  // namespace windows
