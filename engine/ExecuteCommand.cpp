// The SYSTEM command's special calls: a call name and its words, which open
// the investigation screens, fill the icon table and the riddle answers,
// test the entered word, drive the meter, wait, stop skipping, change a
// layer's transparency, unlock gallery entries and switch to a character's
// own message window.  Nothing here reports anything: an unknown name, too
// few words or a false condition simply does nothing.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/Number.h"
#include "base/Sjis.h"
#include "engine/Engine.h"
#include "media/CsvTable.h"
#include "media/Paths.h"

ICON_ENTRY g_IconTable[kIconEntries] = {};
POINT g_ptRiddleTarget[kIconTargets] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
char g_szRiddleWords[kRiddleWords][kRiddleWordBytes] = {};
std::string g_strWordInput;
int g_nFixedMug = -1;
bool g_bMeterOn = false;
char g_szMeterCaption[132] = "";

const char* const ICON_VERBS[kIconVerbs] = {
    "見る", "移動する", "話す", "押す", "取る",   "開ける",   "触る",     "殴る",
    "キス", "噛む",     "揉む", "撃つ", "舐める", "マップへ", "捜査手帳", "文字入力",
};
const char* const ICON_VERBS_KANA[kIconVerbs] = {
    "みる", "いどうする", "はなす", "おす", "とる",   "あける",   "さわる",   "なぐる",
    "キス", "かむ",       "もむ",   "うつ", "なめる", "マップへ", "捜査手帳", "文字入力",
};

void ClearIconTable() {
    for (ICON_ENTRY& entry : g_IconTable) entry = ICON_ENTRY{};
    for (POINT& point : g_ptRiddleTarget) point = POINT{-1, -1};
}

namespace {

// Fixed buffers of the calls hold this many bytes before their terminator.
constexpr size_t kFieldBytes = 127;
constexpr size_t kMaxWords = 64;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

// The text from pos up to (not including) the next byte end, or to the end
// of the word; pos is left after that byte.
std::string_view TakeUntil(std::string_view word, size_t& pos, char end) {
    const size_t start = pos;
    const size_t close = word.find(end, start);
    const size_t stop = close == std::string_view::npos ? word.size() : close;
    pos = close == std::string_view::npos ? word.size() : close + 1;
    return word.substr(start, stop - start);
}

// One target tag "<L-a-b-c-d>" without its brackets.
struct TargetTag {
    char letter = 0;
    int values[4] = {0, 0, 0, 0};
};

TargetTag ParseTargetTag(std::string_view body) {
    TargetTag tag;
    size_t field = 0, start = 0;
    for (size_t i = 0; i <= body.size() && field < 5; ++i) {
        if (i < body.size() && body[i] != '-') continue;
        const std::string_view text = sjis::CutToBytes(body.substr(start, i - start), kFieldBytes);
        if (field == 0)
            tag.letter = text.empty() ? 0 : text[0];
        else
            tag.values[field - 1] = num::Atoi(text);
        ++field;
        start = i + 1;
    }
    return tag;
}

// The index of the verb tables that names the verb, else 0.
int FindVerb(std::string_view verb) {
    int kind = 0;
    for (int v = 0; v < kIconVerbs; ++v)
        if (verb == ICON_VERBS[v] || verb == ICON_VERBS_KANA[v]) kind = v;
    return kind;
}

// Whether the candidate occurs in the word starting on a character boundary.
bool FindOnCharBoundary(std::string_view word, std::string_view candidate) {
    if (word.empty()) return false;
    if (candidate.empty()) return true;
    for (size_t i = 0; i + candidate.size() <= word.size(); i += sjis::CharLength(word, i))
        if (word.compare(i, candidate.size(), candidate) == 0) return true;
    return false;
}

}  // namespace

