// The settings load: the input as "setting.csv" of the "system" archive.
#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "media/ArcWriter.h"
#include "support/SettingsGlobals.h"

int FuzzOne(const uint8_t* data, size_t size) {
    fuzz::GameFolder folder;
    test::SettingsGlobals globals;
    test::DisplayFakes fakes;
    CArcWriter writer;
    writer.Add("setting.csv", data, size);
    const std::vector<uint8_t> archive = writer.Build();
    folder.Write("system", archive.data(), archive.size());
    CEngine engine;
    engine.LoadSettings();
    return 0;
}
