// Updater: brings the installation up to date from the patch server, then starts Client.
//
// The installation directory is $MORVANE_INSTALL when set, else the current directory.
// Command-line parameters 1 to 10 are handed on to Client.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/text.h"
#include "shell/app_host.h"
#include "updater/patch_session.h"
#include "updater/updater_window.h"

int main(int argc, char** argv) {
  updater::TPatchSession::Options options;
  options.install_dir = updater::InstallationDirectory();
  for (int i = 1; i < argc && i <= 10; ++i) options.params.emplace_back(argv[i]);

  shell::AppHost host(updater::kWindowWidth, updater::kWindowHeight, "Morvane");
  host.Borderless = true;  // the launcher draws its own frame and Close button
  platform::FontRenderer fonts;
  updater::TPatchSession session(host.loop(), options);
  updater::TFrmMain window(&fonts);
  window.LoadSkins(session.Dir());

  if (!session.Dir().Valid())
    std::fprintf(stderr, "Updater: %s\n", session.Dir().LastError().c_str());
  session.OnLog = [](const std::string& text) {
    std::fprintf(stderr, "Updater: %s\n", platform::Cp949ToUtf8(text).c_str());
  };
  // The program ends when the session does; the loop finishes its round first.
  session.OnEnd = [&host] { host.Quit(); };
  window.OnCloseClick = [&session] { session.Close(); };
  host.input().OnEvent = [&window](const platform::InputEvent& e) { window.HandleInput(e); };

  platform::Timer frame_timer(host.loop(), 30);
  frame_timer.OnTimer = [&] {
    window.Sync(session);
    const graphics::TA2Image& picture = window.Render();
    host.Present(picture.Bits(), picture.Width());
  };
  host.OnDisplayReady = [&] { frame_timer.SetEnabled(true); };
  if (!host.Start()) {
    std::fprintf(stderr, "Updater: no display\n");
    return 1;
  }
  // Closing the window runs the close query, which starts Client.
  host.display().OnCloseRequest = [&session] { session.Close(); };
  session.Start();
  // Ends when the session does (after starting Client, or not), or at the frame limit of a
  // headless run, which starts nothing.
  return host.Run();
}
