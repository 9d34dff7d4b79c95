// The main window's wiring: how its windows reach one another. Each window names what it needs
// of the others as links (small functions); here they are installed, once, when the main window
// is made.
#include <optional>

#include "game/main_window.h"
#include "game/player_input.h"
#include "graphics/sprite_cache.h"
#include "logon/logon_window.h"
#include "net/client_messages.h"
#include "scene/back_screen.h"
#include "scene/char_list.h"
#include "scene/person_bat.h"
#include "shell/session.h"
#include "windows/attrib_window.h"
#include "windows/battle_list.h"
#include "windows/best_magic_window.h"
#include "windows/bottom_bar.h"
#include "windows/char_attrib_window.h"
#include "windows/energy_window.h"
#include "windows/event_input_window.h"
#include "windows/exchange_window.h"
#include "windows/game_keys.h"
#include "windows/help_window.h"
#include "windows/history_window.h"
#include "windows/item_help_window.h"
#include "windows/magic_creation.h"
#include "windows/magic_window_base.h"
#include "windows/manufacture_window.h"
#include "windows/mini_map.h"
#include "windows/password_window.h"
#include "windows/quantity_window.h"
#include "windows/question_window.h"
#include "windows/rare_magic_window.h"
#include "windows/screen_capture.h"
#include "windows/search_window.h"
#include "windows/skill_window.h"
#include "windows/sound_window.h"
#include "windows/storage_window.h"
#include "windows/trade_window.h"
#include "world/map.h"

