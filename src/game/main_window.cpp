/*
 * Builds the client's main window and runs its frames. The constructor makes the scene, sound and
 * window objects, ties them together and puts hooks on the session; the destructor takes those
 * hooks off and writes the settings back. The list windows_ runs from front to back, and the
 * desktop's order, the drawing order and the cut of the scene follow from it. SurfaceReady starts
 * the timer whose FrameTick updates the world, draws scene and windows, and presents the picture.
 * Mouse input on the view and the drawing of the world stay off until EnterMap sets map_entered_.
 */
#include "game/main_window.h"

#include <algorithm>
#include <cstring>

#include "data/animater.h"
#include "game/dispatcher.h"
#include "game/message_box.h"
#include "game/player_input.h"
#include "graphics/glyph_font.h"
#include "graphics/sprite_cache.h"
#include "logon/logon_window.h"
#include "logon/selchar_window.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/text.h"
#include "scene/back_screen.h"
#include "scene/char_list.h"
#include "scene/person_bat.h"
#include "shell/ini_file.h"
#include "shell/log.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "sound/base_sound.h"
#include "sound/wave_lib.h"
#include "toolkit/edit.h"
#include "ui/a2_listbox.h"
#include "windows/attrib_window.h"
#include "windows/battle_list.h"
#include "windows/best_magic_window.h"
#include "windows/bottom_bar.h"
#include "windows/char_attrib_window.h"
#include "windows/chat_log.h"
#include "windows/chat_manager.h"
#include "windows/energy_window.h"
#include "windows/event_input_window.h"
#include "windows/exchange_window.h"
#include "windows/game_keys.h"
#include "windows/help_window.h"
#include "windows/history_window.h"
#include "windows/item_help_window.h"
#include "windows/magic_creation.h"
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
#include "world/map_file.h"
#include "world/object_data.h"
#include "world/tile_data.h"