std::vector<std::string> SplitCallWords(std::string_view text) {
    // A trail byte is never a separator, so double-byte characters stay whole.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size() && words.size() < kMaxWords) {
        while (i < text.size() && IsSeparator(text[i])) ++i;
        if (i == text.size()) break;
        const size_t start = i;
        while (i < text.size() && !IsSeparator(text[i])) ++i;
        words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

void CEngine::ExecuteCommand(const char* text) {
    const std::vector<std::string> words = SplitCallWords(text ? std::string_view(text) : std::string_view());
    if (words.empty()) return;
    const std::string& name = words[0];
    const size_t after = words.size() - 1;  // words after the name
    const RECT wholeScreen{0, 0, g_nScreenWidth, g_nScreenHeight};

    if (name == "TimerSelect" && after >= 1) {
        SetMode(MODE_TIMER_SELECT);
        SetScreen(CreateTimerSelectScreen(this, words));
    }
    if (name == "[ForceWait]" && after >= 1) {
        // A forced wait of no frames (or fewer) ends at once: the engine's own
        // zero-frame wait would hold the script for good.
        const int frames = num::Atoi(words[1]);
        if (frames > 0) Wait(frames, true);
    }
    if (name == "[SkipStop]") {
        m_bSkip = false;
        MarkDirty(wholeScreen);
    }
    if (name == "[SEWait]" || name == "[SE2Wait]" || name == "[AllSEWait]") {
        m_nSoundWaitMask = name == "[SEWait]" ? 1 : name == "[SE2Wait]" ? 4 : 5;
        SetMode(MODE_SOUND_WAIT);
    }
    if (name == "SetAlpha" && after >= 2) {
        const int alpha = num::Atoi(words[2]);
        for (size_t i = 0; i < m_pLayerAlpha.size(); ++i)
            if (LayerIdToName(static_cast<int>(i)) == words[1]) m_pLayerAlpha[i] = alpha;
        MarkDirty(wholeScreen);
    }
    if (name == "OpenOmake" && after >= 1) {
        const std::string old = SetBaseFolder(GetRootFolder());
        const std::string path = ResolvePath(words[1]);
        for (int list = 0; list < kListTableCount; ++list) UnlockByName(list, path);
        SetBaseFolder(old);
    }
    // "Vibrate" strength frames: accepted; the vibration setting is only stored.
    if (name == "lan_sen" && after >= 1) DefineIconEntries(words);
    if (name.size() >= 8 && name.compare(0, 7, "lan_sen") == 0 && name[7] >= '1' && name[7] <= '8' && after >= 1)
        DefineIconTargets(name[7] - '1', words);
    if (name == "adv_select") {
        Wait(0, true);
        InstallCallScreen(CreateIconSelectScreen(this, 0));
    }
    if (name == "riddle2") {
        for (POINT& point : g_ptRiddleTarget) point = POINT{-1, -1};
        if (after >= 1) {
            const std::string_view word = words[1];
            for (size_t pos = 0; pos < word.size();) {
                if (word[pos++] != '<') continue;
                const TargetTag tag = ParseTargetTag(TakeUntil(word, pos, '>'));
                if (tag.letter == 'R') g_ptRiddleTarget[0] = POINT{tag.values[0], tag.values[1]};
            }
        }
        Wait(0, true);
        InstallCallScreen(CreateIconSelectScreen(this, 1));
    }
    if (name == "meter_on") {
        g_bMeterOn = true;
        if (after >= 1) {
            const std::string_view caption = sjis::CutToBytes(words[1], sizeof g_szMeterCaption - 1);
            std::memcpy(g_szMeterCaption, caption.data(), caption.size());
            g_szMeterCaption[caption.size()] = '\0';
        }
    }
    if (name == "meter_off") {
        g_bMeterOn = false;
        MarkDirty(wholeScreen);
    }
    if (name == "meter_set" && after >= 1) {
        SetVariable("DP", Evaluate(words[1], 0));
        if (GetVariable("DP") < 80) g_nFixedMug = -1;
        MarkDirty(wholeScreen);
    }
    if (name == "meter_inc" && after >= 1) {
        // The expression runs first: it may change DP itself.
        const int v = Evaluate(words[1], 0);
        SetVariable("DP", num::WrapAdd(GetVariable("DP"), v));
        MarkDirty(wholeScreen);
    }
    if (name == "fix_mug" && after >= 1) {
        g_nFixedMug = Evaluate(words[1], 0);
        MarkDirty(wholeScreen);
    }
    if (name == "riddle" && after >= 1) {
        std::memset(g_szRiddleWords, 0, sizeof g_szRiddleWords);
        for (size_t k = 0; k < static_cast<size_t>(kRiddleWords) && k < after; ++k) {
            const std::string_view answer = sjis::CutToBytes(words[k + 1], kRiddleWordBytes - 1);
            std::memcpy(g_szRiddleWords[k], answer.data(), answer.size());
        }
        Wait(0, true);
        InstallCallScreen(CreateRiddleScreen(this));
    }
    if ((name == "word_equal" || name == "word_find") && after >= 2) TestEnteredWord(name == "word_find", words);
    if (name == "ぬるぺウィンドウ") UseCharacterWindow();
}

void CEngine::InstallCallScreen(CScreen* screen) {
    // The zero-frame wait holds the script until the screen ends; without a
    // screen nothing would ever end it.
    if (screen)
        SetScreen(screen);
    else
        SetMode(MODE_RUN);
}

void CEngine::DefineIconEntries(const std::vector<std::string>& words) {
    ClearIconTable();
    for (size_t k = 0; k < static_cast<size_t>(kIconEntries) && k + 1 < words.size(); ++k) {
        ICON_ENTRY& entry = g_IconTable[k];
        entry.m_dwMask = kIconEntryPresent;
        std::string_view verb = words[k + 1];
        if (!verb.empty() && verb[0] == '(') {
            size_t pos = 1;
            const std::string_view condition = sjis::CutToBytes(TakeUntil(verb, pos, ')'), kFieldBytes);
            if (Evaluate(condition, 0) == 0) entry.m_dwMask = 0;
            verb = verb.substr(pos);
        }
        entry.m_nKind = FindVerb(verb);
    }
}

void CEngine::DefineIconTargets(int n, const std::vector<std::string>& words) {
    ICON_ENTRY& entry = g_IconTable[n];
    for (size_t j = 0; j < static_cast<size_t>(kIconTargets) && j + 1 < words.size(); ++j) {
        const std::string_view word = words[j + 1];
        for (size_t pos = 0; pos < word.size();) {
            const char c = word[pos++];
            if (c == '<') {
                const TargetTag tag = ParseTargetTag(TakeUntil(word, pos, '>'));
                if (entry.m_nKind == kIconKindWordEntry && tag.letter == 'R') {
                    g_ptRiddleTarget[j] = POINT{tag.values[0], tag.values[1]};
                } else {
                    entry.m_rcTargets[j] = RECT{tag.values[0], tag.values[1], tag.values[2], tag.values[3]};
                    entry.m_dwMask |= 1u << j;
                }
            } else if (c == '(') {
                const std::string_view condition = sjis::CutToBytes(TakeUntil(word, pos, ')'), kFieldBytes);
                if (Evaluate(condition, 0) == 0) break;
            }
        }
    }
}

void CEngine::TestEnteredWord(bool bFind, const std::vector<std::string>& words) {
    // Candidates are split outside double-byte characters: "|" is also the
    // trail byte of many of them (ポ).  A trailing "|" adds no candidate.
    std::vector<std::string_view> candidates = sjis::Split<std::vector<std::string_view>>(words[1], '|');
    if (candidates.back().empty()) candidates.pop_back();
    for (std::string_view candidate : candidates) {
        candidate = sjis::CutToBytes(candidate, kFieldBytes);
        const bool match = bFind ? FindOnCharBoundary(g_strWordInput, candidate) : g_strWordInput == candidate;
        if (match) {
            Evaluate(words[2], 0);
            return;
        }
    }
    if (words.size() > 3) Evaluate(words[3], 0);
}

void CEngine::UseCharacterWindow() {
    const int itemColumn = m_settings.FindColumn("項目");
    const int valueColumn = m_settings.FindColumn("パラメータ");
    if (itemColumn < 0 || valueColumn < 0) return;
    for (int row = 0; row < m_settings.GetRowCount(); ++row) {
        if (m_settings.GetCell(row, itemColumn) != "ぬるぺウィンドウ") continue;
        if (Evaluate(m_settings.GetCell(row, valueColumn + 1), 1) == 0) continue;
        const std::string old = SetBaseFolder(GetRootFolder());
        SetWindowLayout(0);
        SetNameBox("", ResolvePath(m_settings.GetCell(row, valueColumn)), "", true);
        SetSpeaker(-1, 0);
        SetBaseFolder(old);
        return;
    }
}
