// Game saves: a plain chunk stream loaded as the return snapshot and as a
// numbered slot file, the game run a few frames and saved again.
#include <vector>

#include "fuzz_engine.h"

int FuzzOne(const uint8_t* data, size_t size) {
    fuzz::EngineRig rig;
    if (!rig.ok) return 0;
    const std::string stored = savefix::Complement(fuzz::Plain(data, size));
    rig.engine.m_pReturnSnapshot.assign(stored.begin(), stored.end());
    if (rig.engine.LoadGame(-3)) {
        rig.Step();
        rig.engine.SaveGame(-2);
        rig.engine.LoadGame(-2);
    }
    rig.folder.Write("save/save1.dat", savefix::Container(fuzz::Plain(data, size)));
    if (rig.engine.LoadGame(1)) {
        rig.Step();
        rig.engine.SaveGame(-1);
    }
    return 0;
}
