// TClient: the whole client on the platform services it is given: its translation table, word
// filter, glyph font and text canvas, the settings file, the log, the session and the main
// window with every other window. The program makes one on the real platform; tests make as
// many as they like on a ManualClock, a HeadlessDisplay and NullAudio, and each keeps its own.
#pragma once

#include <memory>
#include <string>

#include "shell/session.h"

namespace data {
class TAnsStringClass;
class TWordFilter;
}  // namespace data
namespace graphics {
struct TFonts;
}  // namespace graphics

namespace shell {
class TIniFile;
class TLog;
}  // namespace shell

namespace game {

class TFrmM;

class TClient {
 public:
  // The installation's files; services must outlive the client.
  explicit TClient(const shell::TSessionServices& services);
  ~TClient();

  // The display is ready: the first time, the frame loop starts and the log-on window connects.
  void SurfaceReady();

  shell::TSession& Session() { return *session_; }
  TFrmM& Main() { return *main_; }
  graphics::TFonts& Fonts() { return *fonts_; }
  const data::TAnsStringClass& Translation() const { return *translation_; }
  data::TWordFilter& Words() { return *words_; }

 private:
  std::unique_ptr<data::TAnsStringClass> translation_;
  std::unique_ptr<data::TWordFilter> words_;
  std::unique_ptr<graphics::TFonts> fonts_;
  std::unique_ptr<shell::TIniFile> ini_;
  std::unique_ptr<shell::TLog> log_;
  std::unique_ptr<shell::TSession> session_;
  std::unique_ptr<TFrmM> main_;
};

}  // namespace game
