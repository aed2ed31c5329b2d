// Draws paper items as the print head would, one dot per pixel, black on white. Needs a Qt
// application object (any platform, offscreen included) for its fonts.
#pragma once

#include <QImage>
#include <vector>

#include "tools/printer-sim/paper/paper_model.h"

namespace paper {

// Light compression: the pictures are mostly white and are written while the printer serves.
inline constexpr int kPngQuality = 80;

// One item as a strip of the paper, width_dots wide; a null image for an item that leaves no mark.
QImage RenderItem(const Item& item, int width_dots);

// The whole job, the strips one below the other; at least one dot high.
QImage RenderJob(const std::vector<Item>& items, int width_dots);

}  // namespace paper
