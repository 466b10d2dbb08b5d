// Writes the seed corpus of every fuzz target into OUT/<target>/, built with
// the test fixture builders (pictures, sounds, archives, save containers) and
// from the demo's own tables, scripts and layouts in SOURCE/demo/.
//   fuzz_seeds OUT SOURCE
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "media/Animation.h"
#include "media/ArcWriter.h"
#include "support/DisplayFakes.h"
#include "support/ImageFixtures.h"
#include "support/SaveFixtures.h"
#include "support/SoundFixtures.h"
#include "support/TempGameFolder.h"

namespace fs = std::filesystem;
using namespace savefix;

namespace {

// Builds valid inputs in memory or copies them from the demo, and hands each one to Seed, which
// writes it under g_out. That path is shared state, so main sets it before the first seed.
// Picture, sound and archive seeds come from builders, while SeedFolder passes on the demo's text
// files. GameSaves runs a real engine and returns its states as plain chunk streams, which main
// stores raw for targets that wrap the data themselves and inside a container for the one that
// reads it whole.
fs::path g_out;

// Opening with "wb" truncates, so a second seed of the same name in the same target replaces the
// first. A file that can't be opened is left out and the run goes on.
void Seed(const std::string& target, const std::string& name, const void* data, size_t size) {
    const fs::path dir = g_out / target;
    fs::create_directories(dir);
    if (FILE* f = std::fopen((dir / name).c_str(), "wb")) {
        // An empty vector may hand over a null pointer, so fwrite is only called when there are
        // bytes; size 0 still leaves an empty file.
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
    Seed(target, name, bytes.data(), bytes.size());
}
void Seed(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    Seed(target, name, bytes.data(), bytes.size());
}
// Every file of a demo folder with the extension, as seeds of the target.
void SeedFolder(const std::string& target, const fs::path& folder, const std::string& ext) {
    // With an error code the iterator's constructor doesn't throw: a folder that can't be opened
    // gives an empty range and no seeds.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ext) continue;
        // Keeps seeds small: a file of exactly 32768 bytes still passes, one byte more is skipped.
        if (entry.file_size() > 32768) continue;
        FILE* f = std::fopen(entry.path().c_str(), "rb");
        if (!f) continue;
        std::string bytes;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
        // Only the file name is kept, so subfolders are flattened and names have to differ across
        // the whole tree.
        Seed(target, entry.path().filename().string(), bytes);
    }
}

// Row by row, opaque 0xAARRGGBB: pixel (1, 2) is 0xFF280064. In the 9 x 7 picture x = 8 gives 320,
// whose top bit falls into the alpha that is already set, leaving red 64; y = 6 gives 300, which
// carries 1 into red.
std::vector<uint32_t> Pixels(int w, int h) {
    std::vector<uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(0xFF000000u | static_cast<uint32_t>(x * 40) << 16 | static_cast<uint32_t>(y * 50));
    return px;
}

// A game state saved as the engine writes it (its plain chunk stream): a
// click wait in a called script with a picture, a page, music and variables;
// and a choice.
std::vector<std::string> GameSaves() {
    TempGameFolder folder;
    test::DisplayFakes fakes;
    folder.Write("scenario/main.adv", "a<KEYWAIT>b\n<SELECT TEXT=\"A\">\nc\n<END>\n<SELECT TEXT=\"B\">\nd\n<END>\ne");
    folder.Write("bg.png", testsupport::BuildPngRgba(4, 3, Pixels(4, 3)));
    folder.Write("save.scn", "CONTROL\n NAME サムネイル\n POS 2 2 18 14\nCONTROL END\n");
    g_nLayerCount = 7;
    CEngine engine;
    std::vector<std::string> out;
    // Without a display the list stays empty, and main then writes no state seeds.
    if (!fakes.Create(engine, 32, 24)) return out;
    engine.CreateLayerArrays();
    engine.SetTextSpeedBase(0);
    engine.LoadScript("scenario\\main.adv", 0, true);
    engine.SetMode(MODE_RUN);
    const auto save = [&] {
        engine.SaveGame(-3);
        std::string plain(engine.m_pReturnSnapshot.begin(), engine.m_pReturnSnapshot.end());
        // The snapshot is stored complemented, so inverting each byte gives the plain stream back:
        // 0xBA becomes 0x45, the "E" of "END ". fuzz_gamesave.cpp complements its input again
        // before loading.
        for (char& c : plain) c = static_cast<char>(~static_cast<uint8_t>(c));
        out.push_back(plain);
        engine.m_pReturnSnapshot.clear();
    };
    // Steps until the script waits at KEYWAIT; the limit of 5 ends the loop even if that mode
    // never comes.
    for (int i = 0; i < 5 && engine.m_nMode != MODE_CLICK_LINE; ++i) engine.StepScript(1, 0, 0);
    engine.SetLayerImage("bg.png", "", 1, 0, 0, 3, 4, 1.5f, 0, 0, false, "", 0);
    // Layer 1 needs its picture from the line above. The motion loops over 30 ticks and so never
    // finishes, which keeps a running motion in the saved record.
    engine.m_ppLayerAnim[1]->StartMotion(4, 4, 0.5f, 0.5f, 90, 30, true);
    engine.m_pLayerAlpha[1] = 100;
    engine.SetVariable("x", 5);
    engine.m_mapEventFlags["f"].Set(3);
    engine.m_strSpeakerName = "N";
    engine.m_bWindowShown = true;
    engine.m_strSaveTitle = "T";
    engine.m_nScreenEffect = 3;
    engine.m_nEffectLevel = 1;
    engine.m_mapLoopFiles[1] = "bgm\\a.ogg";
    save();
    // Leaves the click wait so that the script runs on to its first SELECT. The values set above
    // are not reset here, so the second state is saved on top of them.
    engine.SetMode(MODE_RUN);
    for (int i = 0; i < 5 && engine.m_nMode != MODE_CHOICE; ++i) engine.StepScript(1, 0, 0);
    save();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT SOURCE\n");
        return 2;
    }
    g_out = argv[1];
    const fs::path demo = fs::path(argv[2]) / "demo";