namespace game {

namespace {
// SurfaceReady looks this action up in set 0 and passes the answer to the log-on window.
constexpr int kLogOnAction = 51;
// Applies to a status text with a colour tag; one without a tag is kept at its full length.
constexpr int kStatusMaxChars = 20;
}  // namespace

// The order of creation matters: objects take references or raw pointers to earlier ones, so
// moving a line up can hand out an object that does not exist yet. Settings come first because the
// font name and the volumes are used further down.
TFrmM::TFrmM(shell::TSession& session, graphics::TFonts& fonts,
             const data::TAnsStringClass& translation, const data::TWordFilter& words)
    : session_(session),
      ctx_{session.loop, session.files, fonts, &translation, &words},
      frame_timer_(std::make_unique<platform::Timer>(session.loop, kFrameMs)),
      form_(std::make_unique<toolkit::TForm>(nullptr, kWidth, kHeight)) {
  // Settings.
  session_.FontName = session_.Ini.ReadString("FONT", "FontName", "Arial");
  session_.BaseVolume = session_.Ini.ReadInteger("SOUND", "BASEVOLUME", -2000);
  session_.EffectVolume = session_.Ini.ReadInteger("SOUND", "EFFECTVOLUME", -2000);
  ctx_.font_name = session_.FontName;
  ctx_.fonts.Glyphs.SetFontName(session_.FontName);

  // The scene side, as far as it exists before the map is entered.
  has_bottom_frame_ = bottom_frame_.LoadFromBitmap(session_.files, "upbottom.bmp", nullptr);
  has_attrib_frame_ = attrib_frame_.LoadFromBitmap(session_.files, "attribleft.bmp", nullptr);
  back_ = std::make_unique<scene::TBackScreen>(session_.files, &ctx_.fonts);
  map_ = std::make_unique<world::TMap>(session_.files);
  tiles_ = std::make_unique<world::TTileDataList>(session_.files);
  objects_ = std::make_unique<world::TObjectDataList>(session_.files);
  roofs_ = std::make_unique<world::TObjectDataList>(session_.files);
  // The sprite cache (and the libraries it preloads) comes with the first map entry: the log-on
  // screen needs none of it.
  scene::TSceneContext scene_ctx;
  // The scene context holds raw pointers to the animation sets and the effect data, so both are
  // made before the scene and must stay alive as long as it does. Its sprites pointer is filled in
  // by EnterMap.
  animater_ = std::make_unique<data::TAnimater>();
  animater_->Create(session_.files);
  scene_ctx.animater = animater_.get();
  effect_data_ = std::make_unique<data::TEffectDataList>(&session_.files);
  scene_ctx.effects = effect_data_.get();
  scene_ctx.fonts = &ctx_.fonts;
  scene_ctx.random = [this](int n) { return session_.Random(n); };
  scene_ = std::make_unique<scene::TCharList>(scene_ctx);
  person_bat_ = std::make_unique<scene::TPersonBat>(session_.files, &ctx_.Font());
  dispatcher_ = std::make_unique<TDispatcher>(*this);
  view_.LoadFromFile(session_.files, ".\\ect\\view.qln");
  munetc_.LoadFromFile(session_.files, ".\\ect\\munetc.qln");

  // Sound: the effect library and the log-on music.
  effects_ = std::make_unique<sound::TQLWaveLib>(session_.files, session_.loop, session_.audio);
  music_ = std::make_unique<sound::TBaseSound>(session_.audio, session_.files);
  // A music file that will not play leaves a line in the log, and the client goes on without it.
  music_->OnCannotPlay = [this](const std::string& file) {
    session_.Log.Write(1, "music " + file + " cannot be played");
  };
  effects_->LoadFromFile("wav\\effect.qlw");
  // The volume is read from the session at each call, so a changed setting holds from the next
  // sound on. The pan is 0 here; PlaySoundAt is the form with a position.
  session_.PlayEffect = [this](const std::string& name) {
    effects_->Play(name, 0, session_.EffectVolume);
  };
  // The log-on music starts right after the first frame: opening it takes a moment that the
  // first picture need not wait for.
  music_pending_ = true;

  // The main window's own surface: the game view's input surface.
  form_->Name = "FrmM";
  paint_label_ = form_->Add<ui::TPaintLabel>();
  paint_label_->Name = "PaintLabel";
  paint_label_->SetBounds(0, 0, kWidth, kHeight);
  // The player's mouse on the game view, once the game runs.
  input_ = std::make_unique<TPlayerInput>(*this);
  paint_label_->DragThreshold = TPlayerInput::kDragDistance;
  // This and the handlers below test map_entered_ first, so the mouse does nothing on the bare
  // view before the first map entry.
  paint_label_->OnMouseMove = [this](int x, int y) {
    if (map_entered_) input_->MouseMove(x, y, form_->Shift());
  };
  paint_label_->OnMouseDown = [this](platform::MouseButton b, int x, int y) {
    if (map_entered_) input_->MouseDown(b, x, y, form_->Shift());
  };
  paint_label_->OnMouseUp = [this](platform::MouseButton b, int x, int y) {
    if (map_entered_) input_->MouseUp(b, x, y);
  };
  paint_label_->OnClick = [this] {
    if (map_entered_) input_->Click(form_->Shift());
  };
  paint_label_->OnDblClick = [this] {
    if (map_entered_) input_->DblClick(form_->Shift());
  };
  paint_label_->OnStartDrag = [this]() -> toolkit::TDragObject* {
    // A null drag object means that no drag begins.
    return map_entered_ ? input_->StartDrag() : nullptr;
  };
  paint_label_->OnDragOver = [this](toolkit::TDragObject& o, int x, int y) {
    return map_entered_ && input_->DragOver(o, x, y);
  };
  paint_label_->OnDragDrop = [this](toolkit::TDragObject& o, int x, int y) {
    if (map_entered_) input_->DragDrop(o, x, y);
  };
  desktop_.AddBack(form_.get());
  desktop_.Activate(form_.get());
  // Text still being composed is committed as the focus changes, so that it is not carried over
  // into the next field.
  desktop_.OnFocusChanging = [this] { session_.input.CommitComposition(); };

  // Every other window, in the order of the window set, hidden and registered.
  const ui::TUiContext& ctx = ctx_;
  logon_ = std::make_unique<logon::TFrmLogOn>(session_, ctx, &view_);
  RegisterWindow(&logon_->Window().Form(), &logon_->Window().Painter(), "TFrmLogOn");
  selchar_ = std::make_unique<logon::TFrmSelChar>(session_, ctx);
  RegisterWindow(&selchar_->Window().Form(), &selchar_->Window().Painter(), "TFrmSelChar");
  // The log-on window is made before the selection window, so it gets the pointer afterwards
  // instead of through its constructor.
  logon_->SetSelection(selchar_.get());
  // The chat: the history window owns the lines; the bottom bar shows the last of them.
  history_ = std::make_unique<windows::TfrmHistory>(session_, ctx, &view_);
  keys_ = std::make_unique<windows::TGameKeys>(session_, ctx, *history_);
  capture_ = std::make_unique<windows::TScreenCapture>(session_, ctx, history_->Chat());
  // The bar takes references to the history and the keys, so both must exist by now. The single
  // drag_item_ is shared by the bar and the attribute, trade, storage and skill windows, which
  // lets a drag begun in one of them be understood in another.
  bottom_bar_ = std::make_unique<windows::TFrmBottom>(session_, ctx, *history_, drag_item_, *keys_);
  attrib_window_ = std::make_unique<windows::TFrmAttrib>(session_, ctx, drag_item_);
  trade_ = std::make_unique<windows::TfrmNPCTrade>(session_, ctx, &view_, drag_item_);
  storage_ = std::make_unique<windows::TFrmDepository>(session_, ctx, drag_item_);
  exchange_ = std::make_unique<windows::TFrmExchange>(session_, ctx);
  quantity_ = std::make_unique<windows::TFrmQuantity>(session_, ctx);
  skill_ = std::make_unique<windows::TfrmSkill>(session_, ctx, drag_item_);
  manufacture_ = std::make_unique<windows::TfrmSkillManufact>(session_, ctx);
  char_attrib_ = std::make_unique<windows::TfrmCharAttrib>(session_, ctx);
  best_magic_ = std::make_unique<windows::TfrmBestMagic>(session_, ctx);
  special_magic_ = std::make_unique<windows::TfrmSpecialMagic>(session_, ctx);
  magic_creation_ = std::make_unique<windows::TFrmMuMagicOffer>(session_, ctx, &munetc_);
  question_ = std::make_unique<windows::TFrmcMessageBox>(session_, ctx, &munetc_);
  password_ = std::make_unique<windows::TFrmPassEtc>(session_, ctx, &munetc_);
  event_input_ = std::make_unique<windows::TfrmEventInput>(session_, ctx, &munetc_);
  search_ = std::make_unique<windows::TFrmSearch>(session_, ctx);
  item_help_ = std::make_unique<windows::TfrmItemHelp>(session_, ctx, &view_);
  energy_ = std::make_unique<windows::TFrmEnergy>(session_, ctx);
  mini_map_ = std::make_unique<windows::TFrmMiniMap>(session_, ctx);
  battle_list_ = std::make_unique<windows::TFrmbatList>(session_, ctx, &munetc_);
  help_ = std::make_unique<windows::TfrmHelp>(session_, ctx, &view_);
  chat_log_ = std::make_unique<windows::TChatLog>(session_.files);
  chat_log_->Enabled = session_.Ini.ReadInteger("CHAT", "LOG", 1) != 0;
  // From here on the session's flag is the one that counts: it is copied into the log's Enabled at
  // each added line, and the destructor saves it.
  session_.ChatLog = chat_log_->Enabled;
  session_.WalkOverDead = session_.Ini.ReadInteger("OPTION", "WALKOVERDEAD", 0) != 0;
  session_.MarkObjects = session_.Ini.ReadInteger("OPTION", "MARKOBJECTS", 0) != 0;
  chat_log_->OnError = [this](const std::string& problem) { session_.Log.Write(1, problem); };
  {
    windows::TChatManager& chat = history_->Chat();
    // The handler already in place is kept and called first. Assigning a new one without it would
    // cut off whoever was listening to added lines before.
    auto shown = chat.OnLineAdded;
    chat.OnLineAdded = [this, shown](const windows::TChatLine& line) {
      if (shown) shown(line);
      chat_log_->Enabled = session_.ChatLog;
      chat_log_->Append(line.text);
    };
  }
  // The duel's announcements go into the chat as they are shown.
  person_bat_->OnChatLine = [this](const std::string& text, uint16_t colour) {
    history_->Chat().AddLine(text, colour, 0);
  };
  session_.AddChatLine = [this](const std::string& text, uint16_t colour, uint16_t background) {
    history_->Chat().AddLine(text, colour, background);
  };
  // Windows 4 to 26 of the window set, registered in the set's order.
  sound_window_ = std::make_unique<windows::TFrmSound>(session_, ctx, *music_);
  // The order of this table is also the first depth order: an earlier entry lies in front of a
  // later one, and the log-on and selection windows, registered above, lie in front of them all.
  const std::pair<const char*, ui::TWindow*> window_set[] = {
      {"TFrmBottom", &bottom_bar_->Window()},
      {"TFrmAttrib", &attrib_window_->Window()},
      {"TFrmExchange", &exchange_->Window()},
      {"TFrmSearch", &search_->Window()},
      {"TFrmQuantity", &quantity_->Window()},
      {"TFrmSound", &sound_window_->Window()},
      {"TFrmDepository", &storage_->Window()},
      {"TFrmMiniMap", &mini_map_->Window()},
      {"TFrmbatList", &battle_list_->Window()},
      {"TFrmMuMagicOffer", &magic_creation_->Window()},
      {"TFrmPassEtc", &password_->Window()},
      {"TFrmEnergy", &energy_->Window()},
      {"TfrmHelp", &help_->Window()},
      {"TfrmNPCTrade", &trade_->Window()},
      {"TfrmItemHelp", &item_help_->Window()},
      {"TFrmcMessageBox", &question_->Window()},
      {"TfrmSkill", &skill_->Window()},
      {"TfrmHistory", &history_->Window()},
      {"TfrmEventInput", &event_input_->Window()},
      {"TfrmSkillManufact", &manufacture_->Window()},
      {"TfrmCharAttrib", &char_attrib_->Window()},
      {"TfrmSpecialMagic", &special_magic_->Window()},
      {"TfrmBestMagic", &best_magic_->Window()},
  };
  for (const auto& [name, window] : window_set)
    RegisterWindow(&window->Form(), &window->Painter(), name);
  // WindowOf finds a window by its registered name, so these lookups must follow the loop above;
  // sooner they would give nullptr.
  bottom_ = WindowOf("TFrmBottom");
  attrib_ = WindowOf("TFrmAttrib");
  LinkBottomBar();
  LinkGameKeys();
  LinkAttribWindow();
  LinkTradeWindows();
  LinkCraftAndMagicWindows();
  LinkDialogs();
  // The message box is not put into windows_, so DrawWindows does not draw it. FrameTick draws it
  // by itself after everything else, and AttachWindows puts it in front by hand.
  message_box_ = std::make_unique<TMessageBox>(ctx, &munetc_);
  message_box_->Window().Painter().KeepPicture = true;
  desktop_.AddBack(&message_box_->Window().Form());
  // Shows the text, then makes the box the foremost, modal and active form, in that order. While
  // desktop_.Modal is set, HandleInput neither moves the focus to the chat line nor sends the
  // wheel to the bar.
  session_.ShowMessageHook = [this](const std::string& text, const std::string& caption,
                                    shell::TMessageButtons buttons,
                                    std::function<void(bool)> done) {
    message_box_->Show(text, caption, buttons, std::move(done));
    desktop_.BringToFront(&message_box_->Window().Form());
    desktop_.Modal = &message_box_->Window().Form();
    desktop_.Activate(desktop_.Modal);
  };
  help_->LoadIndex();

  // The log-on window's ties to the main window.
  logon_->OnGameMessage = [this](std::span<const uint8_t> record) { Dispatch(record); };
  logon_->OnCloseProgram = [this] { Close(); };
  // The game counts as running once the bottom bar is visible, which EnterMap brings about.
  logon_->GameRunning = [this] { return bottom_ && bottom_->Visible; };
  logon_->OnStopFrames = [this] { frames_stopped_ = true; };
  logon_->OnMouseOver = [this] { RestackWindows(&logon_->Window().Form()); };
  selchar_->OnCloseProgram = [this] { Close(); };

  // The timer gets its handler here, but SurfaceReady is what enables it, so no frame runs while
  // the windows are still being built.
  frame_timer_->OnTimer = [this] { FrameTick(); };
}

// The timer stops first, so that no frame can run on objects that are going away. The session
// belongs to the client and outlives this window; its hooks capture this and must be emptied
// before the object is gone.
TFrmM::~TFrmM() {
  frame_timer_->SetEnabled(false);
  // There is no sprite cache when no map was ever entered.
  if (sprites_) sprites_->Destroy(Tick());
  session_.ShowMessageHook = nullptr;
  session_.PlayEffect = nullptr;
  music_->Clear();
  // Settings go back to the file.
  session_.Ini.WriteString("FONT", "FontName", session_.FontName);
  session_.Ini.WriteInteger("SOUND", "BASEVOLUME", session_.BaseVolume);
  session_.Ini.WriteInteger("SOUND", "EFFECTVOLUME", session_.EffectVolume);
  session_.Ini.WriteInteger("CHAT", "LOG", session_.ChatLog ? 1 : 0);
  session_.Ini.WriteInteger("OPTION", "WALKOVERDEAD", session_.WalkOverDead ? 1 : 0);
  session_.Ini.WriteInteger("OPTION", "MARKOBJECTS", session_.MarkObjects ? 1 : 0);
  // Comes after the last write, so that the file receives all the settings above.
  session_.Ini.UpdateFile();
  session_.AddChatLine = nullptr;
}

// Adds a window behind those registered before it, hides it and wraps its OnShow. The desktop's
// order is then rebuilt whole, with the main form last. The message box is absent from that order,
// so it must be added after the last registration, as the constructor does.
void TFrmM::RegisterWindow(toolkit::TForm* window, ui::TA2Form* painter, std::string class_name) {
  windows_.push_back({window, painter, std::move(class_name)});
  window->Visible = false;
  // A window's picture is built again only when something in it changed.
  painter->KeepPicture = true;
  // The windows lie in front of the main window's own surface, in list order.
  std::vector<toolkit::TForm*> order;
  for (const auto& e : windows_) order.push_back(e.window);
  order.push_back(form_.get());
  desktop_.SetOrder(order);
  // Showing a window brings it to the front.
  auto previous = window->OnShow;
  // The window's own OnShow handler, if it has one, runs before the window is raised.
  window->OnShow = [this, window, previous] {
    if (previous) previous();
    BringWindowToFront(window);
  };
}

// Compares the exact name, letter case included: "TFrmBottom" and "TfrmHelp" are spelled
// differently on purpose of the table, not interchangeably. Gives nullptr for a name that was not
// registered, which callers have to test.
toolkit::TForm* TFrmM::WindowOf(const std::string& class_name) const {
  for (const auto& e : windows_)
    if (e.class_name == class_name) return e.window;
  return nullptr;
}

// Raises a registered window, gives it the focus and shows it if it was hidden. An unregistered
// window is ignored.
void TFrmM::BringWindowToFront(toolkit::TForm* window) {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [&](const TWindowEntry& e) { return e.window == window; });
  if (it == windows_.end()) return;
  // Moves one entry to the front and keeps the order of the others: with A B C D and it at C, the
  // list becomes C A B D.
  std::rotate(windows_.begin(), it, it + 1);
  desktop_.BringToFront(window);
  // A box on screen stays in front of everything.
  if (message_box_ && message_box_->Open()) desktop_.BringToFront(&message_box_->Window().Form());
  // With a message box open the focus goes to the box, even though another window was just raised.
  desktop_.Activate(message_box_ && message_box_->Open() ? &message_box_->Window().Form() : window);
  // Show leads back here through the OnShow that RegisterWindow installed. The test ends that
  // circle, provided the window is already marked visible when OnShow runs.
  if (!window->Visible) window->Show();
}

