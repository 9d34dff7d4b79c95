/*
 * Serves the bottom bar of a client: marked chat lines, notices, the magics in use, screen
 * captures and function keys. ChannelLine picks a channel by a line's first character, and the
 * text of channel lines and notices passes through Words before it is sent. A record for many
 * players is encoded once and the same bytes go to each of them. MagicUsed flashes the first name
 * of the list that Welcome sends, so both read one array.
 */
#include "world_chat.h"

#include "platform/clock.h"
#include "platform/text.h"
#include "world_speech.h"
#include "world_view.h"

namespace devserver {

const std::array<const char*, 4> kMagicsInUse = {"맹호권", "비연보", "금강체", "운기조식"};

namespace {

// The words after a mark: control characters (a CR would start a second line of another
// channel on the client) become blanks, and blanks around them are dropped.
std::string Words(const std::string& text) {
  std::string out = text;
  // The cast matters where char is signed: bytes from 0x80 up, as in Korean text, would be
  // negative there and be blanked as control characters.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  const size_t a = out.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const size_t b = out.find_last_not_of(' ');
  return out.substr(a, b - a + 1);
}

std::vector<uint8_t> ChatRecord(uint16_t colour, uint16_t background, const std::string& text) {
  net::SChatLine m;
  m.colour = colour;
  m.background = background;
  m.text = text;
  return Bytes(m);
}

void Shout(WorldState& w, Being& p, const std::string& words) {
  const auto record = ChatRecord(kShoutColour, 0, "[" + p.name + "] " + words);
  for (auto& [id, b] : w.beings)
    if (b.role == Role::kPlayer) Send(b, record);
}

// The sample world has no guilds: a character's home village stands in for one. A character
// without a village talks to its map.
void VillageLine(WorldState& w, Being& p, const std::string& words) {
  const auto record = ChatRecord(kVillageColour, 0, "<" + p.name + "> " + words);
  for (auto& [id, b] : w.beings) {
    if (b.role != Role::kPlayer) continue;
    const bool same =
        p.record.village.empty() ? b.map == p.map : b.record.village == p.record.village;
    if (same) Send(b, record);
  }
}

}  // namespace

bool ChannelLine(WorldState& w, Being& p, const std::string& text) {
  if (text.empty() || (text[0] != '!' && text[0] != '#' && text[0] != '%')) return false;
  const std::string words = Words(text.substr(1));
  // A bare mark still counts as handled although nothing is sent; false is kept for lines without
  // a mark.
  if (words.empty()) return true;
  switch (text[0]) {
    case '!':
      Shout(w, p, words);
      break;
    case '#':
      VillageLine(w, p, words);
      break;
    // Only "%" gets here, since the test at the top lets just three marks through.
    default:
      System(p, "이 서버에는 그룹이 없습니다.");
      break;
  }
  return true;
}

void Notice(WorldState& w, const std::string& text) {
  const std::string words = Words(text);
  if (words.empty()) return;
  net::SNoticeLine n;
  n.text = words;
  const auto notice = Bytes(n);
  const auto line = ChatRecord(kNoticeColour, kNoticeBackground, words);
  for (auto& [id, b] : w.beings)
    if (b.role == Role::kPlayer) {
      Send(b, notice);
      Send(b, line);
    }
}

void Welcome(Being& p) {
  net::SNoticeLine n;
  n.text = platform::K("모르반 개발 서버에 오신 것을 환영합니다.");
  Send(p, Bytes(n));
  net::SShortcutNames names;
  // Joins the names with commas and puts none before the first: a and b give "a,b".
  for (const char* name : kMagicsInUse)
    names.names += (names.names.empty() ? "" : ",") + platform::K(name);
  Send(p, Bytes(names));
}

void MagicUsed(Being& p) {
  net::SEventText e;
  e.text = platform::K(kMagicsInUse[0]);
  Send(p, Bytes(e));
}

std::string CaptureKey(WorldState& w, Being& p) {
  // last_capture moves only when a capture is answered, so ignored requests do not push the next
  // one back: after an answer at 5000 ms, 5400 is ignored and 6000 is answered.
  if (w.now - p.last_capture < kCaptureIntervalMs) {
    if (p.capture_flood_logged) return {};
    p.capture_flood_logged = true;
    return "screen captures more often than once a second are ignored (further ones are not "
           "logged)";
  }
  p.last_capture = w.now;
  net::SScreenCapture m;
  m.text = "devserver " + platform::LocalDateTimeText();
  Send(p, Bytes(m));
  return {};
}

std::string FunctionKey(WorldState& w, Being& p, int key) {
  switch (key) {
    case kKeyF2:
      RunCommand(w, p, "where");
      return {};
    case kKeyF3:
      RunCommand(w, p, "who");
      return {};
    case kKeyF4: {
      // The player's own client has started the bow already; the dead do not bow.
      if (p.dead_since >= 0) return {};
      net::SCharacterAction bow;
      bow.id = p.id;
      bow.action = kBowAction;
      TellAll(w, p, Bytes(bow), false);
      return {};
    }
    default:
      return "function key " + std::to_string(key) + ": not F2, F3 or F4 (113..115)";
  }
}

}  // namespace devserver
