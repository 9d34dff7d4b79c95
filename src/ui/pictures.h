// Pictures that windows keep in their own descriptions rather than in installation files,
// drawn by code in the look of the installation's window art: dark wood with gold edges,
// buttons raised and lit from above when released, sunken, darker and shifted one pixel when
// pressed, with their words on the face.
#pragma once

#include <string>

#include "graphics/image.h"

namespace graphics {
class TA2FontClass;
}

namespace ui::pictures {

// A button face of w x h with the caption (CP949) centred on it in the glyph font (no font: no
// words).
graphics::TA2Image ButtonFace(graphics::TA2FontClass* font, int w, int h,
                              const std::string& caption, bool pressed);
// The arrow tab at the right end of a combo box.
graphics::TA2Image ComboArrow(int w, int h);

// The colours of the windows drawn by code: gold edges, dark wood, a sunken ground, paper.
inline const uint16_t kGold = graphics::Pack(31, 26, 12);
inline const uint16_t kDarkGold = graphics::Pack(18, 13, 4);
inline const uint16_t kWood = graphics::Pack(7, 4, 2);
inline const uint16_t kWoodLight = graphics::Pack(9, 6, 3);
inline const uint16_t kSunken = graphics::Pack(2, 1, 1);
inline const uint16_t kPaper = graphics::Pack(27, 25, 20);

// A rectangle of one colour, cut to the picture.
void Fill(graphics::TA2Image& img, int x, int y, int w, int h, uint16_t colour);
// A sunken field: its inside with a gold rim lit from below.
void Sunken(graphics::TA2Image& img, int x, int y, int w, int h, uint16_t inside = kSunken);
// A panel of dark wood, w x h, with a gold edge lit from the top left.
graphics::TA2Image WoodPanel(int w, int h);

// Which picture a description asks for.
enum class TPictureKind { kNone, kButtonUp, kButtonDown, kComboArrow };
graphics::TA2Image Make(TPictureKind kind, int w, int h, const std::string& caption,
                        graphics::TA2FontClass* font);

}  // namespace ui::pictures