// Moves a window to the front of the order without showing or activating it. It is called as the
// mouse passes over the log-on window, so the first line returns early when the window is in front
// already.
void TFrmM::RestackWindows(toolkit::TForm* window) {
  if (!windows_.empty() && windows_.front().window == window) return;
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [&](const TWindowEntry& e) { return e.window == window; });
  if (it == windows_.end()) return;
  std::rotate(windows_.begin(), it, it + 1);
  DetachWindows();
  AttachWindows();
}

void TFrmM::DetachWindows() { desktop_.SetOrder({form_.get()}); }

// Rebuilds the desktop's order from front to back: the message box, the windows as listed, and the
// main form last, since it fills the whole picture and would otherwise take the mouse from the
// rest.
void TFrmM::AttachWindows() {
  std::vector<toolkit::TForm*> order;
  if (message_box_) order.push_back(&message_box_->Window().Form());
  for (const auto& e : windows_) order.push_back(e.window);
  order.push_back(form_.get());
  desktop_.SetOrder(order);
}

// The desktop holds just the main form while the display changes its mode; afterwards the full
// order is restored from windows_, which was not touched.
void TFrmM::ToggleFullScreen() {
  DetachWindows();
  session_.display.SetFullScreen(!session_.display.FullScreen());
  AttachWindows();
}

