// Animations (.anm): read, advanced over their frames and drawn.
#include "FuzzSupport.h"
#include "media/Animation.h"

// Loads the input as a.anm and draws it before each of eight 7-tick advances, 56 ticks in all,
// with mouth cells 0, 1 and 2 in turn.
int FuzzOne(const uint8_t* data, size_t size) {
    CDisplay* display = fuzz::Display();
    if (!display) return 0;
    fuzz::GameFolder folder;
    folder.Write("a.anm", data, size);
    CAnimation anim(display, 0, "a.anm", "", 0);
    display->MarkDirty(RECT{0, 0, 64, 48});
    for (int t = 0; t < 8; ++t) {
        anim.Draw(0, 0, 0xFFFFFFFF, t % 3, 0, 0, false);
        anim.Advance(7);
    }
    anim.GetBounds();
    return 0;
}
