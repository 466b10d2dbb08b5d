// A message page ready for text in tests: the display over the fake window
// at 800 x 600, the five fonts at 24 px and a window layout whose text area
// is (10, 100)-(250, 500), so ten double-byte characters fit a line exactly;
// line pitch 36.  Header-only.
#pragma once

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "media/SceneLayout.h"
#include "support/DisplayFakes.h"
#include "support/TempGameFolder.h"

namespace test {

inline void SetUpTextPage(DisplayFakes& fakes, const TempGameFolder& folder, CEngine& engine) {
    ASSERT_TRUE(fakes.Create(engine, 800, 600));
    engine.m_nFontSize = 24;
    engine.CreateFonts();
    folder.Write("w.scn", "CONTROL\nNAME テキスト\nPOS 10 100 250 500\nCONTROL END\n");
    engine.m_pWindowLayout.reset(new CSceneLayout(&engine, "w.scn"));
    engine.m_nLinePitch = 36;
}

}  // namespace test