namespace game {

// Each reference below is taken from its window when this runs, so the trade, storage, exchange,
// quantity and attribute windows must already exist. What the lambdas reach through this, such as
// the bottom bar and the scene, is looked up only when a link is called.
void TFrmM::LinkTradeWindows() {
  // Gives null while there is no sprite cache, so a caller has to cope with a missing picture.
  auto item_image = [this](int index) -> const graphics::TA2Image* {
    return sprites_ ? sprites_->ItemImage(index) : nullptr;
  };
  auto focus_chat = [this] { bottom_bar_->FocusChat(); };
  windows::TfrmNPCTrade& t = *trade_;
  t.QuantityOpen = [this] { return quantity_->Visible(); };
  t.FocusChat = focus_chat;
  t.ItemImage = item_image;
  t.FindCharacter = [this](int32_t id) { return scene_->FindCharacter(id); };
  // This forwards to the attribute window's own link and reads it at call time, so
  // LinkAttribWindow may run before or after this method.
  t.QueueMouseEvent = [this](uint8_t code, uint8_t window, uint16_t slot) {
    attrib_window_->QueueMouseEvent(code, window, slot);
  };
  t.DropOnInventory = [this](const ui::TDragItem& d) { attrib_window_->DropOnItemSlot(0, d); };
  windows::TFrmDepository& s = *storage_;
  s.AttribVisible = [this] { return attrib_window_->Visible(); };
  s.ShowAttrib = [this] { attrib_window_->Window().Form().Show(); };
  s.ItemImage = item_image;
  windows::TFrmExchange& e = *exchange_;
  e.ItemImage = item_image;
  e.FocusChat = focus_chat;
  e.Keys = [this] { return PointerKeys(bottom_bar_->LastShift()); };
  windows::TFrmQuantity& q = *quantity_;
  q.LockExchange = [this](bool locked) { exchange_->Locked = locked; };
  q.FocusChat = focus_chat;
  q.BottomVisible = [this] { return bottom_ && bottom_->Visible; };
  attrib_window_->OfferToTrade = [this](int slot) { trade_->OfferFromInventory(slot); };
}

void TFrmM::LinkDialogs() {
  auto focus_chat = [this] { bottom_bar_->FocusChat(); };
  auto attrib_visible = [this] { return attrib_window_->Visible(); };
  question_->AttribVisible = attrib_visible;
  question_->FocusChat = focus_chat;
  // The order matters to code that runs while the connection closes: it finds QuittingFlag already
  // set, while this link sets QuitFlag only once CloseConnection has returned.
  question_->Quit = [this] {
    session_.QuittingFlag = true;
    logon_->CloseConnection(std::string(), std::string(), true);
    session_.QuitFlag = true;
  };
  password_->AttribVisible = attrib_visible;
  password_->FocusChat = focus_chat;
  event_input_->FocusChat = focus_chat;
  search_->FocusChat = focus_chat;
  item_help_->FocusChat = focus_chat;
  item_help_->ItemImage = [this](int index) -> const graphics::TA2Image* {
    return sprites_ ? sprites_->ItemImage(index) : nullptr;
  };
  // The counterpart of HideItemHelp in LinkCraftAndMagicWindows: between them, the item help and
  // the two magic windows can each put the other side away.
  item_help_->HideMagicWindows = [this] {
    if (best_magic_->Visible()) best_magic_->Window().Form().Hide();
    if (special_magic_->Visible()) special_magic_->Window().Form().Hide();
  };
  // There is one pending click, so a press replaces one still waiting. PendingClickTick is left as
  // it was: SendPendingClick counts its delay from the last click that set the tick, and a press
  // long after that goes out on its next call.
  energy_->OnPress = [this](uint8_t button) {
    net::CPointer p;
    p.code = 20;
    p.window = 16;
    p.slot = button;
    input_->PendingClick = p;
  };
  mini_map_->MapFile = [this] { return map_name_; };
  mini_map_->MapSize = [this] { return std::pair<int, int>(map_->MapWidth(), map_->MapHeight()); };
  mini_map_->PlayerCell = [this] {
    return std::pair<int, int>(session_.PlayerX, session_.PlayerY);
  };
  mini_map_->AttribVisible = attrib_visible;
  windows::TFrmbatList& b = *battle_list_;
  b.AttribVisible = attrib_visible;
  b.BottomVisible = [this] { return bottom_ && bottom_->Visible; };
  b.FocusChat = focus_chat;
  b.HideDuelBar = [this] { person_bat_->HideDuel(); };
  b.ChatKey = [this](int& key, uint32_t shift) { bottom_bar_->ChatKeyDown(key, shift); };
  windows::TfrmHelp& h = *help_;
  h.FocusChat = focus_chat;
  h.BringToFront = [this] { BringWindowToFront(&help_->Window().Form()); };
  // TPlayerInput otherwise ends walking when a mouse button is released. Clearing the flag here
  // makes WalkStep stop while the button is still down.
  h.StopWalking = [this] { input_->WalkHeld = false; };
  h.SpriteImage = [this](const std::string& library, int index) -> const graphics::TA2Image* {
    if (!sprites_) return nullptr;
    const graphics::TA2ImageLib* lib = sprites_->GetLibrary(library, Tick());
    return lib ? lib->Images(index) : nullptr;
  };
}

// The captures by reference of a, s and m bind to the windows themselves and not to the local
// names, so they remain valid after this method returns, for as long as those windows live.
void TFrmM::LinkCraftAndMagicWindows() {
  auto focus_chat = [this] { bottom_bar_->FocusChat(); };
  auto hide_item_help = [this] {
    if (toolkit::TForm* f = WindowOf("TfrmItemHelp"); f && f->Visible) f->Hide();
  };
  windows::TFrmAttrib& a = *attrib_window_;
  windows::TfrmSkill& s = *skill_;
  windows::TfrmSkillManufact& m = *manufacture_;
  s.ItemImage = [this](int index) -> const graphics::TA2Image* {
    return sprites_ ? sprites_->ItemImage(index) : nullptr;
  };
  s.OpenManufacture = [&m](const std::string& craft, const std::string& grade) {
    m.OpenManufacture(craft, grade);
  };
  s.OnHidden = [&m] {
    if (m.Visible()) m.Window().Form().Hide();
  };
  // An event raised before the attribute window has its own link is dropped; calling an empty
  // std::function would throw.
  s.QueueMouseEvent = [&a](uint8_t code, uint8_t window, uint16_t slot) {
    if (a.QueueMouseEvent) a.QueueMouseEvent(code, window, slot);
  };
  s.DropOnInventory = [&a](const ui::TDragItem& d) { a.DropOnItemSlot(0, d); };
  // These three make the manufacture window depend on the others: the skill window answers for the
  // slots and does the making, the attribute window finds the items.
  m.SkillSlotsEmpty = [&s] { return s.AllEmpty(); };
  m.FindItem = [&a](const std::string& name, int count) { return a.FindItem(name, count); };
  m.PressMake = [&s] { s.Make(); };
  char_attrib_->FocusChat = focus_chat;
  auto magic_icon = [this](int icon) -> const graphics::TA2Image* {
    return sprites_ ? sprites_->MagicImage(icon) : nullptr;
  };
  // The casts are needed because a braced list in a range for must have one element type, and the
  // two pointers differ.
  for (windows::TMagicWindowBase* w :
       {static_cast<windows::TMagicWindowBase*>(best_magic_.get()),
        static_cast<windows::TMagicWindowBase*>(special_magic_.get())}) {
    w->MagicIcon = magic_icon;
    w->HideItemHelp = hide_item_help;
  }
  special_magic_->HideBestMagic = [this] {
    if (best_magic_->Visible()) best_magic_->Window().Form().Hide();
  };
  magic_creation_->AttribVisible = [&a] { return a.Visible(); };
  magic_creation_->FocusChat = focus_chat;
}

void TFrmM::LinkAttribWindow() {
  windows::TFrmAttrib& a = *attrib_window_;
  // Takes the keys and the tick at the moment of the event. SendPendingClick sends the record once
  // kClickDelay ticks have passed, unless a later click has replaced it by then.
  a.QueueMouseEvent = [this](uint8_t code, uint8_t window, uint16_t slot) {
    net::CPointer p;
    p.code = code;
    p.window = window;
    p.keys = PointerKeys(bottom_bar_->LastShift());
    p.slot = slot;
    input_->PendingClick = p;
    input_->PendingClickTick = Tick();
  };
  // TPlayerInput::CellAt measures from the middle of this view, so a new size also changes which
  // cell the pointer means. At a width of 640 the middle is x = 320, at 400 it is 200.
  a.SetViewSize = [this](int width, int height) {
    back_->ViewWidth = width;
    back_->ViewHeight = height;
  };
  a.ItemImage = [this](int index) -> const graphics::TA2Image* {
    return sprites_ ? sprites_->ItemImage(index) : nullptr;
  };
  a.MagicImage = [this](int index) -> const graphics::TA2Image* {
    return sprites_ ? sprites_->MagicImage(index) : nullptr;
  };
  a.Player = [this]() -> const scene::TCharClass* {
    return scene_->FindCharacter(session_.PlayerId);
  };
  a.TradeOpen = [this] {
    const toolkit::TForm* f = WindowOf("TfrmNPCTrade");
    return f && f->Visible;
  };
  a.HideMiniMap = [this] {
    if (toolkit::TForm* f = WindowOf("TFrmMiniMap"); f && f->Visible) f->Hide();
  };
  a.ShowCharAttrib = [this] {
    if (toolkit::TForm* f = WindowOf("TfrmCharAttrib")) BringWindowToFront(f);
  };
  // Only the magic in the first in-use place has its level shown on the bar; a change to any other
  // is ignored here.
  a.OnMagicLevel = [this](const std::string& name, const std::string& level) {
    if (name == session_.MagicsInUse[0]) bottom_bar_->ShowSkillLevel(level);
  };
}

void TFrmM::LinkBottomBar() {
  windows::TBottomLinks& l = bottom_bar_->Links;
  windows::TFrmAttrib& a = *attrib_window_;
  l.FindMagic = [&a](const std::string& name) { return a.FindMagic(name); };
  // The range is tested first, so that a.Magic(index) is called only for 0 to kMagics - 1. An icon
  // number of 0 counts as an empty place and gives no entry.
  l.MagicAt = [&a](int index) -> std::optional<windows::TMagicEntry> {
    if (index < 0 || index >= windows::TFrmAttrib::kMagics || a.Magic(index).IconNumber == 0)
      return std::nullopt;
    const windows::TMagicRecord& m = a.Magic(index);
    return windows::TMagicEntry{m.Name, m.IconNumber, m.Description};
  };
  // Magic places follow on from slot 31 in UseSlot's numbering: index 0 becomes slot 31 and index
  // 4 becomes slot 35.
  l.UseMagic = [&a](int index) { a.UseSlot(index + 31); };
  l.LevelOf = [&a](const std::string& name) { return a.MagicLevelText(name); };
  l.MagicIcon = [this](int icon) -> const graphics::TA2Image* {
    return sprites_ ? sprites_->MagicImage(icon) : nullptr;
  };
  capture_->Screen = [this]() -> const graphics::TA2Image* { return &back_->BackBuffer; };
  capture_->MapName = [this] { return map_name_; };
}

void TFrmM::LinkGameKeys() {
  windows::TGameKeyLinks& l = keys_->Links;
  // The links below copy this helper and visible, because both locals are gone by the time a key
  // is pressed.
  auto toggle = [](toolkit::TForm* f) {
    if (!f) return;
    if (f->Visible)
      f->Hide();
    else
      f->Show();
  };
  auto visible = [this](const char* name) {
    const toolkit::TForm* f = WindowOf(name);
    return f && f->Visible;
  };
  windows::TFrmAttrib& a = *attrib_window_;
  l.ShowAttribPage = [&a](int page, const std::string& title) { a.ShowPage(page, title); };
  // The caller must pass a valid index of FunctionKeys(); the cast turns a negative number into a
  // very large one.
  l.UseBinding = [&a](int binding) { a.UseSlot(a.FunctionKeys()[static_cast<size_t>(binding)]); };
  l.PointerOverAttribSlot = [&a] { return a.OverSlot(); };
  l.ToggleAttrib = [this, toggle] { toggle(attrib_); };
  l.ToggleOptions = [this, toggle] { toggle(&sound_window_->Window().Form()); };
  l.ToggleCharAttrib = [this, toggle] { toggle(WindowOf("TfrmCharAttrib")); };
  l.MiniMapVisible = [visible] { return visible("TFrmMiniMap"); };
  l.RecentreMiniMap = [this] { mini_map_->PlaceMiniMap(); };
  // Clears the marks as well, unlike the attribute window's HideMiniMap link, which only hides the
  // window.
  l.CloseMiniMap = [this] {
    mini_map_->Window().Form().Hide();
    mini_map_->ClearMarks();
  };
  l.HideAttribAndSkill = [this] {
    if (attrib_ && attrib_->Visible) attrib_->Hide();
    if (toolkit::TForm* f = WindowOf("TfrmSkill"); f && f->Visible) f->Hide();
  };
  l.SkillVisible = [visible] { return visible("TfrmSkill"); };
  l.HideSkill = [this] {
    if (toolkit::TForm* f = WindowOf("TfrmSkill")) f->Hide();
  };
  l.SkillBlocked = [visible] {
    return visible("TfrmHelp") || visible("TfrmNPCTrade") || visible("TFrmDepository") ||
           visible("TFrmExchange");
  };
  l.AskQuit = [this] { question_->AskQuit(); };
  l.ToggleFullScreen = [this] { ToggleFullScreen(); };
  // Nothing happens unless the player's figure is in the scene and CanAct allows it. The link
  // itself sends no message to the server.
  l.Bow = [this] {
    if (scene::TCharClass* me = scene_->FindCharacter(session_.PlayerId); me && me->CanAct())
      me->PlayAction(5, Tick());
  };
  l.FocusChat = [this] { bottom_bar_->FocusChat(); };
}

}  // namespace game
