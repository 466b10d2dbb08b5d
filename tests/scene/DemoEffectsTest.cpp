// The demo's screen-effect scene, played on the demo game: it runs through
// every effect family, draws each on the real pictures, and shows every
// effect and picture transition at once when effects are switched off.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/ArcFileSystem.h"
#include "media/HostPath.h"
#include "media/ImageBuffer.h"
#include "support/DisplayFakes.h"
#include "support/SettingsGlobals.h"

namespace {

struct SceneRun {
    std::set<int> effects;      // screen effects seen active
    std::set<int> transitions;  // layer transition kinds seen running
    bool effectModes = false;   // modes 7 or 8 were entered
    bool snowTexture = false, petalTexture = false;
    bool ended = false;
};

SceneRun PlayEffectScene(bool effectsOff) {
    SceneRun run;
    test::SettingsGlobals globals;
    test::DisplayFakes fakes;
    GetArcFileSystem()->UnmountAll();
    hostpath::SetGameFolder(DEMO_GAME_DIR);
    {
        CEngine engine;
        EXPECT_TRUE(fakes.Create(engine, 800, 600));
        EXPECT_TRUE(engine.LoadSettings());
        g_nLayerCount = 7;
        engine.CreateLayerArrays();
        engine.m_nConfig[CONFIG_SKEF] = effectsOff ? 1 : 0;
        // Where the story leaves the scene: the mansion with the girl before it.
        engine.SetLayerImage("bg\\mansion.png", "", 0, 0, 0, 0, 0, 1.0f, 0, 0, false, "", 0);
        engine.SetLayerImage("chara\\girl.anm", "", 1, 0, 0, 280, 80, 1.0f, 0, 0, false, "", 0);
        EXPECT_TRUE(engine.LoadScript("scenario\\effects.adv", 0, false));
        for (int frame = 0; frame < 20000 && engine.m_pScript; ++frame) {
            engine.StepScript(1, 0, 0);
            if (engine.m_nScreenEffect != 0) run.effects.insert(engine.m_nScreenEffect);
            for (int kind : engine.m_pLayerTransition)
                if (kind != 0) run.transitions.insert(kind);
            run.effectModes |= engine.m_nMode == MODE_EFFECT_OUT || engine.m_nMode == MODE_EFFECT_IN;
            const CImageBuffer* texture = engine.m_pParticleImage.get();
            if (texture && texture->HasPixels()) {
                run.snowTexture |= engine.m_nScreenEffect == 32 && texture->m_nWidth == 32;
                run.petalTexture |= engine.m_nScreenEffect == 33 && texture->m_nWidth == 256;
            }
            // Every few frames the scene is drawn as the render does.
            if (frame % 7 == 0) {
                engine.m_dwLastTick += 117;
                engine.MarkDirty(RECT{0, 0, 800, 600});
                engine.Render(0, 0);
            }
            if (engine.m_nMode == MODE_CLICK_LINE || engine.m_nMode == MODE_CLICK_PAGE) {
                engine.ClearMessage(false);
                engine.SetMode(MODE_RUN);
            }
        }
        run.ended = !engine.m_pScript;
        EXPECT_TRUE(fakes.messageBox.shown.empty());
    }
    GetArcFileSystem()->UnmountAll();
    hostpath::SetGameFolder(std::filesystem::current_path().string());
    return run;
}

TEST(DemoEffects, TheSceneShowsEveryEffectFamily) {
    const SceneRun run = PlayEffectScene(false);
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(run.effectModes);
    // Fade, wipes (scroll, blind, scale, spot), mosaic, the three blurs,
    // flash, negative, raster, haze, the vibrations, rotation, warp, and
    // ripples, rain, snow and petals.
    for (int effect : {1, 3, 4, 6, 9, 11, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 29, 30, 31, 32, 33})
        EXPECT_TRUE(run.effects.count(effect)) << effect;
    EXPECT_TRUE(run.snowTexture);
    EXPECT_TRUE(run.petalTexture);
    // SCALE and BLIND picture transitions.
    for (int kind : {6, 15, 17}) EXPECT_TRUE(run.transitions.count(kind)) << kind;
}

TEST(DemoEffects, WithEffectsOffEverythingIsImmediate) {
    const SceneRun run = PlayEffectScene(true);
    EXPECT_TRUE(run.ended);
    EXPECT_FALSE(run.effectModes);
    EXPECT_TRUE(run.transitions.empty());
}

}  // namespace
