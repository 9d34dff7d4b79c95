// TClient: the whole client on the platform services it is given: the translation table, the
// glyph font and text canvas, the settings file, the log, the session and the main window with
// every other window. The program makes one on the real platform; tests make as many as they
// like on a ManualClock, a HeadlessDisplay and NullAudio.
#pragma once

#include <memory>
#include <string>

#include "shell/session.h"

namespace graphics {
class TA2FontClass;
class TTextCanvas;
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

 private:
  std::unique_ptr<graphics::TA2FontClass> glyphs_;
  std::unique_ptr<graphics::TTextCanvas> canvas_;
  std::unique_ptr<shell::TIniFile> ini_;
  std::unique_ptr<shell::TLog> log_;
  std::unique_ptr<shell::TSession> session_;
  std::unique_ptr<TFrmM> main_;
};

}  // namespace game
