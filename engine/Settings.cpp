// The settings load: "system\setting.csv" turned into engine members and
// process-wide values, the configuration defaults, the lookups by item name,
// and the four list tables with their unlock flags.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "base/Number.h"
#include "base/Sjis.h"
#include "engine/Engine.h"
#include "engine/QuickCommands.h"
#include "media/ArcFileSystem.h"
#include "media/GlyphFont.h"
#include "media/HostPath.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "platform/Platform.h"
#include "platform/TextCodec.h"

// LoadSettings sets the built-in defaults, mounts the archives, reads the settings table and
// applies its rows from top to bottom, so values the table leaves out keep their defaults. It then
// calls ResetConfig, loads the list tables and finally calls LoadSystemData, in that order because
// the later steps build on the earlier ones. The parsed table stays in m_settings: ResetConfig
// reads its preset and keyword rows again, and the GetParameter lookups search it on demand. The
// unlock flags run parallel to the rows of the list tables, and UnlockByName sets them by
// comparing resolved file paths.
int g_nLayerCount = 7;
int g_nSaveFileCount = 100;
int g_nFadeFrames = 30;
int g_nDialogFadeFrames = 20;
int g_nWindowFadeFrames = 10;
SHORTCUT_KEY g_aShortcutKeys[10];
// LoadSettings uses one index for both this array and QUICK_COMMANDS, so their sizes must stay
// equal.
static_assert(std::size(g_aShortcutKeys) == kQuickCommandCount);

