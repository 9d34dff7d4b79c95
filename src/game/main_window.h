// TFrmM: the main window. It owns the drawing surface's picture (the back screen), the frame
// loop, the window list (every other window, front to back), the interface libraries, the
// animation definitions, the music and the effect sounds, and it creates every window of the
// client in the fixed order of the window set. It routes the player's input to its windows,
// draws them into each frame and ends the program when asked.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "graphics/image_lib.h"
#include "platform/input.h"
#include "toolkit/desktop.h"
#include "ui/a2_controls.h"
#include "ui/window_desc.h"
#include "world/map.h"

namespace data {
class TAnimater;
class TAnsStringClass;
class TEffectDataList;
class TWordFilter;
}  // namespace data
namespace platform {
class MusicPlayer;
class Timer;
}  // namespace platform
namespace graphics {
class TQlnClass;
}
namespace net {
struct SEnterMap;
}
namespace scene {
class TBackScreen;
class TCharList;
class TPersonBat;
}  // namespace scene
namespace world {
class TObjectDataList;
class TTileDataList;
}  // namespace world
namespace shell {
class TSession;
}
namespace sound {
class TBaseSound;
class TQLWaveLib;
}  // namespace sound
namespace logon {
class TFrmLogOn;
class TFrmSelChar;
}  // namespace logon
namespace windows {
class TChatLog;
class TChatManager;
class TFrmAttrib;
class TFrmDepository;
class TFrmExchange;
class TFrmQuantity;
class TfrmNPCTrade;
class TFrmBottom;
class TGameKeys;
class TScreenCapture;
class TFrmSound;
class TfrmHistory;
class TfrmSkill;
class TfrmSkillManufact;
class TfrmCharAttrib;
class TfrmBestMagic;
class TfrmSpecialMagic;
class TFrmMuMagicOffer;
class TFrmcMessageBox;
class TFrmPassEtc;
class TfrmEventInput;
class TFrmSearch;
class TfrmItemHelp;
class TFrmEnergy;
class TFrmMiniMap;
class TFrmbatList;
class TfrmHelp;
}  // namespace windows

namespace game {

class TDispatcher;
class TMessageBox;
class TPlayerInput;

class TFrmM {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kFrameMs = 30;
  static constexpr int32_t kEventTicks = 150;

  struct TWindowEntry {
    toolkit::TForm* window;
    ui::TA2Form* painter;
    std::string class_name;
  };

  // The client's own text: its fonts, translation table and word filter (they outlive it).
  TFrmM(shell::TSession& session, graphics::TFonts& fonts, const data::TAnsStringClass& translation,
        const data::TWordFilter& words);
  ~TFrmM();

  // Shows a frame: the program presents it (the display, and the frame limit of the run).
  std::function<void(const graphics::TA2Image& frame)> OnPresent;
  // The main window closes: the program ends.
  std::function<void()> OnClose;
  // Each step of the frame loop, by name, for those who watch the loop (tests, traces).
  std::function<void(const char* step)> OnStep;
  // For tests: a kept ground is drawn again all the same and compared (a difference counts as
  // stale), as ui::TA2Form::VerifyKept does for a window.
  bool VerifyKeptGround = false;
  // The scene is drawn only where windows leave it to be seen (off: over the whole frame).
  bool ClipScene = true;
  // Where the last frame's scene was drawn: left, top, right, bottom.
  const std::array<int, 4>& LastSceneClip() const { return last_scene_clip_; }
  const ui::TA2Form::TKeepCounts& GroundCounts() const { return ground_counts_; }

  // The drawing surface is ready (the first time: the frame timer starts, the log-on window
  // shows and connects).
  void SurfaceReady();
  // One run of the frame loop (the timer calls it every 30 ms).
  void FrameTick();
  // All input of the program.
  void HandleInput(const platform::InputEvent& e);
  // The program became the active window of the desktop, or stopped being it.
  void SetAppActive(bool active);

  void RegisterWindow(toolkit::TForm* window, ui::TA2Form* painter, std::string class_name);
  void BringWindowToFront(toolkit::TForm* window);
  void RestackWindows(toolkit::TForm* window);
  void DetachWindows();
  void AttachWindows();
  void ToggleFullScreen();
  bool ModalWindowOpen() const;
  // Closes the main window: the frame timer stops and OnClose runs (once).
  void Close();
  void StopFrameTimer();
  bool FrameTimerEnabled() const;
  // Shows "<colour>text" or a plain text in the status line.
  static void ParseStatusText(const std::string& text, std::string* shown, uint16_t* colour);