// Tells whether one of these seven windows is visible. "TFrmcMessageBox" is the question window
// here, not message_box_, and desktop_.Modal plays no part in the answer.
bool TFrmM::ModalWindowOpen() const {
  for (const char* name : {"TfrmNPCTrade", "TfrmHelp", "TfrmSkill", "TFrmExchange",
                           "TFrmcMessageBox", "TFrmDepository", "TFrmQuantity"})
    if (const toolkit::TForm* f = WindowOf(name); f && f->Visible) return true;
  return false;
}

// May be called repeatedly, from a window, the quit flag or elsewhere: closed_ lets OnClose run
// once at most and makes FrameTick return at once.
void TFrmM::Close() {
  if (closed_) return;
  closed_ = true;
  frame_timer_->SetEnabled(false);
  if (OnClose) OnClose();
}

// Sets a flag and leaves the timer running, because FrameTick must still notice the quit flag and
// redraw an open message box.
void TFrmM::StopFrameTimer() { frames_stopped_ = true; }
bool TFrmM::FrameTimerEnabled() const { return frame_timer_->Enabled() && !frames_stopped_; }

// Acts on the first call; later ones return at once, so the log-on window is not activated a
// second time.
void TFrmM::SurfaceReady() {
  if (surface_ready_once_) return;
  surface_ready_once_ = true;
  frame_timer_->SetEnabled(true);
  logon_->Window().Form().Show();
  logon_->FirstActivation(animater_->HasAction(kLogOnAction));
}

