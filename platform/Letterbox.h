// Where the game picture lies on a surface of another size (the desktop in
// full screen), and the mapping of positions between the two.  The picture is
// scaled to fit, its shape kept, centred, with black bars on the two other
// sides.  Positions map through pixel centres: a game pixel sent to the
// surface and back is the same pixel whenever the picture is not shrunk, and
// a surface pixel over a bar maps outside the game's 0..size-1.
#pragma once

#include "platform/Platform.h"

namespace plat {

struct Letterbox {
    Rect dest;  // the picture's place on the surface
    int gameWidth = 0, gameHeight = 0;

    // The fit of a gameWidth x gameHeight picture on a surfaceWidth x
    // surfaceHeight surface.  A surface or picture without area gives the
    // identity mapping.
    static Letterbox Fit(int surfaceWidth, int surfaceHeight, int gameWidth, int gameHeight);

    // A surface position -> the game pixel whose area holds its centre.
    void ToGame(int sx, int sy, int& gx, int& gy) const;
    // A game pixel -> the surface pixel holding the game pixel's centre.
    void ToSurface(int gx, int gy, int& sx, int& sy) const;
};

}  // namespace plat