  const std::vector<TWindowEntry>& Windows() const { return windows_; }
  // The registered window of that class, or nullptr.
  toolkit::TForm* WindowOf(const std::string& class_name) const;
  toolkit::TDesktop& Desktop() { return desktop_; }
  logon::TFrmLogOn& LogOn() { return *logon_; }
  logon::TFrmSelChar& SelChar() { return *selchar_; }
  TMessageBox& MessageBox() { return *message_box_; }
  const graphics::TA2Image& Frame() const;
  const world::TMap& Map() const { return *map_; }
  // A map file is loaded (the map shown keeps its file's name).
  bool MapLoaded() const;
  const graphics::TA2ImageLib& ViewImages() const { return view_; }
  const graphics::TA2ImageLib& MunetcImages() const { return munetc_; }
  sound::TBaseSound& Music() { return *music_; }
  windows::TFrmSound& SoundWindow() { return *sound_window_; }
  windows::TFrmBottom& Bottom() { return *bottom_bar_; }
  windows::TGameKeys& Keys() { return *keys_; }
  windows::TScreenCapture& Capture() { return *capture_; }
  windows::TFrmAttrib& Attrib() { return *attrib_window_; }
  windows::TfrmNPCTrade& Trade() { return *trade_; }
  windows::TFrmDepository& Storage() { return *storage_; }
  windows::TFrmExchange& Exchange() { return *exchange_; }
  windows::TFrmQuantity& Quantity() { return *quantity_; }
  windows::TfrmHistory& History() { return *history_; }
  windows::TfrmSkill& Skill() { return *skill_; }
  windows::TfrmSkillManufact& Manufacture() { return *manufacture_; }
  windows::TfrmCharAttrib& CharAttrib() { return *char_attrib_; }
  windows::TfrmBestMagic& BestMagic() { return *best_magic_; }
  windows::TfrmSpecialMagic& SpecialMagic() { return *special_magic_; }
  windows::TFrmMuMagicOffer& MagicCreation() { return *magic_creation_; }
  windows::TFrmcMessageBox& Question() { return *question_; }
  windows::TFrmPassEtc& PasswordWindow() { return *password_; }
  windows::TfrmEventInput& EventInput() { return *event_input_; }
  windows::TFrmSearch& Search() { return *search_; }
  windows::TfrmItemHelp& ItemHelp() { return *item_help_; }
  windows::TFrmEnergy& Energy() { return *energy_; }
  windows::TFrmMiniMap& MiniMap() { return *mini_map_; }
  windows::TFrmbatList& BattleList() { return *battle_list_; }
  windows::TfrmHelp& Help() { return *help_; }
  windows::TChatManager& Chat();
  windows::TChatLog& ChatLog() { return *chat_log_; }
  ui::TDragItem& DragItem() { return drag_item_; }
  bool Closed() const { return closed_; }
  // Status line as shown (after the colour rule) and its colour.
  const std::string& ShownStatus() const { return shown_status_; }
  uint16_t ShownStatusColour() const { return shown_status_colour_; }
  // The event label (message 26): text shown for 1.5 s in changing colours.
  void ShowEvent(const std::string& text);
  const std::string& EventText() const { return event_text_; }

  // Messages the log-on window passes on (every code it does not handle itself).
  void Dispatch(std::span<const uint8_t> record);
  TDispatcher& Dispatcher() { return *dispatcher_; }
  TPlayerInput& PlayerInput() { return *input_; }

  // What the dispatcher works on.
  shell::TSession& Session() { return session_; }
  // What the windows are made with: the loop, the files and the client's text.
  const ui::TUiContext& Ui() const { return ctx_; }
  scene::TCharList& Scene() { return *scene_; }
  scene::TBackScreen& BackScreen() { return *back_; }
  scene::TPersonBat& PersonBat() { return *person_bat_; }
  world::TMap& WorldMap() { return *map_; }
  int32_t Tick() const;
  // The map entry: the scene emptied, the player's identity, the libraries and the map around
  // the cell, the camera, the weather, the bottom bar and the attribute window shown, the duel
  // bar hidden.
  void EnterMap(const net::SEnterMap& m);
  bool MapEntered() const { return map_entered_; }
  // "wav" + name looping (paused while the program is not active); empty stops the music.
  void PlayMusic(const std::string& name);
  // An effect sound placed by the source's cell against the player's, only while active.
  void PlaySoundAt(const std::string& wave, int source_x);

 private:
  // The map around the player: ground, the scene row by row with the standing objects, roofs,
  // names and bubbles, the weather.
  void DrawWorld(int32_t now);
  // What of the world moves before it is drawn: the figures' steps, effects, the camera.
  void UpdateWorld(int32_t now);
  // The windows' pictures made ready, and the part of the frame they leave to the scene.
  void PrepareWindows(size_t count);
  std::array<int, 4> SceneClip(size_t count) const;
  void StartLogOnMusic();
  // The windows' ties to one another (main_window_links.cpp).
  void LinkBottomBar();
  void LinkGameKeys();
  void LinkAttribWindow();
  void LinkTradeWindows();
  void LinkCraftAndMagicWindows();
  void LinkDialogs();
  // The ground: kept while the camera and every picture of it stay (the frame cleared and the
  // ground drawn are copied back), else cleared and drawn.
  void DrawGround(int32_t now);
  // How many windows from the front are drawn; the rest lie behind an opaque full window.
  size_t WindowsShown(bool* covered) const;
  void DrawWindows(graphics::TA2Image& target, size_t count);
  void Step(const char* name) {
    if (OnStep) OnStep(name);
  }