// FrameTick calls this after presenting a picture. The flag is cleared before the quit test, so a
// program that is ending does not try again at the next frame.
void TFrmM::StartLogOnMusic() {
  music_pending_ = false;
  // Not for a program that is ending anyway (the frame limit of a test run).
  if (session_.loop.Quitting()) return;
  music_->SetVolume(session_.BaseVolume);
  music_->Play("wav\\logon.wav", true);
  // Music started while the program is in the background is paused at once, and SetAppActive
  // resumes it later. PlayMusic does the same.
  if (!session_.AppActive) music_->PauseAll();
}

void TFrmM::SetAppActive(bool active) {
  session_.AppActive = active;
  // The buttons are up as far as the platform knows: nothing may go on holding the mouse.
  if (!active) desktop_.CancelMouse();
  if (active)
    music_->ResumeAll();
  else
    music_->PauseAll();
}

// Offers an event to its takers in a fixed order: Print Screen, the attribute window's key watch,
// the chat line or the bar's wheel, and at last the desktop. Print Screen and a wheel turn over
// the bar end here; other events reach the desktop.
void TFrmM::HandleInput(const platform::InputEvent& e) {
  // Print Screen asks the server for a capture while the game is the active window.
  if (e.kind == platform::InputEvent::Kind::kKeyDown && e.key == platform::vk::kSnapshot) {
    // In the background no request is sent, but the key is still swallowed by the return below.
    if (session_.AppActive) session_.SendData(net::WriteMessage(net::CScreenCaptureKey{}));
    return;
  }
  using K = platform::InputEvent::Kind;
  // F5..F12 over a filled slot of the attribute window bind that slot.
  if (e.kind == K::kKeyDown) attrib_window_->KeyWatch(e.key, desktop_.MouseX(), desktop_.MouseY());
  if (bottom_ && bottom_->Visible && !desktop_.Modal) {
    // The keyboard reaches the game through the chat line: keys pressed on the game view or
    // the history go there; a window's own text field or list keeps its keys.
    if (e.kind == K::kKeyDown || e.kind == K::kKeyUp || e.kind == K::kText ||
        e.kind == K::kComposition) {
      const toolkit::TForm* active = desktop_.ActiveForm();
      const toolkit::TControl* focused = active ? active->ActiveControl() : nullptr;
      // A window keeps the keys when it is neither the bar nor the history and its focused control
      // is showing and is a text field or a list. Focus on some other control, such as a button,
      // does not count, and typing goes to the chat.
      const bool keys_elsewhere = active && active != bottom_ &&
                                  active != &history_->Window().Form() && focused &&
                                  focused->Showing() &&
                                  (dynamic_cast<const toolkit::TEdit*>(focused) != nullptr ||
                                   dynamic_cast<const ui::TA2ListBox*>(focused) != nullptr);
      // The focus moves before the event is passed on below, so the very key that caused the move
      // already lands in the chat line.
      if (!keys_elsewhere) bottom_bar_->FocusChat();
    }
    // The wheel over the bar scrolls the history on screen.
    if (e.kind == K::kWheel && desktop_.FormAt(desktop_.MouseX(), desktop_.MouseY()) == bottom_) {
      bottom_bar_->MouseWheel(e.wheel);
      return;
    }
  }
  desktop_.HandleInput(e);
}

