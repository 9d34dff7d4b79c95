#include "game/client.h"

#include <algorithm>
#include <vector>

#include "data/translation.h"
#include "data/word_filter.h"
#include "game/main_window.h"
#include "graphics/glyph_font.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/text.h"
#include "shell/ini_file.h"
#include "shell/log.h"

namespace game {

namespace {
// The glyph font and text canvas are the drawing's own, one at a time: the newest client's.
// When it goes, the one made before it (still running in the same process, as in tests with
// several players) draws with its own again.
std::vector<TClient*>& LiveClients() {
  static std::vector<TClient*> clients;
  return clients;
}
}  // namespace

TClient::TClient(const shell::TSessionServices& services) {
  // Before any window: the translation table and the word list, the glyph font and the text
  // canvas the skinned controls draw with.
  data::TranslationTable().LoadFromFile(services.files, "nclMorvane.acs");
  data::WordFilter().LoadFromFile(services.files, ".\\ect\\badwords.txt");
  glyphs_ = std::make_unique<graphics::TA2FontClass>(&services.fonts);
  canvas_ = std::make_unique<graphics::TTextCanvas>(&services.fonts);
  graphics::InstallGlyphFont(glyphs_.get());
  graphics::InstallTextCanvas(canvas_.get());
  LiveClients().push_back(this);

  ini_ = std::make_unique<shell::TIniFile>(services.files, ".\\ClientIni.ini");
  log_ = std::make_unique<shell::TLog>(services.files, platform::K("Morvane 클라이언트"), 0,
                                       "Morvane.Log");
  session_ = std::make_unique<shell::TSession>(services, *ini_, *log_);
  main_ = std::make_unique<TFrmM>(*session_);
  services.input.OnEvent = [this](const platform::InputEvent& e) { main_->HandleInput(e); };
  services.input.OnActivate = [this](bool active) { main_->SetAppActive(active); };
}

TClient::~TClient() {
  session_->input.OnEvent = nullptr;
  session_->input.OnActivate = nullptr;
  main_.reset();
  session_.reset();
  log_.reset();
  ini_.reset();
  auto& live = LiveClients();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (graphics::TextCanvas() == canvas_.get())
    graphics::InstallTextCanvas(live.empty() ? nullptr : live.back()->canvas_.get());
  if (graphics::GlyphFont() == glyphs_.get())
    graphics::InstallGlyphFont(live.empty() ? nullptr : live.back()->glyphs_.get());
}

void TClient::SurfaceReady() { main_->SurfaceReady(); }

}  // namespace game