  shell::TSession& session_;
  ui::TUiContext ctx_;
  std::vector<world::TGroundDraw> ground_, last_ground_;
  int ground_camera_[8] = {};
  std::array<int, 4> last_scene_clip_{};
  graphics::TA2Image kept_ground_, verify_ground_;
  bool ground_kept_ = false;
  ui::TA2Form::TKeepCounts ground_counts_;
  std::unique_ptr<platform::Timer> frame_timer_;
  std::unique_ptr<scene::TBackScreen> back_;
  std::unique_ptr<world::TMap> map_;
  std::unique_ptr<world::TTileDataList> tiles_;
  std::unique_ptr<world::TObjectDataList> objects_, roofs_;
  bool map_entered_ = false;
  std::string map_name_;
  std::unique_ptr<graphics::TQlnClass> sprites_;
  // Before the scene, whose effects hold its data.
  std::unique_ptr<data::TEffectDataList> effect_data_;
  std::unique_ptr<scene::TCharList> scene_;
  std::unique_ptr<scene::TPersonBat> person_bat_;
  std::unique_ptr<TDispatcher> dispatcher_;
  std::unique_ptr<TPlayerInput> input_;
  graphics::TA2Image bottom_frame_, attrib_frame_;
  bool has_bottom_frame_ = false, has_attrib_frame_ = false;
  graphics::TA2ImageLib view_, munetc_;
  std::unique_ptr<data::TAnimater> animater_;
  std::unique_ptr<sound::TQLWaveLib> effects_;
  std::unique_ptr<sound::TBaseSound> music_;
  bool music_pending_ = false;
  ui::TDragItem drag_item_;

  // The main window's own surface: the input surface of the game view, behind all windows.
  std::unique_ptr<toolkit::TForm> form_;
  ui::TPaintLabel* paint_label_ = nullptr;
  toolkit::TDesktop desktop_;
  std::vector<TWindowEntry> windows_;

  std::unique_ptr<logon::TFrmSelChar> selchar_;
  std::unique_ptr<logon::TFrmLogOn> logon_;
  std::unique_ptr<windows::TFrmSound> sound_window_;
  std::unique_ptr<windows::TfrmHistory> history_;
  std::unique_ptr<windows::TGameKeys> keys_;
  std::unique_ptr<windows::TScreenCapture> capture_;
  std::unique_ptr<windows::TFrmBottom> bottom_bar_;
  std::unique_ptr<windows::TFrmAttrib> attrib_window_;
  std::unique_ptr<windows::TfrmNPCTrade> trade_;
  std::unique_ptr<windows::TFrmDepository> storage_;
  std::unique_ptr<windows::TFrmExchange> exchange_;
  std::unique_ptr<windows::TFrmQuantity> quantity_;
  std::unique_ptr<windows::TfrmSkill> skill_;
  std::unique_ptr<windows::TfrmSkillManufact> manufacture_;
  std::unique_ptr<windows::TfrmCharAttrib> char_attrib_;
  std::unique_ptr<windows::TfrmBestMagic> best_magic_;
  std::unique_ptr<windows::TfrmSpecialMagic> special_magic_;
  std::unique_ptr<windows::TFrmMuMagicOffer> magic_creation_;
  std::unique_ptr<windows::TFrmcMessageBox> question_;
  std::unique_ptr<windows::TFrmPassEtc> password_;
  std::unique_ptr<windows::TfrmEventInput> event_input_;
  std::unique_ptr<windows::TFrmSearch> search_;
  std::unique_ptr<windows::TfrmItemHelp> item_help_;
  std::unique_ptr<windows::TFrmEnergy> energy_;
  std::unique_ptr<windows::TFrmMiniMap> mini_map_;
  std::unique_ptr<windows::TFrmbatList> battle_list_;
  std::unique_ptr<windows::TfrmHelp> help_;
  std::unique_ptr<windows::TChatLog> chat_log_;
  std::unique_ptr<TMessageBox> message_box_;
  toolkit::TForm* bottom_ = nullptr;
  toolkit::TForm* attrib_ = nullptr;

  bool surface_ready_once_ = false;
  bool closed_ = false;
  bool frames_stopped_ = false;
  std::string last_status_;
  std::string shown_status_;
  uint16_t shown_status_colour_ = 32767;
  std::string event_text_;
  int32_t event_shown_tick_ = 0;
  uint16_t event_colour_ = 32767;
};

}  // namespace game