// Splits "<colour>name" into a pixel colour and a name. For "<255>Bob" the '>' is at 4, the three
// characters before it give 255, which is red 255, green 0 and blue 0, and the name is "Bob".
// Without a leading '<' or a closing '>' the text is shown as it is in colour 32767.
void TFrmM::ParseStatusText(const std::string& text, std::string* shown, uint16_t* colour) {
  *colour = 32767;
  std::string body = text;
  if (!text.empty() && text[0] == '<') {
    const size_t close = text.find('>');
    if (close != std::string::npos) {
      // A platform colour (0x00BBGGRR) as a pixel.
      const int32_t c = shell::StrToIntSafe(text.substr(1, close - 1));
      *colour = graphics::RgbToPixel(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
      body = text.substr(close + 1);
      // At most 20 characters of the name.
      size_t p = 0;
      // Here n counts characters while p is a byte offset. Stepping with NextCharStart keeps the
      // cut from falling inside a character of several bytes; a shorter name ends the loop at its
      // end and is not changed.
      int n = 0;
      while (p < body.size() && n < kStatusMaxChars) {
        p = shell::NextCharStart(body, p);
        ++n;
      }
      body.resize(p);
    }
  }
  *shown = body;
}

void TFrmM::ShowEvent(const std::string& text) {
  event_text_ = text;
  event_shown_tick_ = platform::TicksOf(session_.clock);
  // Zero stands for "no event" in FrameTick, so an event shown at tick 0 is dated 1; otherwise it
  // would not expire.
  if (event_shown_tick_ == 0) event_shown_tick_ = 1;
  // Shown in the attribute window's event line.
  attrib_window_->ShowEvent(text, event_shown_tick_);
}

const graphics::TA2Image& TFrmM::Frame() const { return back_->BackBuffer; }

// Gives the number of windows, counted from the front, that have to be drawn. If the third window
// is the first one that is visible, opaque and as large as the picture, the result is 3 and
// *covered is true, so the scene can be left out too. Without such a window the result is the
// whole list.
size_t TFrmM::WindowsShown(bool* covered) const {
  // Windows behind a visible opaque window that covers the whole picture are not seen.
  *covered = true;
  for (size_t i = 0; i < windows_.size(); ++i) {
    const TWindowEntry& e = windows_[i];
    if (e.window->Visible && e.window->Left <= 0 && e.window->Top <= 0 &&
        e.window->Left + e.window->Width >= kWidth && e.window->Top + e.window->Height >= kHeight &&
        e.painter->ShowMethod == ui::TShowMethod::FSM_NONE && !e.painter->TransParent)
      return i + 1;
  }
  *covered = false;
  return windows_.size();
}

// Runs from back to front; with a count of 3 the indexes are 2, 1, 0, and a count of 0 does
// nothing. The test before the decrement is needed because the index is unsigned.
void TFrmM::PrepareWindows(size_t count) {
  for (size_t i = count; i-- > 0;)
    if (windows_[i].window->Visible) windows_[i].painter->Prepare();
}

// Paints the rearmost window first so that nearer ones cover it. PrepareWindows must have run with
// the same count in this frame, as it brings the pictures up to date.
void TFrmM::DrawWindows(graphics::TA2Image& target, size_t count) {
  for (size_t i = count; i-- > 0;)
    if (windows_[i].window->Visible) windows_[i].painter->Blit(target);
}

// Suppose a 640 by 480 frame, a panel at columns 448..640 and rows 0..360, and a bar over the full
// width from row 360 down. In the first pass the panel is too short to count, and the bar sets
// bottom to 360. In the second the panel spans the rows left and sets right to 448. With the
// margin the clip becomes 0, 0, 464, 376.
std::array<int, 4> TFrmM::SceneClip(size_t count) const {
  // The frame less the bands that windows drawn over the scene hide completely: a window as
  // wide as what is left, at its top or bottom, takes those rows off; one as high, at its left
  // or right, those columns. Drawing a little beyond the cut keeps what reads its neighbours
  // (the shimmer of the unseen) as it was.
  int left = 0, top = 0, right = kWidth, bottom = kHeight;
  if (ClipScene) {
    // One cut can make a window passed over earlier wide or high enough, so the list is gone
    // through again until nothing changes. It ends because a change makes the rectangle strictly
    // smaller.
    for (bool changed = true; changed;) {
      changed = false;
      for (size_t i = 0; i < count; ++i) {
        const TWindowEntry& e = windows_[i];
        if (!e.window->Visible || !e.painter->Covers()) continue;
        const int wl = e.window->Left, wt = e.window->Top;
        const int wr = wl + e.window->Width, wb = wt + e.window->Height;
        if (wl <= left && wr >= right) {
          if (wt <= top && wb > top) top = wb, changed = true;
          if (wb >= bottom && wt < bottom) bottom = wt, changed = true;
        }
        if (wt <= top && wb >= bottom) {
          if (wl <= left && wr > left) left = wr, changed = true;
          if (wr >= right && wl < right) right = wl, changed = true;
        }
        // Nothing of the scene is left to see. The empty clip is returned before the margin is
        // added, which would open a strip again.
        if (left >= right || top >= bottom) return {0, 0, 0, 0};
      }
    }
  }
  constexpr int kMargin = 16;
  return {std::max(0, left - kMargin), std::max(0, top - kMargin),
          std::min(kWidth, right + kMargin), std::min(kHeight, bottom + kMargin)};
}

// One turn of the timer. The order carries the result: the world is updated before it is drawn,
// window pictures are prepared before the scene's clip is worked out, windows go over the scene,
// and the duel and the message box go over the windows.
void TFrmM::FrameTick() {
  if (closed_) return;
  const int32_t now = platform::TicksOf(session_.clock);
  graphics::TA2Image& frame = back_->BackBuffer;
  if (frames_stopped_) {
    // The quit flag is honoured here as well, or a stopped game could not be closed through it.
    if (session_.QuitFlag) {
      Close();
      return;
    }
    // The game has stopped: only a message box on screen still changes.
    if (message_box_->Open()) {
      message_box_->Window().Painter().DrawTo(frame);
      if (OnPresent) OnPresent(frame);
    }
    return;
  }
  Step("caption");
  const platform::DateTime t = platform::LocalDateTime();
  char clock_text[16];
  std::snprintf(clock_text, sizeof clock_text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  session_.display.SetTitle("Morvane :" + session_.PlayerName + ":" + clock_text);
  Step("quit");
  if (session_.QuitFlag) {
    Close();
    return;
  }
  Step("ready");
  if (!session_.display.Ready()) return;
  Step("status");
  // The text is parsed again when it changes, not at each frame.
  if (session_.StatusText != last_status_) {
    last_status_ = session_.StatusText;
    ParseStatusText(last_status_, &shown_status_, &shown_status_colour_);
  }
  Step("event");
  if (event_shown_tick_ != 0) {
    if (now - event_shown_tick_ >= kEventTicks) {
      event_text_.clear();
      event_shown_tick_ = 0;
    } else {
      event_colour_ = static_cast<uint16_t>(session_.Random(0x8000));
    }
  }
  Step("scene");
  // The options are copied at each frame, so a switch made in a window takes effect with the next
  // one.
  scene_->WalkOverDead = session_.WalkOverDead;
  scene_->MarkObjects = session_.MarkObjects;
  bool covered = false;
  const size_t shown = WindowsShown(&covered);
  // Before the first map entry the scene is empty and only the windows are drawn; a window
  // over the whole picture hides the scene.
  if (bottom_ && bottom_->Visible) {
    Step("bottom bar");
    bottom_bar_->FrameTick(now);
    energy_->DrawEnergy(now);
  }
  if (!covered && map_entered_) UpdateWorld(now);
  if (mini_map_->Visible()) {
    Step("mini map");
    mini_map_->FollowPlayer();
  }
  attrib_window_->FrameTick(now);
  // The windows' pictures first: what they hide of the scene is not drawn.
  Step("window pictures");
  PrepareWindows(shown);
  if (!covered) {
    if (map_entered_) {
      const std::array<int, 4> clip = SceneClip(shown);
      last_scene_clip_ = clip;
      // The clip holds for the world and the weather and is lifted before the windows are drawn,
      // since they cover the very parts it leaves out.
      frame.SetClip(clip[0], clip[1], clip[2], clip[3]);
      DrawWorld(now);
      Step("weather");
      back_->DrawWeather(now, *map_);
      frame.ResetClip();
    } else {
      // Without a map nothing paints the background, so the last frame's windows would remain
      // visible where they have moved or closed.
      frame.Clear(0);
    }
  }
  Step("windows");
  DrawWindows(frame, shown);
  Step("frames");
  if (bottom_ && bottom_->Visible && has_bottom_frame_)
    frame.Draw(&bottom_frame_, 0, 363 - bottom_frame_.Height(), true);
  if (attrib_ && attrib_->Visible && has_attrib_frame_)
    frame.Draw(&attrib_frame_, kWidth - attrib_frame_.Width() - attrib_->Width, 0, true);
  Step("sweep");
  objects_->Sweep(now);
  roofs_->Sweep(now);
  tiles_->Sweep(now);
  // Sweeping comes after the drawing. When the sprite sweep reports true, the scene forgets its
  // sprite images at once, before the next frame can draw with them.
  if (sprites_ && sprites_->Sweep(now)) scene_->ForgetSpriteImages(now);
  Step("duel");
  if (person_bat_->DuelShown) person_bat_->DrawDuel(frame);
  if (person_bat_->Announcing) person_bat_->DrawAnnouncements(frame, now);
  // Drawn last, so that neither windows nor duel announcements cover the box.
  if (message_box_->Open()) message_box_->Window().Painter().DrawTo(frame);
  Step("present");
  if (OnPresent) OnPresent(frame);
  if (music_pending_) StartLogOnMusic();
  Step("walk");
  // Walking and the pending click come after the picture was presented, so what they change is
  // seen in the next frame at the earliest. There is no walk step while the scene holds no figure
  // for the player.
  if (const scene::TCharClass* me = scene_->FindCharacter(session_.PlayerId);
      me && (me->Feature[45] == 0 || me->Feature[45] == 2))
    input_->WalkStep(now);
  Step("click");
  input_->SendPendingClick(now);
}

void TFrmM::Dispatch(std::span<const uint8_t> record) { dispatcher_->HandleServerMessage(record); }

windows::TChatManager& TFrmM::Chat() { return history_->Chat(); }

// An empty file name means that no map has been loaded yet.
bool TFrmM::MapLoaded() const { return !map_->FileName().empty(); }

int32_t TFrmM::Tick() const { return platform::TicksOf(session_.clock); }

// Puts the player on a map, for the first entry as well as for later ones. The scene is emptied
// before the new player id is set, and map_entered_ is set after the map and its object and tile
// lists were loaded, so no frame draws the world half prepared.
void TFrmM::EnterMap(const net::SEnterMap& m) {
  const int32_t now = Tick();
  // The cache is made at the first entry and kept for later ones. The scene needs its pointer
  // before figures can be drawn.
  if (!sprites_) {
    sprites_ = std::make_unique<graphics::TQlnClass>(session_.files, ".\\sprite\\", now);
    scene_->Context().sprites = sprites_.get();
    // The shortcut slots kept from the last game show their icons now that there are icons.
    bottom_bar_->ShowShortcuts();
  }
  scene_->Clear();
  input_->WalkHeld = false;
  session_.PlayerId = static_cast<int32_t>(m.id);
  session_.PlayerName = m.character;
  session_.PlayerX = m.x;
  session_.PlayerY = m.y;
  // The id is held twice, in the session and in the scene's context; both must change together.
  scene_->Context().player_id = session_.PlayerId;
  session_.Log.Write(1, std::to_string(m.id) + " " + m.character);
  objects_->LoadFromFile(m.objects);
  tiles_->LoadFromFile(m.tiles);
  roofs_->LoadFromFile(m.roofs);
  // A map file that is not there leaves the map shown as it was; a damaged one keeps its
  // cells too, but is not read again as the player walks.
  if (map_->LoadMap(m.map, m.x, m.y) == world::TMap::Load::kDamaged)
    session_.Log.Write(1, "map " + m.map + ": Map ERROR");
  // The name is taken from the map and not from the message, because after a missing file the map
  // shown is still the former one.
  map_name_ = map_->FileName();
  map_entered_ = true;
  back_->SetCamera(m.x * world::kCellWidth, m.y * world::kCellHeight, now);
  map_->SetCenter(m.x, m.y);
  back_->BackBuffer.Clear(0);
  if (m.has_weather && m.rain != 0) back_->StartWeather(true, 3, 0, 1080000, 20, 100, now);
  // The view narrows to the left of the attribute window while it shows.
  back_->ViewWidth = 448;
  back_->ViewHeight = 360;
  if (selchar_->Window().Form().Visible) selchar_->HideForGame();
  if (logon_->Window().Form().Visible) logon_->Window().Form().Hide();
  if (toolkit::TForm* mini = WindowOf("TFrmMiniMap")) mini->Hide();
  // Showing a window raises it through OnShow, so the bar, shown second, ends up in front of the
  // attribute window and has the focus when the chat line asks for it.
  if (attrib_) attrib_->Show();
  if (bottom_) bottom_->Show();
  bottom_bar_->FocusChat();
  person_bat_->HideDuel();
}

// Moves figures and effects on and copies the player's cell into the session, where the sounds and
// the camera find it. While the scene has no figure for the player, the camera is held on the
// middle of the last known cell, hence the added half cell.
void TFrmM::UpdateWorld(int32_t now) {
  Step("scene update");
  scene_->Update(now, back_.get(), map_.get());
  scene_->UpdateEffects(now);
  const scene::TCharClass* me = scene_->FindCharacter(session_.PlayerId);
  if (me) {
    session_.PlayerX = me->CellX;
    session_.PlayerY = me->CellY;
  } else {
    back_->SetCamera(session_.PlayerX * world::kCellWidth + world::kCellWidth / 2,
                     session_.PlayerY * world::kCellHeight + world::kCellHeight / 2, now);
  }
}

// Draws from the ground up: ground, figures and objects row by row, roofs, labels and chat. A
// later layer covers an earlier one, so labels and chat stay readable under a roof.
void TFrmM::DrawWorld(int32_t now) {
  const scene::TCharClass* me = scene_->FindCharacter(session_.PlayerId);
  Step("ground");
  DrawGround(now);
  Step("scene rows");
  scene_->DrawScene(*back_, *map_, *objects_, now);
  // Roofs only over a player who is there and stands outside.
  if (me && !map_->IsInside(me->CellX, me->CellY)) {
    Step("roofs");
    map_->DrawRoofs(*back_, *roofs_, now);
  }
  Step("labels");
  scene_->DrawLabels(*back_, now);
  Step("chat");
  windows::TChatManager& chat = history_->Chat();
  // The overlay is left out while the history window shows the same lines; notices are drawn in
  // either case.
  if (session_.ChatOverlay && !history_->Visible()) chat.DrawOverlay(back_->BackBuffer);
  chat.DrawNotices(back_->BackBuffer, now);
}

// Reuses the ground picture while nothing about it changes. A new view is composed in the first
// frame, composed again and copied aside in the second, and from the third on just copied back.
// When the camera moves, the next frame is composed and the copy no longer counts.
void TFrmM::DrawGround(int32_t now) {
  graphics::TA2Image& frame = back_->BackBuffer;
  map_->ListGround(*tiles_, now, ground_);
  const graphics::TA2Image::Bounds clip = frame.DrawBounds();
  // Besides the draw list, these eight values decide the picture: with the same tiles, another
  // camera, view size or clip still needs a new one.
  const int camera[8] = {back_->CameraX, back_->CameraY, back_->ViewWidth, back_->ViewHeight,
                         clip.left,      clip.top,       clip.right,       clip.bottom};
  // Must be worked out before the next two lines, which overwrite the values it compares with.
  const bool same = ground_ == last_ground_ && std::equal(camera, camera + 8, ground_camera_);
  std::copy(camera, camera + 8, ground_camera_);
  // From here on last_ground_ holds this frame's list, and the drawing below reads it from there.
  // The old list stays in ground_ as storage for the next call.
  ground_.swap(last_ground_);
  const bool keep = same && ground_kept_ && kept_ground_.Width() == frame.Width() &&
                    kept_ground_.Height() == frame.Height();
  // Only the clip is cleared, drawn, kept and copied back: what lies outside it is hidden by
  // the windows drawn later.
  const size_t row_bytes = static_cast<size_t>(std::max(0, clip.right - clip.left)) * 2;
  // Copies row by row, as just a part of each row belongs to the clip. Both pictures must be of
  // the same size, which the size tests around the calls see to.
  auto copy_clip = [&](graphics::TA2Image& to, const graphics::TA2Image& from) {
    for (int y = clip.top; y < clip.bottom; ++y)
      std::memcpy(to.Row(y) + clip.left, from.Row(y) + clip.left, row_bytes);
  };
  auto same_clip = [&](const graphics::TA2Image& a, const graphics::TA2Image& b) {
    for (int y = clip.top; y < clip.bottom; ++y)
      if (std::memcmp(a.Row(y) + clip.left, b.Row(y) + clip.left, row_bytes) != 0) return false;
    return true;
  };
  auto clear_clip = [&] {
    for (int y = clip.top; y < clip.bottom; ++y)
      std::memset(frame.Row(y) + clip.left, 0, row_bytes);
  };
  if (keep) {
    ++ground_counts_.kept;
    // With verification on, a kept picture does not end the work here: the ground is composed
    // anyway, so that it can be compared.
    if (!VerifyKeptGround) {
      copy_clip(frame, kept_ground_);
      return;
    }
  } else {
    ++ground_counts_.composed;
  }
  clear_clip();
  graphics::TA2Image view;
  for (const world::TGroundDraw& d : last_ground_) d.DrawOn(*back_, view);
  if (VerifyKeptGround) {
    // What would be shown against the ground drawn straight from the map.
    verify_ground_ = keep ? kept_ground_ : frame;
    clear_clip();
    map_->DrawGround(*back_, *tiles_, now);
    // Counts the frames whose kept or composed ground differs from the one drawn directly. The
    // frame itself is left with the direct drawing.
    if (!same_clip(verify_ground_, frame)) ++ground_counts_.stale;
  }
  // The kept copy is still valid and need not be stored again.
  if (keep) return;
  if (same) {
    // The second frame alike: from now on it is copied (a camera on the move costs nothing more).
    if (kept_ground_.Width() != frame.Width() || kept_ground_.Height() != frame.Height())
      kept_ground_ = graphics::TA2Image(frame.Width(), frame.Height());
    copy_clip(kept_ground_, frame);
    ground_kept_ = true;
  } else {
    // The view has changed, so the copy must not be used for the next frame, even if that one is
    // like this one.
    ground_kept_ = false;
  }
}

// An empty name stops the music. Clearing the pending flag first keeps the log-on music from
// starting over what was chosen here.
void TFrmM::PlayMusic(const std::string& name) {
  music_pending_ = false;
  if (name.empty()) {
    music_->Clear();
    return;
  }
  music_->Play("wav\\" + name, true);
  if (!session_.AppActive) music_->PauseAll();
}

// Pans the sound by where its source lies in relation to the player's column. In the background it
// is dropped rather than held back, since a late effect would no longer fit the scene.
void TFrmM::PlaySoundAt(const std::string& wave, int source_x) {
  if (!session_.AppActive) return;
  effects_->Play(wave, sound::PanFromX(session_.PlayerX, source_x), session_.EffectVolume);
}

}  // namespace game
