// Slot headers and thumbnails: a plain chunk stream as a slot file, its
// summary read and its thumbnail loaded.
#include "fuzz_engine.h"
#include "media/SceneLayout.h"

int FuzzOne(const uint8_t* data, size_t size) {
    fuzz::EngineRig rig;
    if (!rig.ok) return 0;
    rig.folder.Write("save/save1.dat", savefix::Container(fuzz::Plain(data, size)));
    rig.engine.m_nNewestSlot = -1;
    rig.engine.ReadSlotInfo(1);
    rig.engine.m_pSystemLayout.reset(new CSceneLayout(&rig.engine, "save.scn"));
    rig.engine.m_nSlotCursor = 1;
    rig.engine.LoadSlotThumbnail();
    return 0;
}
