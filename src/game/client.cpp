/*
 * Builds the client's parts in order of dependence, connects the input callbacks to the main
 * window and takes it all down in reverse. The main window holds the session, fonts, translation
 * table and word list by reference, so these are made before it and destroyed after it.
 */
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

TClient::TClient(const shell::TSessionServices& services) {
  // Before any window: the translation table and the word list, the glyph font and the text
  // canvas the skinned controls draw with, all this client's own.
  translation_ = std::make_unique<data::TAnsStringClass>();
  // The result is not needed: without the file the table stays empty and Translate returns each
  // text unchanged.
  translation_->LoadFromFile(services.files, "nclMorvane.acs");
  words_ = std::make_unique<data::TWordFilter>();
  words_->LoadFromFile(services.files, ".\\ect\\badwords.txt");
  fonts_ = std::make_unique<graphics::TFonts>(&services.fonts);

  ini_ = std::make_unique<shell::TIniFile>(services.files, ".\\ClientIni.ini");
  log_ = std::make_unique<shell::TLog>(services.files, platform::K("Morvane 클라이언트"), 0,
                                       "Morvane.Log");
  session_ = std::make_unique<shell::TSession>(services, *ini_, *log_);
  main_ = std::make_unique<TFrmM>(*session_, *fonts_, *translation_, *words_);
  // Set last, because both callbacks use main_ through this.
  services.input.OnEvent = [this](const platform::InputEvent& e) { main_->HandleInput(e); };
  services.input.OnActivate = [this](bool active) { main_->SetAppActive(active); };
}

TClient::~TClient() {
  // The callbacks go first, so that no event reaches a main window being destroyed, and while
  // session_ still exists to reach the input through.
  session_->input.OnEvent = nullptr;
  session_->input.OnActivate = nullptr;
  main_.reset();
  session_.reset();
  log_.reset();
  ini_.reset();
}

void TClient::SurfaceReady() { main_->SurfaceReady(); }

}  // namespace game
