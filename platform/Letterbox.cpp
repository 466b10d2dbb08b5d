#include "platform/Letterbox.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace plat {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int ToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// One axis: the centre of pixel p of a row of `from` pixels, placed on a row
// of `to` pixels: floor((p + 1/2) x to / from).
// (p is held to the int range first, so the product stays inside 64 bits.)
int MapCentre(int64_t p, int from, int to) {
    p = ToInt(p);
    return ToInt(FloorDiv((2 * p + 1) * to, 2 * static_cast<int64_t>(from)));
}

}  // namespace

Letterbox Letterbox::Fit(int surfaceWidth, int surfaceHeight, int gameWidth, int gameHeight) {
    Letterbox box;
    box.gameWidth = gameWidth, box.gameHeight = gameHeight;
    if (surfaceWidth <= 0 || surfaceHeight <= 0 || gameWidth <= 0 || gameHeight <= 0) {
        box.dest = Rect{0, 0, std::max(gameWidth, 0), std::max(gameHeight, 0)};
        return box;
    }
    int64_t w = surfaceWidth, h = surfaceHeight;
    if (static_cast<int64_t>(surfaceWidth) * gameHeight <= static_cast<int64_t>(surfaceHeight) * gameWidth)
        h = std::max<int64_t>(1, static_cast<int64_t>(gameHeight) * surfaceWidth / gameWidth);  // bars above and below
    else
        w = std::max<int64_t>(1, static_cast<int64_t>(gameWidth) * surfaceHeight / gameHeight);  // bars at the sides
    const int left = static_cast<int>((surfaceWidth - w) / 2), top = static_cast<int>((surfaceHeight - h) / 2);
    box.dest = Rect{left, top, left + static_cast<int>(w), top + static_cast<int>(h)};
    return box;
}

void Letterbox::ToGame(int sx, int sy, int& gx, int& gy) const {
    if (dest.IsEmpty() || gameWidth <= 0 || gameHeight <= 0) {
        gx = ToInt(static_cast<int64_t>(sx) - dest.left), gy = ToInt(static_cast<int64_t>(sy) - dest.top);
        return;
    }
    gx = MapCentre(static_cast<int64_t>(sx) - dest.left, dest.Width(), gameWidth);
    gy = MapCentre(static_cast<int64_t>(sy) - dest.top, dest.Height(), gameHeight);
}

void Letterbox::ToSurface(int gx, int gy, int& sx, int& sy) const {
    if (dest.IsEmpty() || gameWidth <= 0 || gameHeight <= 0) {
        sx = ToInt(static_cast<int64_t>(gx) + dest.left), sy = ToInt(static_cast<int64_t>(gy) + dest.top);
        return;
    }
    sx = ToInt(dest.left + static_cast<int64_t>(MapCentre(gx, gameWidth, dest.Width())));
    sy = ToInt(dest.top + static_cast<int64_t>(MapCentre(gy, gameHeight, dest.Height())));
}

}  // namespace plat
