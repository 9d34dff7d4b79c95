#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>

#include "platform/display.h"
#include "platform/ime_sys.h"
#include "platform/input.h"
#include "platform/sdl_input.h"
#include "platform/text.h"

namespace platform {

struct SdlDisplay::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // Outlives Finalize, so reopening the window does not start the subsystem again, and the
  // destructor stops it just when it was started here.
  bool video_started = false;
};

SdlDisplay::SdlDisplay(int width, int height, std::string title_utf8, Input* input)
    : Display(width, height),
      impl_(std::make_unique<Impl>()),
      title_(std::move(title_utf8)),
      input_(input) {}

SdlDisplay::~SdlDisplay() {
  if (input_) input_->OnImeModeSet = nullptr;
  Finalize();
  if (impl_->video_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlDisplay::Ready() const { return impl_->window && impl_->renderer && impl_->texture; }

// Null handles are skipped and used ones cleared, so this also cleans up after a half-finished
// Initialize and may be called twice.
void SdlDisplay::Finalize() {
  if (impl_->texture) SDL_DestroyTexture(impl_->texture);
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  impl_->texture = nullptr;
  impl_->renderer = nullptr;
  impl_->window = nullptr;
  wake_fd_ = -1;
}

bool SdlDisplay::Initialize(bool full_screen) {
  Finalize();
  if (!impl_->video_started) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The program's icon on Windows: its first icon resource.
    SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON, "1");
    SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON_SMALL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error_ = std::string("cannot start the video: ") + SDL_GetError();
      return false;
    }
    impl_->video_started = true;
  }
  full_screen_ = full_screen;

  // The largest whole factor that fits the desktop, leaving room for the window's frame.
  scale_ = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    const int fx = usable.w / Width();
    const int fy = (usable.h - 48) / Height();
    scale_ = std::max(1, std::min(fx, fy));
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (full_screen)
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  else if (borderless_)
    flags |= SDL_WINDOW_BORDERLESS;
  impl_->window = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   Width() * scale_, Height() * scale_, flags);
  if (!impl_->window) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_ACCELERATED);
  if (!impl_->renderer)
    impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
  if (!impl_->renderer) {
    error_ = std::string("cannot draw in the window: ") + SDL_GetError();
    Finalize();
    return false;
  }
  // A logical size with whole-number scaling: the picture stays sharp, and mouse positions
  // arrive in picture pixels.
  SDL_RenderSetLogicalSize(impl_->renderer, Width(), Height());
  SDL_RenderSetIntegerScale(impl_->renderer, SDL_TRUE);
  impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGB555,
                                     SDL_TEXTUREACCESS_STREAMING, Width(), Height());
  if (!impl_->texture) {
    error_ = std::string("cannot make the frame texture: ") + SDL_GetError();
    Finalize();
    return false;
  }
  SDL_StartTextInput();
  if (input_) {
    // The system's Korean input method, where there is one, follows the game's mode.
    input_->OnImeModeSet = [this](ImeMode mode) { sys::SetWindowImeMode(impl_->window, mode); };
    sys::SetWindowImeMode(impl_->window, input_->GetImeMode());
  }

  // Sleep on the X connection when there is one, so an idle window costs nothing; other
  // drivers are pumped every few milliseconds.
  const char* driver = SDL_GetCurrentVideoDriver();
  max_sleep_ms_ = 10;
  wake_fd_ = -1;
  shows_nothing_ = driver && std::strcmp(driver, "dummy") == 0;
  if (shows_nothing_) {
    max_sleep_ms_ = -1;  // no events arrive; signals still end poll()
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  if (driver && std::strcmp(driver, "x11") == 0) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(impl_->window, &info) && info.subsystem == SDL_SYSWM_X11) {
      wake_fd_ = ConnectionNumber(info.info.x11.display);
      max_sleep_ms_ = 100;
    }
  }
#endif
  if (OnInitialize) OnInitialize();
  return true;
}

// Rebuilds the window from nothing. On failure no window is left, and error_ says why.
bool SdlDisplay::SetFullScreen(bool on) { return Initialize(on); }

std::optional<ImeMode> SdlDisplay::SystemImeMode() const {
  return sys::WindowImeMode(impl_->window);
}

void SdlDisplay::SetTitle(const std::string& cp949) {
  // The converted title is kept even with no window open, since the next Initialize uses it.
  title_ = Cp949ToUtf8(cp949);
  if (impl_->window) SDL_SetWindowTitle(impl_->window, title_.c_str());
}

void SdlDisplay::Show(const uint16_t* pixels) {
  // The dummy driver shows nothing: converting and copying the frame into its window would
  // cost a headless client more than composing it. The frame is kept (LastFrame) all the same.
  if (shows_nothing_) return;
  SDL_UpdateTexture(impl_->texture, nullptr, pixels, Width() * 2);
  SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
  // The black fill covers the bars around the scaled picture: 640x480 on a 1920x1080 screen is
  // drawn at 1280x960, leaving 320 pixels at each side and 60 above and below.
  SDL_RenderClear(impl_->renderer);
  SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
  SDL_RenderPresent(impl_->renderer);
}

void SdlDisplay::Pump() {
  if (!impl_->video_started) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
      if (OnCloseRequest) OnCloseRequest();
      continue;
    }
    // An uncovered window is repainted from the kept frame, without waiting for a new one to be
    // composed.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED && Ready() &&
        !LastFrame().empty()) {
      Show(LastFrame().data());
    }
    if (input_) FeedSdlEvent(*input_, e);
  }
}

}  // namespace platform
