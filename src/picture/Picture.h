// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zindel {

// A colour as 0xAARRGGBB, the order a 32-bit pixel of the toolkits' images holds on this
// machine's byte order, so a front end can show a picture without converting it.
using Colour = std::uint32_t;

namespace colour {
inline constexpr Colour kBlack = 0xFF000000;
inline constexpr Colour kWhite = 0xFFFFFFFF;
inline constexpr Colour kBlue = 0xFF0000FF;
inline constexpr Colour kYellow = 0xFFFFFF00;
inline constexpr Colour kRed = 0xFFFF0000;
inline constexpr Colour kLime = 0xFF00FF00;
inline constexpr Colour kTransparent = 0x00000000;
} // namespace colour

// A raster picture, row after row with no padding. Copies share their pixels until one of them
// is painted on, which copies them first: alike pictures cost one buffer.
class Picture {
public:
    Picture() = default;
    Picture(int width, int height, Colour fill);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }

    // Rows 0 to Height() - 1, Width() pixels each.
    const Colour* Pixels() const { return pixels_ ? pixels_->data() : nullptr; }
    Colour Pixel(int x, int y) const { return Pixels()[Offset(x, y)]; }
    // A row to paint on: the picture's own, copied first if it is shared.
    Colour* Row(int y);

private:
    std::size_t Offset(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<std::vector<Colour>> pixels_;
};

} // namespace zindel
