// The engine for the targets that read saved files: a small screen, the
// layer arrays, a short script to resume, and the input's plain chunk stream
// turned into a container (complemented, with its checksum), so that the
// fuzzer works on the chunks rather than on the checksum.
#pragma once

#include <string>

#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "support/SaveFixtures.h"

namespace fuzz {

struct EngineRig {
    GameFolder folder;
    test::DisplayFakes fakes;
    CEngine engine;
    bool ok = false;
    EngineRig() {
        folder.Write("scenario/main.adv",
                     "a<KEYWAIT>b\n<SELECT TEXT=\"A\">\nc\n<END>\n<SELECT TEXT=\"B\">\nd\n<END>\ne");
        folder.Write("save.scn", "CONTROL\n NAME サムネイル\n POS 2 2 18 14\nCONTROL END\n");
        g_nLayerCount = 7;
        ok = fakes.Create(engine, 32, 24);
        engine.CreateLayerArrays();
        engine.SetTextSpeedBase(0);
        engine.m_pSlotTable.resize(2);
    }
    // Runs the loaded game for a few frames.
    void Step() {
        for (int i = 0; i < 4; ++i) {
            if (engine.m_nMode != MODE_RUN && engine.m_nMode != MODE_TEXT) {
                if (!engine.m_choices.empty()) engine.m_nResult = engine.m_choices.back().m_nValue;
                if (!engine.m_regions.empty()) engine.m_nResult = engine.m_regions.front().m_nValue;
                engine.SetMode(MODE_RUN);
            }
            engine.StepScript(1, 0, 0);
        }
    }
};

inline std::string Plain(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
