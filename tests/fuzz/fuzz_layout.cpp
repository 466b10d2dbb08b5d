// Screen layouts (.scn): read, then every item found and drawn.
#include "FuzzSupport.h"
#include "media/SceneLayout.h"

int FuzzOne(const uint8_t* data, size_t size) {
    CDisplay* display = fuzz::Display();
    if (!display) return 0;
    fuzz::GameFolder folder;
    folder.Write("a.scn", data, size);
    CSceneLayout layout(display, "a.scn");
    display->MarkDirty(RECT{0, 0, 64, 48});
    for (int i = 0; i < layout.GetItemCount(); ++i) {
        layout.GetItemRect(i);
        layout.DrawItem(i, 0.5f, 1, 0.25f);
    }
    layout.Draw("戻る");
    return 0;
}
