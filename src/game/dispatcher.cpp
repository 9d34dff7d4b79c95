/*
 * Routes each server record to the part of the client it concerns, by the code in its third byte.
 * The constructor fills a table indexed by that code; On adds a handler that decodes the record to
 * its type and tells whether the identifier in it was found. HandleServerMessage checks for the
 * map entry, then the length, then runs the handler, and Log reports a dropped record once for
 * each code and reason. The handlers keep references to the main window and its scene, so both
 * must live as long as the dispatcher is used.
 */
#include "game/dispatcher.h"

#include <algorithm>

#include "data/word_filter.h"
#include "game/main_window.h"
#include "graphics/image.h"
#include "logon/logon_window.h"
#include "net/client_messages.h"
#include "net/connection.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"
#include "scene/back_screen.h"
#include "scene/char_list.h"
#include "scene/person_bat.h"
#include "shell/session.h"
#include "windows/attrib_window.h"
#include "windows/battle_list.h"
#include "windows/best_magic_window.h"
#include "windows/bottom_bar.h"
#include "windows/char_attrib_window.h"
#include "windows/chat_manager.h"
#include "windows/energy_window.h"
#include "windows/event_input_window.h"
#include "windows/exchange_window.h"
#include "windows/help_window.h"
#include "windows/item_help_window.h"
#include "windows/magic_creation.h"
#include "windows/mini_map.h"
#include "windows/password_window.h"
#include "windows/quantity_window.h"
#include "windows/question_window.h"
#include "windows/rare_magic_window.h"
#include "windows/screen_capture.h"
#include "windows/search_window.h"
#include "windows/skill_window.h"
#include "windows/storage_window.h"
#include "windows/trade_window.h"
#include "world/geometry.h"
#include "world/map.h"

