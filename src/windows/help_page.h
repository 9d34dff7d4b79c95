// A help page's markup read into what the help window shows: the title, the text, the picture,
// the body lines and up to four buttons. One walk over the page's tokens with a stack of open
// elements; it ends when the first element closes (or at the end of the page text, whatever
// the markup). Inside the body, opening tags stay part of the lines (a line may begin with
// "<a link=...>" or "<a send=...>") and a closing tag other than the body's own is dropped, so
// a line written "<a link=x>words</a>" reads as "<a link=x>words".
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace windows {

struct THelpCommand {
  enum Kind { kNone = 0, kLink = 1, kSend = 2 };
  int kind = kNone;
  std::string text;  // the page to open or the command to send
  std::string caption;
  bool shown = false;
};

struct THelpPage {
  static constexpr int kCommands = 4;
  std::optional<std::string> title;
  std::optional<std::string> text;  // line breaks turned into blanks
  bool has_image = false;
  std::string image_library;  // the tag's name attribute
  int image_value = 0;
  std::optional<std::vector<std::string>> body;
  // Slot 0 starts as a close button (send "close"); a page's first command replaces it.
  std::array<THelpCommand, kCommands> commands;
};

// `close_caption`: the default button's caption.
THelpPage ParseHelpPage(std::string_view markup, const std::string& close_caption);

// What a body line does when clicked: its first token an "a" tag with a link or a send.
struct THelpLineAction {
  int kind = THelpCommand::kNone;
  std::string text;
};
THelpLineAction HelpLineAction(const std::string& line);

// A body line as it is drawn: without its opening tag.
std::string HelpLineShown(const std::string& line);

}  // namespace windows
