// SPDX-License-Identifier: GPL-3.0-or-later
#include "Picture.h"

namespace zindel {

Picture::Picture(int width, int height, Colour fill)
    : width_(width), height_(height),
      pixels_(std::make_shared<std::vector<Colour>>(
          static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill)) {}

Colour* Picture::Row(int y) {
    // While another Picture holds the buffer, painting goes to a private duplicate, so the other's
    // pixels stay as they were; a sole owner paints in place.
    if (pixels_.use_count() > 1)
        pixels_ = std::make_shared<std::vector<Colour>>(*pixels_);
    return pixels_->data() + Offset(0, y);
}

} // namespace zindel