namespace game {

namespace {
// Read while a message is being handled, so effects and movements start at the tick of their
// arrival.
int32_t Now(const TFrmM& m) { return m.Tick(); }

// Status question 1: whether the starting map and its three libraries are installed.
bool StartingMapInstalled(const platform::Files& files) {
  // A single missing file is enough for the answer 0.
  for (const char* name : {".\\South.map", ".\\Southobj.obj", ".\\Southrof.Obj", ".\\Southtil.til"})
    if (!files.Exists(name)) return false;
  return true;
}
constexpr uint32_t kLongestEffectDelay = 6000;  // ticks of 10 ms
}  // namespace

// Registers one handler under every code of the message type T. The minimum length is stored
// beside it, so HandleServerMessage can turn away a short record before ReadMessage sees it. A
// handler returns false only for an identifier it can't find; that becomes kUnknownId and is
// logged. Registering a code again replaces the earlier handler.
template <class T, class Fn>
void TDispatcher::On(Fn fn) {
  for (uint8_t code : T::kCodes) {
    Entry& e = table_[code];
    e.name = T::kName;
    e.minimum = net::MinimumLength<T>();
    // fn is captured by copy, since the parameter is gone when the table calls the handler.
    e.apply = [fn](std::span<const uint8_t> record) {
      return fn(net::ReadMessage<T>(record)) ? Outcome::kDone : Outcome::kUnknownId;
    };
  }
}

// Notes a dropped record in problems_ and passes the line to OnLog if one is set. It must run
// before previous_code_ is updated, because the line names the message that came before the
// dropped one.
void TDispatcher::Log(uint8_t code, Trouble trouble) {
  // The key is the pair of code and reason, so a code can be logged once as too short and once
  // more for an unknown identifier. This keeps a message that fails many times a second from
  // flooding the log, and it bounds problems_ as well.
  if (!logged_.insert({code, static_cast<int>(trouble)}).second) return;
  const char* what = trouble == Trouble::kBeforeMap ? "arrived before the map entry"
                     : trouble == Trouble::kShort   ? "is shorter than its layout"
                                                    : "names an identifier not in view";
  std::string line = "message " + std::to_string(code);
  if (table_[code].name) line += std::string(" (") + table_[code].name + ")";
  line += " " + std::string(what) +
          " and was dropped (the message before it: " + std::to_string(previous_code_) +
          "); further ones are not logged";
  problems_.push_back(line);
  if (OnLog) OnLog(line);
}

TDispatcher::TDispatcher(TFrmM& main) : main_(main) {
  TFrmM& m = main_;
  // The handlers capture this reference by reference, which binds them to the scene itself and not
  // to the local name, so they stay valid after the constructor returns.
  scene::TCharList& scene = m.Scene();

  On<net::SEnterMap>([&m](const net::SEnterMap& e) {
    m.EnterMap(e);
    return true;
  });
  On<net::SCharacterEnters>([&m, &scene](const net::SCharacterEnters& e) {
    scene.AddCharacter(static_cast<int32_t>(e.id), e.name, scene::FeatureFrom(e.feature.bytes), e.x,
                       e.y, e.direction);
    (void)m;
    return true;
  });
  On<net::SCharacterLeaves>([&scene](const net::SCharacterLeaves& e) {
    // Looked up first only to tell an unknown identifier from a successful removal; the item and
    // object removals below do the same.
    if (!scene.FindCharacter(static_cast<int32_t>(e.id))) return false;
    scene.RemoveCharacter(static_cast<int32_t>(e.id));
    return true;
  });
  On<net::SCharacterSays>([&m, &scene](const net::SCharacterSays& e) {
    // Name and speech apart at the first ":" (a text without one is all name and says
    // nothing); the line goes to the chat, the bubble over a speaker on screen while normal
    // lines are shown.
    const size_t colon = e.text.find(':');
    // Without a colon substr gets npos as its length and takes the whole text. "A:hi" splits into
    // "A" and "hi" and enters the chat as "A :hi".
    const std::string name = e.text.substr(0, colon);
    // Only the speech is filtered, never the name; the filtered text serves both the chat line and
    // the bubble.
    const std::string speech =
        colon == std::string::npos ? std::string() : m.Ui().Filter(e.text.substr(colon + 1));
    m.Chat().AddLine(name + " :" + speech, graphics::Pack(28, 28, 28), 0);
    scene::TCharClass* c = scene.FindCharacter(static_cast<int32_t>(e.id));
    if (!c) return true;  // not on screen: the line only
    if (m.Session().ShowNormal) c->Say(speech, Now(m));
    return true;
  });
  On<net::SChatLine>([&m](const net::SChatLine& e) {
    const size_t colon = e.text.find(':');
    std::string line = e.text;
    // A text without a colon, or with nothing after it, goes to the chat as it came and
    // unfiltered. In "A:hi" only "hi" passes through the filter.
    if (colon != std::string::npos && colon + 1 < e.text.size())
      line = e.text.substr(0, colon) + ":" + m.Ui().Filter(e.text.substr(colon + 1));
    m.Chat().AddLine(line, e.colour, e.background);
    return true;
  });
  On<net::SNoticeLine>([&m](const net::SNoticeLine& e) {
    m.Chat().AddNotice(e.text, Now(m));
    return true;
  });
  On<net::SScreenCapture>([&m](const net::SScreenCapture& e) {
    m.Capture().Take(e.text);
    return true;
  });
  On<net::SCharacterWalks>([&m, &scene](const net::SCharacterWalks& e) {
    scene::TCharClass* c = scene.FindCharacter(static_cast<int32_t>(e.id));
    if (!c) return false;
    c->MoveTo(e.direction, e.x, e.y, Now(m));
    return true;
  });
  On<net::SCharacterPlaced>([&m, &scene](const net::SCharacterPlaced& e) {
    scene::TCharClass* c = scene.FindCharacter(static_cast<int32_t>(e.id));
    if (!c) return false;
    c->Turn(e.direction, e.x, e.y, Now(m));
    return true;
  });
  On<net::SFeatureChange>([&m, &scene](const net::SFeatureChange& e) {
    const int32_t id = static_cast<int32_t>(e.id);
    // The record doesn't say what kind of thing the identifier belongs to, so characters are tried
    // first, then items, then scenery. The first match decides how the same feature bytes are
    // read: as a figure, as a picture and dye, or as an effect.
    if (scene::TCharClass* c = scene.FindCharacter(id)) {
      c->SetFeature(scene::FeatureFrom(e.feature.bytes), Now(m));
      return true;
    }
    if (scene::TItemClass* i = scene.FindItem(id)) {
      i->SetPicture(e.ItemPicture(), e.ItemDye());
      return true;
    }
    if (scene::TDynamicObject* o = scene.FindDynamicObject(id)) {
      o->AddEffect(e.ObjectEffect(), e.ObjectEffectParam(), Now(m));
      return true;
    }
    return false;
  });
  On<net::SFlyingEffect>([&m, &scene](const net::SFlyingEffect& e) {
    scene::TCharClass* source = scene.FindCharacter(static_cast<int32_t>(e.source));
    // The source must be known, because its cell is where the flight begins. An unknown target is
    // no failure.
    if (!source) return false;
    // The cell in the record is the fallback; a target found in the scene gives its present cell
    // instead, which may differ from the one sent.
    int tx = e.target_x, ty = e.target_y;
    if (const scene::TCharClass* t = scene.FindCharacter(static_cast<int32_t>(e.target))) {
      tx = t->CellX;
      ty = t->CellY;
    }
    const int heading = world::HeadingBetween(source->CellX, source->CellY, tx, ty);
    // The cells are passed here as y before x, target before source, while HeadingBetween above
    // takes x before y and the source first.
    scene::TMovingMagicClass* magic = scene.AddFlyingMagic(
        static_cast<int32_t>(e.source), static_cast<int32_t>(e.target), e.kind, Now(m), e.sprite,
        ty, tx, source->CellY, source->CellX, e.speed, heading);
    if (e.source_effect != 0) {
      // The effect number is stored low byte first: 0x0123 puts 0x23 in 46 and 0x01 in 47. A zero
      // effect leaves the three bytes as they were.
      source->Feature[46] = static_cast<uint8_t>(e.source_effect);
      source->Feature[47] = static_cast<uint8_t>(e.source_effect >> 8);
      source->Feature[48] = e.source_effect_param;
    }
    // AddFlyingMagic may give no object; the hit effect is then dropped and the message still
    // counts as done.
    if (magic && e.hit_effect != 0) magic->SetHitEffect(e.hit_effect, e.hit_effect_param);
    return true;
  });
  On<net::SCharacterEffect>([&m, &scene](const net::SCharacterEffect& e) {
    scene::TCharClass* c = scene.FindCharacter(static_cast<int32_t>(e.id));
    if (!c) return false;
    // The character was found, so having nothing to draw is no trouble to log. The zero test also
    // keeps the index e.effect - 1 below from becoming negative; effect 1 is index 0.
    if (e.effect == 0 || !scene.Context().effects) return true;
    // The byte parameter is the effect's kind, the long one a delay in ticks (at most a minute).
    const int32_t delay = static_cast<int32_t>(std::min<uint32_t>(e.param2, kLongestEffectDelay));
    c->Effects.AddEffect(*scene.Context().effects, c->Direction, c->PixelX, delay, e.param,
                         e.effect - 1, c->PixelY, Now(m));
    return true;
  });
  On<net::SCharacterAction>([&m, &scene](const net::SCharacterAction& e) {
    scene::TCharClass* c = scene.FindCharacter(static_cast<int32_t>(e.id));
    if (!c) return false;
    c->SetSwingOverlay(e.SwingOverlay());
    c->PlayAction(e.action, Now(m));
    return true;
  });
  On<net::SEventText>([&m](const net::SEventText& e) {
    // This one text is swallowed: neither the event line nor the bottom bar sees it, and it counts
    // as handled.
    if (e.text == platform::K("재능")) return true;
    m.ShowEvent(e.text);
    m.Bottom().FlashUsedMagic(e.text, Now(m));
    return true;
  });
  On<net::SHealthBar>([&m, &scene](const net::SHealthBar& e) {
    const int32_t id = static_cast<int32_t>(e.id);
    // Kind 1 searches the characters and kind 5 the scenery. Any other kind is accepted without
    // effect and without a log line.
    if (e.kind == 1) {
      scene::TCharClass* c = scene.FindCharacter(id);
      if (!c) return false;
      c->ShowHealth(e.percent, Now(m));
    } else if (e.kind == 5) {
      scene::TDynamicObject* o = scene.FindDynamicObject(id);
      if (!o) return false;
      // The bar's start tick and its value are written together, so the percent shown belongs to
      // the latest message.
      o->HealthShown = Now(m);
      o->HealthPercent = e.percent;
    }
    return true;
  });
  On<net::SItemEnters>([&scene](const net::SItemEnters& e) {
    scene.AddItem(static_cast<int32_t>(e.id), e.name, e.x, e.y, e.picture, e.dye, e.kind);
    return true;
  });
  On<net::SItemLeaves>([&scene](const net::SItemLeaves& e) {
    if (!scene.FindItem(static_cast<int32_t>(e.id))) return false;
    scene.RemoveItem(static_cast<int32_t>(e.id));
    return true;
  });
  On<net::SSpeechBubble>([&m, &scene](const net::SSpeechBubble& e) {
    scene::TCharClass* c = scene.FindCharacter(static_cast<int32_t>(e.id));
    if (!c) return false;
    c->Say(e.text, Now(m));
    return true;
  });
  On<net::SHitPermission>([this](const net::SHitPermission& e) {
    // The record carries a prohibition, so the flag is turned round: 0 allows hits and every other
    // value forbids them.
    HitsAllowed = e.forbidden == 0;
    return true;
  });
  On<net::SWeather>([&m](const net::SWeather& e) {
    m.BackScreen().StartWeather(true, static_cast<int>(e.fall_speed), e.kind,
                                static_cast<int32_t>(e.duration), static_cast<int>(e.lighten),
                                static_cast<int>(e.max_particles), Now(m));
    return true;
  });
  On<net::SMusic>([&m](const net::SMusic& e) {
    m.PlayMusic(e.file);
    return true;
  });
  On<net::SSoundEffect>([&m](const net::SSoundEffect& e) {
    m.PlaySoundAt(e.wave, e.x);
    return true;
  });
  On<net::SRename>([&scene](const net::SRename& e) {
    const int32_t id = static_cast<int32_t>(e.id);
    // The same search order as for a feature change: character, item, scenery. Only a character's
    // name goes through a setter.
    if (scene::TCharClass* c = scene.FindCharacter(id))
      c->SetName(e.name);
    else if (scene::TItemClass* i = scene.FindItem(id))
      i->Name = e.name;
    else if (scene::TDynamicObject* o = scene.FindDynamicObject(id))
      o->Name = e.name;
    else
      return false;
    return true;
  });
  On<net::SObjectEnters>([&scene](const net::SObjectEnters& e) {
    // Slot 0 holds the number of extra cells, slots 1 to 10 their x values and 11 to 20 their y
    // values; two cells fill 1, 2 and 11, 12. There is room for ten, as an eleventh x would land
    // on the first y. Unused slots stay zero.
    std::array<uint8_t, 21> occupied{};
    const int n = e.ExtraCells();
    occupied[0] = static_cast<uint8_t>(n);
    for (int i = 0; i < n; ++i) {
      occupied[static_cast<size_t>(1 + i)] =
          static_cast<uint8_t>(e.extra_x[static_cast<size_t>(i)]);
      occupied[static_cast<size_t>(11 + i)] =
          static_cast<uint8_t>(e.extra_y[static_cast<size_t>(i)]);
    }
    scene.AddDynamicObject(static_cast<int32_t>(e.id), e.name, e.x, e.y, e.sprite, e.mode,
                           e.first_frame, e.last_frame, occupied);
    return true;
  });
  On<net::SObjectLeaves>([&scene](const net::SObjectLeaves& e) {
    if (!scene.FindDynamicObject(static_cast<int32_t>(e.id))) return false;
    scene.RemoveDynamicObject(static_cast<int32_t>(e.id));
    return true;
  });
  On<net::SObjectFrames>([&scene](const net::SObjectFrames& e) {
    // SetDynamicFrames is called without a result, so this lookup is what lets an unknown
    // identifier be logged.
    if (!scene.FindDynamicObject(static_cast<int32_t>(e.id))) return false;
    scene.SetDynamicFrames(static_cast<int32_t>(e.id), e.mode, e.first_frame, e.last_frame);
    return true;
  });
  On<net::SStatusQuestion>([&m](const net::SStatusQuestion& e) {
    net::CStatusAnswer a;
    a.question = e.question;
    // Question 1 is answered with 1 or 0, every other question with the clock in milliseconds. The
    // cast keeps the low 32 bits, so that answer starts again from 0 after about 49.7 days.
    a.answer = e.question == 1 ? (StartingMapInstalled(m.Session().files) ? 1u : 0u)
                               : static_cast<uint32_t>(m.Session().clock.NowMs());
    m.Session().SendData(net::WriteMessage(a));
    return true;
  });
  On<net::SChallenge>([&m](const net::SChallenge& e) {
    m.LogOn().Connection().AnswerChallenge(e);
    return true;
  });
  On<net::SMovementState>([&m, &scene](const net::SMovementState& e) {
    // A state for another character is ignored but reported as done, so it leaves no log line. The
    // same holds when the player's own figure is not in the scene yet.
    if (static_cast<int32_t>(e.id) != m.Session().PlayerId) return true;
    if (scene::TCharClass* c = scene.FindCharacter(m.Session().PlayerId)) c->Feature[45] = e.state;
    return true;
  });
  On<net::SDuelPanel>([&m](const net::SDuelPanel& e) {
    m.PersonBat().HandleMessage(e);
    return true;
  });
  On<net::SDuelMessage>([&m](const net::SDuelMessage& e) {
    m.PersonBat().HandleMessage(e);
    return true;
  });
  On<net::SDuelResult>([&m](const net::SDuelResult& e) {
    m.PersonBat().HandleMessage(e);
    return true;
  });
  On<net::SScreenShake>([&m](const net::SScreenShake& e) {
    // Only the value 1 starts a shake; others are accepted and do nothing.
    if (e.shake == 1) m.BackScreen().Shake(static_cast<int32_t>(e.duration), 4, Now(m));
    return true;
  });

  // The windows take their records whole, decoded.
  On<net::SSearchWindow>([&m](const net::SSearchWindow& e) {
    m.Search().ShowSearch(e);
    return true;
  });
  On<net::SExchangeContents>([&m](const net::SExchangeContents& e) {
    m.Exchange().ShowExchange(e);
    return true;
  });
  On<net::SCloseExchange>([&m](const net::SCloseExchange&) {
    // The quantity question is closed together with the exchange, so it can't stay open after the
    // exchange has ended.
    m.Exchange().CloseExchange();
    m.Quantity().CloseQuantity();
    return true;
  });
  On<net::SQuantityQuestion>([&m](const net::SQuantityQuestion& e) {
    m.Quantity().ShowQuantity(e);
    return true;
  });
  // Window openings and closings go to the window of their kind; the duel lists have a layout of
  // their own.
  {
    // Filled by hand and not through On, because records with this code come in several layouts
    // and lengths, told apart by the kind in byte 3. The minimum of 4 covers just that byte; each
    // branch then checks the length of the layout it reads.
    Entry& open = table_[50];
    open.name = net::SOpenWindow::kName;
    open.minimum = 4;
    open.apply = [&m](std::span<const uint8_t> r) {
      const uint8_t kind = r[3];
      if (windows::TFrmbatList::IsBattleList(kind)) {
        // Returned as kShort so that HandleServerMessage logs it just like a record stopped by the
        // minimum.
        if (r.size() < net::MinimumLength<net::SOpenDuelList>()) return Outcome::kShort;
        m.BattleList().ShowBattleList(net::ReadMessage<net::SOpenDuelList>(r));
        return Outcome::kDone;
      }
      // The magic creation's opening ends after the window identifier.
      if (kind == windows::TFrmMuMagicOffer::kWindowKind) {
        // Handled before the SOpenWindow length check, which this shorter record need not pass.
        m.MagicCreation().OpenMagicCreation();
        return Outcome::kDone;
      }
      if (r.size() < net::MinimumLength<net::SOpenWindow>()) return Outcome::kShort;
      // Every kind not claimed by a test in this handler goes to the storage window, so a new kind
      // of window needs its own branch here.
      const auto e = net::ReadMessage<net::SOpenWindow>(r);
      if (kind == windows::TFrmcMessageBox::kWindowKind)
        m.Question().ShowQuestion(e);
      else
        m.Storage().ApplyStorageMessage(e);
      return Outcome::kDone;
    };
  }
  // Must send each kind to the same window as the opening handler does. If a kind were added to
  // one and not the other, its closing would reach the storage window and leave the real one open.
  On<net::SCloseWindow>([&m](const net::SCloseWindow& e) {
    if (e.window == windows::TFrmMuMagicOffer::kWindowKind)
      m.MagicCreation().CloseMagicCreation();
    else if (e.window == windows::TFrmcMessageBox::kWindowKind)
      m.Question().CloseQuestion();
    else if (windows::TFrmbatList::IsBattleList(e.window))
      m.BattleList().CloseBattleList();
    else
      m.Storage().ApplyStorageMessage(e);
    return true;
  });
  On<net::SStorageSlot>([&m](const net::SStorageSlot& e) {
    m.Storage().ApplyStorageMessage(e);
    return true;
  });
  On<net::SSkillWindow>([&m](const net::SSkillWindow& e) {
    m.Skill().ApplySkillMessage(e);
    return true;
  });
  On<net::SManufactureStarts>([&m](const net::SManufactureStarts& e) {
    m.Skill().ApplySkillMessage(e);
    return true;
  });
  On<net::SMaterialSlot>([&m](const net::SMaterialSlot& e) {
    m.Skill().ApplySkillMessage(e);
    return true;
  });
  On<net::SBestMagicWindow>([&m](const net::SBestMagicWindow& e) {
    m.BestMagic().ShowBestMagic(e);
    return true;
  });
  On<net::SSpecialMagicWindow>([&m](const net::SSpecialMagicWindow& e) {
    m.SpecialMagic().ShowSpecialMagic(e);
    return true;
  });
  On<net::SCharacterDetails>([&m](const net::SCharacterDetails& e) {
    m.CharAttrib().ShowCharValues(e);
    return true;
  });
  On<net::SMerchantTalk>([&m](const net::SMerchantTalk& e) {
    m.Trade().ApplyTradeMessage(e);
    return true;
  });
  On<net::SMerchantWindow>([&m](const net::SMerchantWindow& e) {
    m.Trade().ApplyTradeMessage(e);
    return true;
  });
  On<net::SMerchantPrices>([&m](const net::SMerchantPrices& e) {
    m.Trade().ApplyTradeMessage(e);
    return true;
  });
  On<net::SMerchantOnScreen>([&m](const net::SMerchantOnScreen& e) {
    m.Trade().ApplyTradeMessage(e);
    return true;
  });
  On<net::SMapMarks>([&m](const net::SMapMarks& e) {
    m.MiniMap().ShowMarks(e);
    return true;
  });
  On<net::SPasswordWindow>([&m](const net::SPasswordWindow& e) {
    m.PasswordWindow().ShowPassword(e);
    return true;
  });
  On<net::SEnergyLabel>([&m](const net::SEnergyLabel& e) {
    m.Energy().SetEnergy(e, m.Tick());
    return true;
  });
  On<net::SHelp>([&m](const net::SHelp& e) {
    m.Help().ShowHelpMessage(e);
    return true;
  });
  On<net::SItemDetails>([&m](const net::SItemDetails& e) {
    m.ItemHelp().ShowItemHelp(e);
    return true;
  });
  // The record has nothing this handler reads; its arrival alone opens the window.
  On<net::SEventInputWindow>([&m](const net::SEventInputWindow&) {
    m.EventInput().ShowEventInput();
    return true;
  });

  // The bottom bar's messages, and the windows that show the same values.
  On<net::SVitals>([&m](const net::SVitals& e) {
    // The one record feeds three windows, which keeps the values they show in step.
    m.Bottom().ApplyMessage(e);
    m.Attrib().OnVitals(e);
    m.CharAttrib().ShowVitals(e);
    return true;
  });
  On<net::SLife>([&m](const net::SLife& e) {
    m.Bottom().ApplyMessage(e);
    return true;
  });
  On<net::SShortcutNames>([&m](const net::SShortcutNames& e) {
    m.Bottom().ApplyMessage(e);
    return true;
  });
  On<net::SAddressedChat>([&m](const net::SAddressedChat& e) {
    m.Bottom().ApplyMessage(e);
    return true;
  });
  // The attribute window's.
  On<net::SInventorySlot>([&m](const net::SInventorySlot& e) {
    m.Attrib().ApplyMessage(e);
    return true;
  });
  On<net::SMagicSlot>([&m](const net::SMagicSlot& e) {
    m.Attrib().ApplyMessage(e);
    return true;
  });
  On<net::SAttributeText>([&m](const net::SAttributeText& e) {
    m.Attrib().ApplyMessage(e);
    return true;
  });
  On<net::SCharacterValues>([&m](const net::SCharacterValues& e) {
    m.Attrib().ApplyMessage(e);
    return true;
  });
  On<net::SShortcutSlots>([&m](const net::SShortcutSlots& e) {
    m.Attrib().ApplyMessage(e);
    return true;
  });
  On<net::SMagicPoints>([&m](const net::SMagicPoints& e) {
    m.Attrib().ApplyMessage(e);
    return true;
  });

  // What lives in the scene (figures, items, scenery, effects, weather) has nowhere to go
  // before the first map entry, which empties the scene anyway; everything else acts at once.
  for (uint8_t code :
       {10, 11, 13, 15, 16, 18, 22, 27, 28, 30, 33, 36, 38, 46, 47, 48, 49, 74, 91, 92, 93})
    table_[code].scene = true;
}

void TDispatcher::HandleServerMessage(std::span<const uint8_t> record) {
  // The code is at index 2, so a shorter record can't be identified. It is dropped without a log
  // line and does not become the previous message.
  if (record.size() < 3) return;
  const uint8_t code = record[2];
  const Entry& e = table_[code];
  // A code without a handler is passed over silently, but is still remembered below as the
  // previous message.
  if (e.apply) {
    // Tested before the length, so a scene record that is both early and short is logged as early.
    // A handler that touches the scene is held back only if its code is in the constructor's list
    // of scene codes.
    if (e.scene && !main_.MapEntered()) {
      Log(code, Trouble::kBeforeMap);
    } else if (record.size() < e.minimum) {
      Log(code, Trouble::kShort);
    } else {
      // kShort can come only from the window opening handler, which checks lengths itself;
      // handlers made by On return one of the other two.
      switch (e.apply(record)) {
        case Outcome::kShort:
          Log(code, Trouble::kShort);
          break;
        case Outcome::kUnknownId:
          Log(code, Trouble::kUnknownId);
          break;
        case Outcome::kDone:
          break;
      }
    }
  }
  // Set last, so that Log above still sees the code of the record before this one. Dropped records
  // count too.
  previous_code_ = code;
}

}  // namespace game