    // Pictures.
    Seed("png", "rgba.png", testsupport::BuildPngRgba(5, 4, Pixels(5, 4)));
    // At 9 x 7 each of the seven Adam7 passes has pixels; at 5 x 4 the third, which starts at row
    // 4, would be empty.
    Seed("png", "interlaced.png", testsupport::BuildPngRgba(9, 7, Pixels(9, 7), true));
    for (int type : {1, 2, 3}) {
        testsupport::Tim2Spec t;
        t.imageType = type;
        t.width = 3;
        t.height = 2;
        // A pixel takes type + 1 bytes: 12 bytes for type 1, 18 for type 2 and 24 for type 3.
        t.image.assign(static_cast<size_t>(3 * 2 * (type + 1)), 0x5A);
        Seed("tim2", "direct" + std::to_string(type) + ".tm2", testsupport::BuildTim2(t));
    }
    for (int type : {4, 5}) {
        testsupport::Tim2Spec t;
        t.imageType = type;
        t.clutType = 3;
        t.width = 5;
        t.height = 3;
        // Fifteen pixels at half a byte each round up to 8 bytes for type 4; type 5 uses one byte
        // each. The colour tables below hold 16 or 256 entries of 4 bytes.
        t.image.assign(type == 4 ? 8 : 15, 0x21);
        t.clut.assign(type == 4 ? 64 : 1024, 0x80);
        Seed("tim2", "indexed" + std::to_string(type) + ".tm2", testsupport::BuildTim2(t));
    }
    for (int bits : {8, 24, 32}) {
        testsupport::BmpSpec b;
        b.width = 3;
        // A negative BMP height means top-down rows, so the 32-bit seed covers that order; there
        // are two rows either way.
        b.height = bits == 32 ? -2 : 2;
        b.bitCount = bits;
        if (bits == 8) b.palette.assign(1024, 0x40);
        b.rows.assign(2, std::vector<uint8_t>(static_cast<size_t>(3 * bits / 8), 0x33));
        Seed("bmp", "b" + std::to_string(bits) + ".bmp", testsupport::BuildBmp(b));
    }

    // Sounds.
    const auto tone = fixture::Sine(440, 8000, 400, 1, 8000);
    Seed("wave", "pcm16.wav", fixture::MakeWave(1, 8000, 16, fixture::PcmBytes(tone, 16)));
    Seed("wave", "pcm8.wav", fixture::MakeWave(1, 8000, 8, fixture::PcmBytes(tone, 8)));
    Seed("ogg", "tone.ogg", fixture::EncodeOgg(fixture::Sine(440, 8000, 2000, 1, 8000), 1, 8000));
    Seed("sshd", "mono.sshd", fixture::MakeSShd(22050, 1, 16, fixture::SShdToneFrames(4, 2)));
    Seed("sshd", "stereo.sshd", fixture::MakeSShd(22050, 2, 32, fixture::SShdToneFrames(8, 3)));

