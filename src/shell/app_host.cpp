/*
 * Start picks the display, an SDL window or else a headless one, and must run before Present,
 * which draws on it. Run then blocks in the loop until something quits it, such as a close request
 * or the frame limit. Only after that is the last frame saved, and a failed save turns the exit
 * code to 1.
 */
#include "shell/app_host.h"

#include <cstdio>

namespace shell {

AppHost::AppHost(int width, int height, std::string title_utf8, bool headless)
    : clock_(std::make_unique<platform::SteadyClock>()),
      loop_(std::make_unique<platform::EventLoop>(*clock_)),
      options_(RunOptions::FromEnvironment()),
      headless_(headless),
      width_(width),
      height_(height),
      title_(std::move(title_utf8)) {}

// display_ is declared after loop_ and so destroyed first; detaching keeps the loop from holding a
// pointer to a destroyed window.
AppHost::~AppHost() { loop_->SetEventSource(nullptr); }

bool AppHost::Start(bool full_screen) {
  if (!headless_) {
    auto sdl = std::make_unique<platform::SdlDisplay>(width_, height_, title_, &input_);
    sdl->OnCloseRequest = [this] { loop_->Quit(); };
    sdl->SetBorderless(Borderless);
    sdl->OnInitialize = [this] {
      if (OnDisplayReady) OnDisplayReady();
    };
    platform::SdlDisplay* raw = sdl.get();
    // Stored before Initialize, so an OnDisplayReady that runs inside it can already use
    // display().
    display_ = std::move(sdl);
    if (raw->Initialize(full_screen)) {
      loop_->SetEventSource(raw);
      return true;
    }
    std::fprintf(stderr, "%s; running without a window\n", raw->LastError().c_str());
    headless_ = true;
  }
  display_ = std::make_unique<platform::HeadlessDisplay>(width_, height_);
  display_->OnInitialize = [this] {
    if (OnDisplayReady) OnDisplayReady();
  };
  return display_->Initialize(full_screen);
}

void AppHost::Present(const uint16_t* pixels, int pitch) {
  display_->Present(pixels, pitch);
  if (options_.max_frames > 0 && display_->FramesPresented() >= options_.max_frames) loop_->Quit();
}

int AppHost::Run() {
  loop_->Run();
  int rc = 0;
  if (!options_.dump_path.empty()) {
    if (!display_ || !display_->WritePng(options_.dump_path)) {
      std::fprintf(stderr, "could not write the last frame to %s\n", options_.dump_path.c_str());
      rc = 1;
    }
  }
  return rc;
}

}  // namespace shell
