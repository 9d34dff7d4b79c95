/*
 * Sorts what a player types and carries it out. SayLine tries a line as a whisper, a slash command
 * and a channel line, in that order, and what none of them takes is spoken to the players on the
 * map. RunCommand compares the lowercased first word with each command and answers with a list of
 * them when none fits. Most replies go to the asking player alone, while weather, notice and go
 * also reach others.
 */
#include "world_speech.h"

#include <algorithm>

#include "platform/text.h"
#include "shell/text_helpers.h"
#include "world_areas.h"
#include "world_chat.h"
#include "world_combat.h"
#include "world_dialogs.h"
#include "world_duels.h"
#include "world_trade.h"
#include "world_view.h"

namespace devserver {

namespace {

using platform::K;

constexpr uint16_t kTownColour = 0x5AD6;  // grey: speech heard from afar

void Whisper(WorldState& w, Being& p, const std::string& text, size_t prefix) {
  // After the prefix, leading spaces are skipped, the next word is the name and the rest is the
  // message: "  Ann hello there" gives "Ann" and "hello there". A name with a space in it can't be
  // reached this way.
  std::string rest = text.substr(prefix);
  const size_t a = rest.find_first_not_of(' ');
  rest = a == std::string::npos ? std::string() : rest.substr(a);
  const size_t space = rest.find(' ');
  const std::string to = rest.substr(0, space);
  const std::string words = space == std::string::npos ? std::string() : rest.substr(space + 1);
  if (to.empty() || words.empty()) {
    System(p, "쪽지는 \"@쪽지 이름 할말\"로 보냅니다.");
    return;
  }
  Being* target = nullptr;
  for (auto& [oid, b] : w.beings)
    if (b.role == Role::kPlayer && Lower(b.name) == Lower(to)) target = &b;
  if (!target) {
    net::SChatLine m;
    m.colour = kSystemColour;
    m.text = to + platform::K("님은 접속해 있지 않습니다.");
    Send(p, Bytes(m));
    return;
  }
  // The two copies differ: when Ann whispers "hi" to Bob, Bob gets Ann's name with `Ann" hi`, and
  // Ann gets Bob's name with `Bob> hi`.
  net::SAddressedChat in;
  in.name = p.name;
  in.text = p.name + "\" " + words;
  Send(*target, Bytes(in));
  net::SAddressedChat out;
  out.name = target->name;
  out.text = target->name + "> " + words;
  Send(p, Bytes(out));
}

}  // namespace

void SayLine(WorldState& w, Being& p, const std::string& text) {
  if (text.empty()) return;
  const std::string& whisper = platform::K("@쪽지");
  // Only the prefix is compared, so a name typed right behind it without a space works too.
  if (text.compare(0, whisper.size(), whisper) == 0) {
    Whisper(w, p, text, whisper.size());
    return;
  }
  if (text[0] == '/') {
    RunCommand(w, p, text.substr(1));
    return;
  }
  if (ChannelLine(w, p, text)) return;
  net::SCharacterSays near;
  near.id = p.id;
  near.text = p.name + ":" + text;
  const auto near_record = Bytes(near);
  net::SChatLine far;
  far.colour = kTownColour;
  far.text = p.name + " :" + text;
  const auto far_record = Bytes(far);
  for (auto& [oid, b] : w.beings) {
    if (b.role != Role::kPlayer || b.map != p.map) continue;
    // The speaker is tested by its own identifier, so it gets the near form whether or not its
    // `known` set holds itself. Others get it only if their client has been told of the speaker,
    // since the record refers to that figure by identifier.
    Send(b, oid == p.id || b.known.count(p.id) ? near_record : far_record);
  }
}

void OpenHelp(Being& p, const std::string& page) {
  net::SHelp h;
  h.file = page;
  Send(p, Bytes(h));
}

void RunCommand(WorldState& w, Being& p, const std::string& text) {
  const size_t space = text.find(' ');
  const std::string verb = Lower(text.substr(0, space));
  const std::string arg = space == std::string::npos ? std::string() : text.substr(space + 1);
  if (verb == "close") {
    // The help window's own close button: nothing to do.
  } else if (verb == "help" && ServerHelpPage(w, p, arg)) {
  } else if (verb == K("비밀번호")) {
    PasswordCommand(w, p);
  } else if (verb == K("응모")) {
    OpenEventEntry(p);
  } else if (verb == K("찾기")) {
    OpenSearch(w, p);
  } else if (verb == K("결투목록")) {
    OpenDuelList(w, p);
  } else if (verb == "open" || verb == "help") {
    // "help" comes here only when ServerHelpPage did not take the page. An empty or unknown name
    // opens the first page.
    if (w.help_pages.empty()) return;
    std::string page = w.help_pages.front();
    for (const auto& name : w.help_pages)
      if (!arg.empty() && Lower(name) == Lower(arg)) page = name;
    OpenHelp(p, page);
  } else if (verb == "who") {
    std::string names;
    for (const auto& [oid, b] : w.beings)
      if (b.role == Role::kPlayer) names += (names.empty() ? "" : ", ") + b.name;
    net::SChatLine m;
    m.colour = kSystemColour;
    m.text = platform::K("접속자: ") + names;
    Send(p, Bytes(m));
  } else if (verb == "where") {
    net::SChatLine m;
    m.colour = kSystemColour;
    m.text = w.maps[static_cast<size_t>(p.map)].info.file + " " + std::to_string(p.x) + ":" +
             std::to_string(p.y);
    Send(p, Bytes(m));
  } else if (verb == "weather") {
    MapState& m = w.maps[static_cast<size_t>(p.map)];
    // Any word other than "rain" or "snow" clears both, so "clear" needs no case of its own.
    m.rain = arg == "rain";
    m.snow = arg == "snow";
    for (auto& [oid, b] : w.beings)
      if (b.role == Role::kPlayer && b.map == p.map) SendWeather(w, b);
  } else if (verb == "notice") {
    if (arg.find_first_not_of(' ') == std::string::npos)
      System(p, "알림은 \"/notice 알릴말\"로 보냅니다.");
    else
      Notice(w, arg);
  } else if (verb == "hurt") {
    // For trying potions and healing: the player loses that much health (never all of it).
    const int amount = std::clamp(shell::StrToIntSafe(arg), 1, 1000);
    // With 30 health, "/hurt 50" leaves 1; an amount below 1 counts as 1.
    p.hp = std::max(1, p.hp - amount);
    SendLife(p);
    SendVitals(p);
  } else if (verb == "duel") {
    ChallengeToDuel(w, p, arg);
  } else if (verb == "go") {
    // "go North" / "go South": to the other map's start.
    for (size_t i = 0; i < w.maps.size(); ++i) {
      // Part of the map's file name is enough, in either case of letters, and the first map that
      // fits is taken. An empty argument fits none and ends in the refusal below.
      if (Lower(w.maps[i].info.file).find(Lower(arg)) == std::string::npos || arg.empty()) continue;
      // These three run while the player still has its old map and position; Vanish must come
      // before the move so that it works from the place being left.
      CallOffDuel(w, p);
      CallOffExchange(w, p);
      Vanish(w, p);
      // The free cell nearest the start, looked for before the player stands anywhere on that
      // map (it would otherwise take the start cell from itself).
      int x = w.maps[i].info.start_x, y = w.maps[i].info.start_y;
      p.map = -1;
      w.PlaceNear(static_cast<int>(i), &x, &y);
      p.map = static_cast<int>(i);
      p.x = x;
      p.y = y;
      // Storage and shop belong to keepers on the map just left, so neither stays open after the
      // move.
      p.storage_open = false;
      p.shop = 0;
      p.shop_kind = 0;
      Arrive(w, p);
      return;
    }
    System(p, "그런 곳은 없습니다.");
  } else {
    System(p,
           "명령: /who, /where, /weather rain|snow|clear, /go South|North, /duel 이름, /notice "
           "알릴말, /hurt 수치, /help, /찾기, /응모, /비밀번호, /결투목록");
  }
}

}  // namespace devserver
