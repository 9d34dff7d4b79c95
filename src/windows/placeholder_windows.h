// The game windows whose contents come with later work exist from the start as their skinned
// forms, with their backgrounds and places, hidden, registered with the main window like every
// other window: the phases can show and hide them, and nothing is pretended inside.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/window_desc.h"

namespace windows {

struct TPlaceholderLayout {
  const char* class_name;
  int left, top, width, height;
  const char* image_file;
  uint16_t color;
  ui::TShowMethod show_method;
  bool transparent;
};

// Windows 4 to 26 of the window set, in creation order.
const std::vector<TPlaceholderLayout>& PlaceholderLayouts();

class TPlaceholderWindow {
 public:
  TPlaceholderWindow(const TPlaceholderLayout& layout, const ui::TUiContext& ctx);
  const std::string& ClassName() const { return class_name_; }
  ui::TWindow& Window() { return *window_; }

 private:
  std::string class_name_;
  std::unique_ptr<ui::TWindow> window_;
};

}  // namespace windows