// SWITCH_ROW(2) yields the labels "スイッチ2OFF" and "スイッチ2ON"; OFF stands first so that the label's
// index is also the stored value, 0 or 1.
#define SWITCH_ROW(n)                                        \
    {                                                        \
        nullptr, { "スイッチ" #n "OFF", "スイッチ" #n "ON" } \
    }
#define VOICE_ROW(n)                                     \
    {                                                    \
        nullptr, { "ボイス" #n "OFF", "ボイス" #n "ON" } \
    }
// The order is part of the data: ResetConfig uses the row number as the index into m_nConfig and
// the label's place as the value of a plain choice. Labels not given are null, and the label
// search skips them.
const CONFIG_ITEM CONFIG_ITEMS[kConfigCount] = {
    {"SCRN", {"フルスクリーン", "ウィンドウ"}},
    {"SKEF", {"エフェクトON", "エフェクトOFF"}},
    {nullptr, {"低速", "中速", "高速"}},
    {"SPED", {"速度"}},
    {"SKNW", {"既読のみスキップ", "全てスキップ"}},
    {"SKCN", {"スキップ継続する", "スキップ継続しない"}},
    {"SWRD", {"既読表示OFF", "既読表示ON"}},
    {"ATSP", {"オート速度"}},
    {"VOL0", {"BGM"}},
    {"VOL1", {"VOICE"}},
    {"VOL2", {"SE"}},
    {"SKON", {"既読の自動スキップOFF", "既読の自動スキップON"}},
    {"VIBR", {"振動OFF", "振動ON"}},
    {"SYSV", {"システムボイス"}},
    {nullptr, {"戻る"}},
    {nullptr, {"名前入力"}},
    {nullptr, {"ボイス分類"}},
    {nullptr, {"フォント"}},
    SWITCH_ROW(0),
    SWITCH_ROW(1),
    SWITCH_ROW(2),
    SWITCH_ROW(3),
    VOICE_ROW(0),
    VOICE_ROW(1),
    VOICE_ROW(2),
    VOICE_ROW(3),
    VOICE_ROW(4),
    VOICE_ROW(5),
    VOICE_ROW(6),
    VOICE_ROW(7),
    VOICE_ROW(8),
    VOICE_ROW(9),
    VOICE_ROW(10),
    VOICE_ROW(11),
    VOICE_ROW(12),
    VOICE_ROW(13),
    VOICE_ROW(14),
    VOICE_ROW(15),
    VOICE_ROW(16),
    VOICE_ROW(17),
    VOICE_ROW(18),
    VOICE_ROW(19),
    VOICE_ROW(20),
    VOICE_ROW(21),
    VOICE_ROW(22),
    VOICE_ROW(23),
    VOICE_ROW(24),
    VOICE_ROW(25),
    VOICE_ROW(26),
    VOICE_ROW(27),
    VOICE_ROW(28),
    VOICE_ROW(29),
    VOICE_ROW(30),
    VOICE_ROW(31),
};
#undef SWITCH_ROW
#undef VOICE_ROW

// The position here is the n that GetListTable, GetUnlockFlags and UnlockByName take; the second
// text names the column whose cells UnlockByName compares.
const LIST_TABLE LIST_TABLES[kListTableCount] = {
    {"system\\album\\list.csv", "画像"},
    {"system\\flashback\\list.csv", "シナリオ"},
    {"system\\music\\list.csv", "ファイル"},
    {"system\\config\\voice.csv", "キャラクター"},
};

namespace {

const char kItemColumn[] = "項目";
const char kParameterColumn[] = "パラメータ";
const char kSettingsPath[] = "system\\setting.csv";
const char kCannotOpen[] = "%s ファイルが開けません";
// The one text that counts as on; other text in an on/off setting reads as off.
const char kOn[] = "あり";

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Saturates instead of wrapping: a font size of 2000000000 at 200 percent would be 4000000000 and
// becomes 2147483647.
int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// "H:MM" as minutes (each part by atoi), else the atoi value.
int ParseMinutes(std::string_view text) {
    const std::size_t colon = text.find(':');  // ':' is never a trail byte
    if (colon == std::string_view::npos) return num::Atoi(text);
    // "8:30" gives 8 * 60 + 30 = 510, the same as a plain "510".
    return num::WrapAdd(num::WrapMul(num::Atoi(text.substr(0, colon)), 60), num::Atoi(text.substr(colon + 1)));
}

struct NAMED_KEY {
    const char* name;
    int key;
};
// Compared for exact equality with text already in upper case, so names added here must be upper
// case too.
const NAMED_KEY NAMED_KEYS[] = {
    {"ENTER", plat::VK_RETURN},  {"SPACE", plat::VK_SPACE},   {"BS", plat::VK_BACK},       {"TAB", plat::VK_TAB},
    {"ESCAPE", plat::VK_ESCAPE}, {"INSERT", plat::VK_INSERT}, {"DELETE", plat::VK_DELETE}, {"PAGEUP", plat::VK_PRIOR},
    {"PAGEDOWN", plat::VK_NEXT}, {"END", plat::VK_END},       {"HOME", plat::VK_HOME},     {"UP", plat::VK_UP},
    {"DOWN", plat::VK_DOWN},     {"LEFT", plat::VK_LEFT},     {"RIGHT", plat::VK_RIGHT},
};

// A "ショートカットキー" key text (already upper case) bound to one row.
void BindShortcutKey(std::string_view key, SHORTCUT_KEY& binding) {
    // The shift state comes from this text alone, so a row without the prefix also clears a shift
    // left by the default or an earlier row.
    binding.shift = false;
    if (StartsWith(key, "SHIFT+")) {
        binding.shift = true;
        // Drops the six characters of "SHIFT+", so "SHIFT+F5" goes on as "F5".
        key.remove_prefix(6);
    }
    if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || IsDigit(key[0]))) {
        binding.key = static_cast<unsigned char>(key[0]);  // the virtual key of a letter or digit is its code
        return;
    }
    // A lone "F" was already taken as a letter above; only an F followed by a digit is a function
    // key.
    if (key.size() > 1 && key[0] == 'F' && IsDigit(key[1])) {
        const int n = num::Atoi(key.substr(1));
        // "F0" or "F25" falls through to the named keys, matches none of them and leaves the key
        // as it was.
        if (n >= 1 && n <= 24) {
            // The function keys have consecutive codes: "F5" is VK_F1 + 4.
            binding.key = plat::VK_F1 + n - 1;
            return;
        }
    }
    for (const NAMED_KEY& named : NAMED_KEYS) {
        if (key == named.name) {
            binding.key = named.key;
            return;
        }
    }
    // An unrecognised key keeps the previous virtual key.
}

// The per-user data folder that stands where the settings ask for the
// program-files folder: $XDG_DATA_HOME, else ~/.local/share; empty when
// neither is known.  Relative values are ignored, as the XDG rules say.
std::string UserDataFolder() {
    // While this stays empty there is no usable folder, and LoadSettings then ignores the
    // save-folder row.
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/')
        base = xdg;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.local/share";
    else
        return base;
    // The form the host-path layer compares trusted roots in.
    char resolved[PATH_MAX];
    // realpath fails for a folder that does not exist yet; the unresolved path is then kept.
    if (realpath(base.c_str(), resolved)) base = resolved;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

// A save-folder cell may only name a folder below the per-user data folder:
// not empty, not absolute, no drive letter, no "..".
bool IsSafeSubfolder(std::string_view cell) {
    if (cell.empty() || cell[0] == '\\' || cell[0] == '/') return false;
    if (cell.size() >= 2 && cell[1] == ':') return false;
    // At least one real folder name is required, so a cell such as "." that would name the data
    // folder itself is refused.
    bool any = false;
    std::size_t start = 0;
    for (std::size_t i = 0;;) {
        const bool end = i >= cell.size();
        if (end || cell[i] == '\\' || cell[i] == '/') {
            // The text between two separators, or up to the end of the cell: "a\..\b" is split
            // into "a" and "..", and refused at the second.
            std::string_view part = cell.substr(start, i - start);
            if (part == "..") return false;
            if (!part.empty() && part != ".") any = true;
            if (end) break;
            start = ++i;
        } else {
            // Steps over whole characters, because the second byte of a Shift-JIS character can be
            // 0x5C, the code of the backslash, and must not split a name.
            i += sjis::CharLength(cell, i);
        }
    }
    return any;
}

bool EndsWithSeparator(std::string_view s) {
    // A final 0x5C byte may be the second half of a character, so it counts only when the
    // character-aware search finds a separator there. '/' needs no such check: its code is below
    // the range of second bytes.
    return !s.empty() && ((s.back() == '\\' && sjis::FindLastSeparator(s) == s.size() - 1) || s.back() == '/');
}

}  // namespace

// Returns false only when an archive cannot be mounted, and then the remaining steps have not run.
// A settings table that does not load brings up a message, but the load goes on.
bool CEngine::LoadSettings() {
    // 1. Start from the root folder and empty tables.
    SetBaseFolder(GetRootFolder());
    for (auto& flags : m_unlockFlags) flags.clear();
    m_mapCells.clear();
    // Must be empty before the rows are read: the time row is taken only while this list is empty,
    // so a second load would otherwise keep the old times.
    m_timePoints.clear();
    m_nTimeStep = 0;
    m_bActionPoints = false;

    // 2. Defaults.
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    g_nLayerCount = 7;
    g_nSaveFileCount = 100;
    g_nFadeFrames = 30;
    g_nDialogFadeFrames = 20;
    g_nWindowFadeFrames = 10;
    g_nFontEffect = 0;
    g_crFontEffect = 0;
    for (int r = 0; r < kQuickCommandCount; ++r)
        g_aShortcutKeys[r] =
            SHORTCUT_KEY{static_cast<int>(QUICK_COMMANDS[r].nDefaultKey), QUICK_COMMANDS[r].bDefaultShift};
    m_strSaveFolder = "save\\";
    m_strDefaultFontName = "ＭＳ ゴシック";
    // Two names are kept because the current font can differ from the table's; ResetConfig goes
    // back to the default one.
    m_strFontName = m_strDefaultFontName;
    m_nFontSize = 24;
    // A font-size row alone does not move the pitch, which stays 36. Only a pitch row giving 0
    // makes step 6 derive it: size 30 gives 30 * 3 / 2 = 45.
    m_nLinePitch = 36;
    m_crText = 0xFFFFFFFF;
    m_crName = 0xFFFF8080;
    // 0 means not set. A colour row can never produce it, since the rows force the top byte to FF:
    // even black is stored as 0xFF000000.
    m_crReadText = 0;
    m_crReadChoice = 0;
    m_strKinsoku.clear();
    m_strKinsokuBreak.clear();
    for (auto& voice : m_voiceClasses) voice = CVoiceClass();
    for (auto& voice : m_systemVoiceClasses) voice = CVoiceClass();
    m_mapIntVars.clear();

    // 3. The archives the engine's own files live in.
    CArcFileSystem* arc = GetArcFileSystem();
    // The result is not checked, so this archive is optional, while a failure to mount "system"
    // just below ends the load.
    arc->Mount("system_extension.dat", "");
    if (!arc->Mount("system", "system")) {
        ErrorBox(kCannotOpen, "system");
        return false;
    }

    // 4. The table; without it every setting keeps its default.
    m_settings = CCsvTable();
    if (!m_settings.Load(ResolvePath(kSettingsPath))) ErrorBox(kCannotOpen, kSettingsPath);

    // 5. Every row, in order.  P is the value column; a table without one
    // has no values at all (rather than reading the item column as P + 1).
    const int I = m_settings.FindColumn(kItemColumn);
    const int P = m_settings.FindColumn(kParameterColumn);
    // Next free slot of each class array; rows beyond the array's size are dropped.
    int voiceClasses = 0, systemVoiceClasses = 0;
    // For plain values a later row overwrites an earlier one; the time list and a shared variable
    // of the same name keep the first.
    for (int r = 0; r < m_settings.GetRowCount(); ++r) {
        // k counts from the value column: cell(0) is the value itself, cell(1) the cell to its
        // right.
        auto cell = [&](int k) { return P < 0 ? std::string() : m_settings.GetCell(r, P + k); };
        auto cellInt = [&](int k) { return P < 0 ? 0 : m_settings.GetCellInt(r, P + k, 0); };
        const std::string item = m_settings.GetCell(r, I);

        if (item == "画面解像度") {
            // A size that would make an empty or enormous back buffer is refused.
            const int w = cellInt(0), h = cellInt(1);
            // Width and height are taken together or not at all: 1280 by 0 leaves 800 by 600.
            if (w >= 1 && w <= kMaxScreenSize && h >= 1 && h <= kMaxScreenSize) {
                g_nScreenWidth = w;
                g_nScreenHeight = h;
            }
        } else if (item == "レイヤー数") {
            const int n = cellInt(0);
            // A count below 1 is ignored and the default stays; one that is too large is cut to
            // the limit.
            if (n >= 1) g_nLayerCount = std::min(n, kMaxLayerCount);
        } else if (item == "セーブファイル数") {
            const int n = cellInt(0);
            if (n >= 1) g_nSaveFileCount = std::min(n, kMaxSaveFileCount);
        } else if (item == "フェード時間") {
            // Unlike the counts above, a value below 1 is not ignored but becomes 1, as for the
            // two durations that follow.
            g_nFadeFrames = std::max(cellInt(0), 1);
        } else if (item == "ダイアログ開閉時間") {
            g_nDialogFadeFrames = std::max(cellInt(0), 1);
        } else if (item == "ウィンドウ開閉時間") {
            g_nWindowFadeFrames = std::max(cellInt(0), 1);
        } else if (item == "フォント名") {
            m_strDefaultFontName = m_strFontName = cell(0);
        } else if (item == "フォントサイズ") {
            m_nFontSize = cellInt(0);
        } else if (item == "フォント色") {
            // Sets the top byte whatever the table says: a parsed 0x00FF8080 becomes 0xFFFF8080.
            m_crText = static_cast<uint32_t>(ParseHex(cell(0))) | 0xFF000000u;
        } else if (item == "フォント行間") {
            m_nLinePitch = cellInt(0);
        } else if (item == "フォント効果") {
            const std::string effect = cell(0);
            // Text other than the two known effects, or an empty cell, means no effect.
            g_nFontEffect = effect == "ふち" ? 2 : effect == "影" ? 1 : 0;
        } else if (item == "フォント効果の色") {
            // The top byte is stored as parsed here, not forced to FF as for the text colours.
            g_crFontEffect = static_cast<uint32_t>(ParseHex(cell(0)));
        } else if (item == "既読テキストの色") {
            m_crReadText = static_cast<uint32_t>(ParseHex(cell(0))) | 0xFF000000u;
        } else if (item == "既読選択肢の色") {
            m_crReadChoice = static_cast<uint32_t>(ParseHex(cell(0))) | 0xFF000000u;
        } else if (item == "名前の色") {
            m_crName = static_cast<uint32_t>(ParseHex(cell(0))) | 0xFF000000u;
        } else if (item == "時刻") {
            // Only the first list counts (a "マップ" row before it makes one).
            if (m_timePoints.empty()) {
                // The list ends at the first cell that does not begin with a digit. Its length
                // becomes the number of cells per map row, so the time row has to stand above the
                // map rows.
                for (int k = 0;; ++k) {
                    const std::string text = cell(k);
                    if (text.empty() || !IsDigit(text[0])) break;
                    m_timePoints.push_back(static_cast<uint32_t>(ParseMinutes(text)));
                }
            }
        } else if (StartsWith(item, "マップ")) {
            const int m = num::Atoi(std::string_view(item).substr(std::strlen("マップ")));
            // Gives the table at least one column, so that T below is never 0.
            if (m_timePoints.empty()) m_timePoints.push_back(0);
            const int64_t T = static_cast<int64_t>(m_timePoints.size());
            // A negative row or one that would need an enormous table is ignored.
            if (m >= 0 && (static_cast<int64_t>(m) + 1) * T <= kMaxMapCells) {
                // Row m occupies cells m * T to m * T + T - 1: with 3 times, row 2 needs (2 + 1) *
                // 3 = 9 cells and fills 6 to 8. The product is 64-bit so that a huge row number
                // cannot overflow before the limit is tested.
                const std::size_t need = static_cast<std::size_t>((static_cast<int64_t>(m) + 1) * T);
                // The table only grows, so map rows may come in any order and gaps stay empty.
                if (m_mapCells.size() < need) m_mapCells.resize(need);
                for (int k = 0; k < T; ++k) m_mapCells[static_cast<std::size_t>(m * T + k)] = cell(k);
            }
        } else if (item == "AP") {
            m_bActionPoints = cell(0) == kOn;
        } else if (item == "時間経過") {
            m_nTimeStep = ParseMinutes(cell(0));
        } else if (item == "セーブフォルダ") {
            const std::string sub = cell(0);
            const std::string base = UserDataFolder();
            // If either test fails, the folder stays "save\".
            if (!base.empty() && IsSafeSubfolder(sub)) {
                // The engine's path is code page 932 text, the trusted root below is UTF-8. A base
                // of /data with the cell "Game\save" gives "/data\Game\save\" here and
                // "/data/Game/save" there.
                std::string folder = codec::Utf8ToCp932(base);
                if (!EndsWithSeparator(folder)) folder += '\\';
                folder += sub;
                if (!EndsWithSeparator(folder)) folder += '\\';
                m_strSaveFolder = folder;
                // The save code names its files there by absolute path.
                std::string root = base + "/" + codec::Cp932ToUtf8(sub);
                // Done after the conversion on purpose: in UTF-8 a 0x5C byte is always a real
                // backslash, in code page 932 it may be half a character.
                std::replace(root.begin(), root.end(), '\\', '/');
                hostpath::AddTrustedRoot(root);
            }
        } else if (item == "共有変数") {
            const std::string name = cell(0);
            // The first row for a name wins; a later one changes neither value nor flags.
            if (m_mapIntVars.find(name) == m_mapIntVars.end()) {
                CIntVariable var{0, true, false};
                // The cells after the name may come in any order up to the first empty one; of
                // several numbers the last counts, and unknown text is skipped.
                for (int k = 1;; ++k) {
                    const std::string text = cell(k);
                    if (text.empty()) break;
                    if (text == "セーブしない")
                        var.m_bNoSave = true;
                    else if (text[0] == '-' || IsDigit(text[0]))
                        var.m_nValue = num::Atoi(text);
                }
                m_mapIntVars.emplace(name, var);
            }
        } else if (item == "ショートカットキー") {
            const std::string action = cell(0);
            // Upper case first, since BindShortcutKey compares case-sensitively: "shift+f5" works
            // like "SHIFT+F5".
            const std::string key = sjis::UpperAscii(cell(1));
            for (int q = 0; q < kQuickCommandCount; ++q)
                if (action == QUICK_COMMANDS[q].pszItem) BindShortcutKey(key, g_aShortcutKeys[q]);
        } else if (item == "禁則文字") {
            m_strKinsoku = cell(0);
        } else if (item == "禁則文字改行") {
            m_strKinsokuBreak = cell(0);
        } else if (item == "ボイス分類") {
            if (voiceClasses < static_cast<int>(std::size(m_voiceClasses)))
                m_voiceClasses[voiceClasses++] = CVoiceClass{cell(0), cell(1)};
        } else if (item == "システムボイス分類") {
            if (systemVoiceClasses < static_cast<int>(std::size(m_systemVoiceClasses)))
                m_systemVoiceClasses[systemVoiceClasses++] = CVoiceClass{cell(0), cell(1)};
        } else if (item == "アーカイブ") {
            const std::string path = cell(0);
            // Mounted as soon as the row is reached, so archives keep the table's order; a failure
            // ends the load before the derived values and the configuration are set.
            if (!arc->Mount(path, cell(1))) {
                ErrorBox(kCannotOpen, path.c_str());
                return false;
            }
        }
    }

    // 6. Values that follow others when the table left them at 0.
    if (m_nLinePitch == 0) m_nLinePitch = ClampToInt(static_cast<int64_t>(m_nFontSize) * 3 / 2);
    // Has to wait until all rows are read, because the text-colour row may stand below the others.
    if (m_crReadText == 0) m_crReadText = m_crText;
    if (m_crReadChoice == 0) m_crReadChoice = m_crText;

    // 7. The configuration.
    ResetConfig(false);

    // 8. The list tables; a missing one stays empty, without a message.
    for (int n = 0; n < kListTableCount; ++n) {
        m_lists[n] = CCsvTable();
        m_lists[n].Load(ResolvePath(LIST_TABLES[n].path));
        // One flag word per list row, all locked. This has to come before LoadSystemData, as
        // assign would wipe flags set earlier.
        m_unlockFlags[n].assign(static_cast<std::size_t>(m_lists[n].GetRowCount()), 0);
    }

    // 9. What the player kept from earlier runs.
    LoadSystemData();
    return true;
}

// Rebuilds the configuration from fixed defaults, then lays the table's preset rows over them. It
// also puts the table's string variables back to their defaults on each call. With bApply false
// only stored values change; with true the fonts and the sound volumes follow at once.
void CEngine::ResetConfig(bool bApply) {
    // 1. Defaults.
    const int screenMode = m_nConfig[CONFIG_SCRN];
    for (int& value : m_nConfig) value = 0;
    // 1 is the index of the window label in CONFIG_ITEMS.
    m_nConfig[CONFIG_SCRN] = 1;
    m_nConfig[CONFIG_SPED] = 50;
    // Volumes are stored on a scale up to 256: a preset of 100 percent gives 100 * 256 / 100 =
    // 256.
    m_nConfig[CONFIG_VOL0] = m_nConfig[CONFIG_VOL1] = m_nConfig[CONFIG_VOL2] = 256;
    // The same as a preset of 50: 120 - 50 * 120 / 100 = 60.
    m_nConfig[CONFIG_ATSP] = 60;
    m_nConfig[CONFIG_SWRD] = 1;
    m_strFontName = m_strDefaultFontName;
    m_dwVoiceMask = 0xFFFFFFFF;

    const int I = m_settings.FindColumn(kItemColumn);
    const int P = m_settings.FindColumn(kParameterColumn);
    for (int r = 0; P >= 0 && r < m_settings.GetRowCount(); ++r) {
        const std::string item = m_settings.GetCell(r, I);
        if (item == "コンフィグ") {
            // 2. A preset by label: the row that has the label gets a value.
            const std::string label = m_settings.GetCell(r, P);
            const int64_t v = m_settings.GetCellInt(r, P + 1, 0);
            // Rows past kLastPresetConfigRow cannot be preset from the table.
            for (int j = 0; j <= kLastPresetConfigRow; ++j) {
                for (int k = 0; k < 4; ++k) {
                    const char* text = CONFIG_ITEMS[j].labels[k];
                    if (!text || label != text) continue;
                    int target = j;
                    int64_t value;
                    switch (j) {
                    case CONFIG_SPEED_CHOICE:
                        // The three speed words have no value of their own but set the speed row:
                        // index 0, 1 or 2 becomes 0, 50 or 100.
                        target = CONFIG_SPED;
                        value = 50 * k;
                        break;  // 低速 中速 高速
                    case CONFIG_SPED: value = v; break;
                    // Inverted, so a higher preset stores a smaller number: 0 gives 120 and 100
                    // gives 0.
                    case CONFIG_ATSP: value = 120 - v * 120 / 100; break;
                    case CONFIG_VOL0:
                    case CONFIG_VOL1:
                    case CONFIG_VOL2: value = v * 256 / 100; break;
                    default: value = k; break;  // the label's index
                    }
                    m_nConfig[target] = ClampToInt(value);
                }
            }
        } else if (item == "キーワード") {
            // 3. A string variable and its default; "外字N" is external
            // character N of the font picture, the two bytes F0 and N + 64.
            const std::string name = m_settings.GetCell(r, P);
            std::string text = m_settings.GetCell(r, P + 1);
            // The prefix is two characters of two bytes each, so the number starts at byte 4.
            if (StartsWith(text, "外字") && text.size() > 4 && IsDigit(text[4])) {
                // "外字3" gives 3 + 64 = 67, that is 0x43, and the text becomes the bytes F0 43.
                const int code = num::WrapAdd(num::Atoi(std::string_view(text).substr(4)), 64);
                text = std::string{static_cast<char>(0xF0), static_cast<char>(code & 0xFF)};
            }
            m_mapStrVars[name] = text;
            m_mapStrDefaults[name] = text;
        }
    }

    if (bApply) {
        // 4. The configuration screen's reset takes effect at once.
        m_nConfig[CONFIG_SCRN] = screenMode;
        // A switch shown by the open system layout goes back to off.
        for (int s = 0; s < 4; ++s) {
            // labels[0] is the OFF label; without an open layout, or when it lacks that item, the
            // variable is left alone.
            if (m_pSystemLayout && m_pSystemLayout->FindItem(CONFIG_ITEMS[CONFIG_SWITCH0 + s].labels[0]) >= 0)
                SetVariable("CONFIG_SWITCH" + std::to_string(s), 0);
        }
        // Comes after the font name was reset above, since the fonts are built from m_strFontName.
        CreateFonts();
        for (int channel = 0; channel < kSoundChannels; ++channel) ApplyVolume(channel);
    }
}

// Builds the five sizes of the current font: size 24 gives 12, 18, 24, 36 and 48, with fractions
// cut off. The former fonts are destroyed, so a pointer kept from m_pFonts is no longer valid
// after this call.
void CEngine::CreateFonts() {
    static const int kPercent[5] = {50, 75, 100, 150, 200};
    for (int k = 0; k < 5; ++k)
        m_pFonts[k].reset(
            new CGlyphFont(this, m_strFontName, ClampToInt(static_cast<int64_t>(m_nFontSize) * kPercent[k] / 100)));
}

// Searches the table on each call and answers from the first matching row, whereas LoadSettings
// lets the last row win for plain values. def comes back when the item or the value column is
// missing.
std::string CEngine::GetParameter(std::string_view item, std::string_view def) const {
    const int I = m_settings.FindColumn(kItemColumn);
    const int P = m_settings.FindColumn(kParameterColumn);
    for (int r = 0; r < m_settings.GetRowCount(); ++r)
        if (m_settings.GetCell(r, I) == item)
            return P < 0 ? std::string(def) : m_settings.GetCell(r, P, std::string(def));
    return std::string(def);
}

// For items that occur on several rows: the value column picks the row, and the answer is the cell
// to its right.
std::string CEngine::GetSubParameter(std::string_view item, std::string_view sub, std::string_view def) const {
    const int I = m_settings.FindColumn(kItemColumn);
    const int P = m_settings.FindColumn(kParameterColumn);
    if (P < 0) return std::string(def);
    for (int r = 0; r < m_settings.GetRowCount(); ++r)
        if (m_settings.GetCell(r, I) == item && m_settings.GetCell(r, P) == sub)
            return m_settings.GetCell(r, P + 1, std::string(def));
    return std::string(def);
}

// def matters only when the lookup falls back to it; a cell with other text is off even if def is
// true.
bool CEngine::IsParameterOn(std::string_view item, bool def) const { return GetParameter(item, def ? kOn : "") == kOn; }

// The pointer leads into the engine's own table, whose contents the next LoadSettings replaces.
CCsvTable* CEngine::GetListTable(int n) { return n >= 0 && n < kListTableCount ? &m_lists[n] : nullptr; }

// 0 means locked and is also the answer for a list or row that does not exist. Otherwise the value
// is -1 for a fully unlocked row or one bit per unlocked variant.
int CEngine::GetUnlockFlags(int n, int row) const {
    if (n < 0 || n >= kListTableCount || row < 0 || static_cast<std::size_t>(row) >= m_unlockFlags[n].size()) return 0;
    return m_unlockFlags[n][static_cast<std::size_t>(row)];
}

// path must already have the form ResolvePath gives, because only the list's cells are resolved
// before the comparison. Matching ignores ASCII case, and each matching row is marked, not just
// the first.
void CEngine::UnlockByName(int n, std::string_view path) {
    if (path.empty() || n < 0 || n >= kListTableCount) return;
    const CCsvTable& list = m_lists[n];
    const int k = list.FindColumn(LIST_TABLES[n].keyColumn);
    // The key cells name files from the game folder.
    const std::string oldBase = SetBaseFolder(GetRootFolder());
    const std::string wanted = sjis::UpperAscii(path);
    const bool variants = n == LIST_ALBUM && GetParameter("アルバム差分判定") == kOn;
    std::vector<int>& flags = m_unlockFlags[n];
    // The flags were sized when the list was loaded; the second test keeps the index inside them.
    for (int r = 0; r < list.GetRowCount() && static_cast<std::size_t>(r) < flags.size(); ++r) {
        if (!variants) {
            // -1 sets all 32 bits, so the row also counts as unlocked for a test of any single
            // variant.
            if (sjis::UpperAscii(ResolvePath(list.GetCell(r, k))) == wanted) flags[r] = -1;
            continue;
        }
        // Each variant cell from the key column on, up to the first empty
        // one, is one bit (the flags hold 32).
        for (int v = 0; v < 32; ++v) {
            // A missing key column stays -1 for each v; k + v would otherwise move on to 0 and
            // read unrelated columns.
            const std::string cell = list.GetCell(r, k < 0 ? -1 : k + v);
            if (cell.empty()) break;
            // With the key column at 2, a match in column 5 is v = 3 and sets bit 3, value 8. Bits
            // from earlier calls are kept, and the shift is unsigned because v can reach 31.
            if (sjis::UpperAscii(ResolvePath(cell)) == wanted) flags[r] |= static_cast<int>(1u << v);
        }
    }
    // The base folder is shared engine state, so it must be put back on each way out after the
    // switch above; the early return happens before it.
    SetBaseFolder(oldBase);
}