    // Text readers, from the demo's own files.
    SeedFolder("csv", demo / "system", ".csv");
    // The same tables serve again because the settings target packs its input as setting.csv.
    SeedFolder("settings", demo / "system", ".csv");
    SeedFolder("tokens", demo / "system" / "window", ".scn");
    SeedFolder("layout", demo / "system" / "window", ".scn");
    SeedFolder("script", demo / "scenario", ".adv");
    // Covers a comma inside quotes, a doubled quote standing for one, and both CRLF and LF line
    // ends.
    Seed("csv", "quoted.csv", "a,\"b,c\",\"d\"\"e\"\r\n1,2,3\n");
    Seed("animation", "eyes.anm",
         "SIZE 8 8\nFRAME\nTIME 10\nSPRITE\nFILE pic.png\nDEST 1 2\nSRC 0 0\nSIZE 4 4\nOFFSET 1 1\nALPHA 50\n"
         "TYPE EYE\nID 1\nSPRITE END\nFRAME END\nFRAME\nTIME 5\nLOOP\nSPRITE\nFILE pic.png\nTYPE MOUTH\nSPRITE END\n"
         "FRAME END\n");
    Seed("animation", "plain.anm", "FRAME\nTIME 10\nFRAME END\nFRAME\nTIME 10\nLOOP\nFRAME END\n");
    Seed("tokens", "quoted.txt", "NAME \"a b\" 1 2\n  POS 1 2 3 4\n");
    Seed("script", "blocks.adv",
         "<EXP EXP=\"x=1\">a<KEYWAIT>\n<IF COND=\"x==1\">\n<LOOP>\nb<BREAK>\n<END>\n<END>\n"
         "<SELECT TEXT=\"A\">\n<SCRIPT SRC=\"s.adv\">\n<END>\n<CLICK COLOR=\"FF0000\">\nc\n<END>\n");
    Seed("expression", "ops.txt", "a = (b + 3) * -c / 2 % 5 << 1 >> 1 & 7 | 8 ^ 9 && !d || e == f != g");
    // A is the variable fuzz_expression.cpp sets to 3 beforehand, so the compound assignment
    // starts from a known value.
    Seed("expression", "incr.txt", "x++ ; --y ; A += rand 10 ; z = A <= 3 ? 1 : 0");

    // Archives.
    {
        CArcWriter w;
        w.Add("setting.csv", std::string("項目,パラメータ\r\n画面解像度,800,600\r\n"));
        w.Add("a.png", testsupport::BuildPngRgba(2, 2, Pixels(2, 2)));
        w.Add("b.wav", fixture::MakeWave(1, 8000, 16, fixture::PcmBytes(tone, 16)));
        // Longer than the 256-byte buffer in fuzz_archive.cpp, so streaming it takes a full read
        // and then a short one of 44.
        w.Add("folder\\c.txt", std::string(300, 'x'));
        Seed("archive", "mixed.arc", w.Build());
    }

    // Save containers.
    const std::vector<std::string> saves = GameSaves();
    for (size_t i = 0; i < saves.size(); ++i) {
        Seed("gamesave", "state" + std::to_string(i) + ".chunks", saves[i]);
        Seed("slotinfo", "state" + std::to_string(i) + ".chunks", saves[i]);
        // This target checks the file as it stands, so the stream needs its container here; the
        // two targets above add their own wrapping.
        Seed("container", "state" + std::to_string(i) + ".dat", Container(saves[i]));
    }
    Bytes summary;
    // One TEXT chunk for every page line, with only the fourth filled, so empty and filled lines
    // both occur. The 2 x 2 thumbnail further down carries 16 bytes, 4 per pixel.
    for (int i = 0; i < kPageLines; ++i)
        summary += Chunk("TEXT", i == 3 ? Str("あ") + Str("x") + I32(100) + I32(0) : Bytes());
    summary += Chunk("TITL", Str("T")) + Chunk("CPTR", I32(3)) + Chunk("WIND", I32(1) + I32(0) + Str("N")) +
               Chunk("THUM", I32(2) + I32(2) + Bytes(16, '\x7F')) + Chunk("END ", "");
    Seed("slotinfo", "summary.chunks", summary);
    Seed("container", "end.dat", Container(Chunk("END ", "")));
    // Lengths are passed for the packed bits: 10 and 16 bits both fill two bytes. The variable S
    // is one fuzz_systemdat.cpp defines before loading.
    const Bytes system =
        Chunk("VAR ", Str("S") + I32(4)) + Chunk("SPED", I32(50)) + Chunk("ALBM", I32(10) + Bytes("\x09\x02", 2)) +
        Chunk("KYWD", Str("k") + Str("v")) + Chunk("FILE", I32(2)) +
        Chunk("READ", Str("scenario\\main.adv") + I32(16) + Bytes("\x05\x01", 2)) + Chunk("VCMS", I32(-1)) +
        Chunk("FONT", Str("f")) + Chunk("INPT", I32(1) + I32(1) + Str("w") + I32(1) + Str("r")) + Chunk("END ", "");
    Seed("systemdat", "system.chunks", system);
    Seed("container", "system.dat", Container(system));
    return 0;
}
