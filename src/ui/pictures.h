// Pictures that windows keep in their own descriptions rather than in installation files,
// drawn by code in the look of the installation's window art: dark wood with gold edges,
// buttons raised and lit from above when released, sunken, darker and shifted one pixel when
// pressed, with their words on the face.
#pragma once

#include <string>

#include "graphics/image.h"

namespace ui::pictures {

// A button face of w x h with the caption (CP949) centred on it in the game's glyph font.
graphics::TA2Image ButtonFace(int w, int h, const std::string& caption, bool pressed);
// The arrow tab at the right end of a combo box.
graphics::TA2Image ComboArrow(int w, int h);

// Which picture a description asks for.
enum class TPictureKind { kNone, kButtonUp, kButtonDown, kComboArrow };
graphics::TA2Image Make(TPictureKind kind, int w, int h, const std::string& caption);

}  // namespace ui::pictures
