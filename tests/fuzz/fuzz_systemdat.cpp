// The system file: a plain chunk stream as "system.dat", read over the
// defaults and written again.
#include "fuzz_engine.h"

int FuzzOne(const uint8_t* data, size_t size) {
    fuzz::EngineRig rig;
    if (!rig.ok) return 0;
    rig.engine.ResetConfig(false);
    for (auto& flags : rig.engine.m_unlockFlags) flags.assign(12, 0);
    rig.engine.m_mapIntVars["S"] = CIntVariable{1, true, false};
    rig.folder.Write("save/system.dat", savefix::Container(fuzz::Plain(data, size)));
    if (rig.engine.LoadSystemData()) rig.engine.SaveSystemData();
    return 0;
}
