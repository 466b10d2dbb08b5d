// Game saves: the whole state of a game in progress as one save container.
// Four kinds share the format, told apart by the slot number: slot >= 0 the
// file "save%d.dat" (with a thumbnail of the scene), -1 the quick save
// "qsave.dat", -2 the previous-choice history (eight payloads in memory,
// newest first), -3 the return snapshot (one payload in memory).
//
// The chunks, in the order written ((rel): a path written relative to the
// game folder and resolved again on reading):
//   "VAR "  {str name, i32 value} per integer variable that is not shared
//   "EVNT"  {str set (rel), bit set} per event flag set
//   "STAC"  {i32 position, i32 kind} per block of the block stack, oldest first
//   "PRGR"  i32 row where the page began
//   "SCRP"  {i32 kind, str script (rel), i32 item, i32 row} per call frame,
//           oldest first, the current position last (kind 0 script, 1 map,
//           2 map entered without a return frame)
//   "MBGM"  {str map music (rel)} per call frame, same order
//   "CLIC"  {i32 command, i32 key colour, i32 layer, i32 row} (click regions open)
//   "SLSC"  str the script's own choice layout (rel), when one is set
//   "SLCT"  {str text, i32 -1, i32 row} (a choice open)
//   "KEYW"  i32 current line, i32 wait icon (a line click wait)
//   "TEXT"  32 chunks, one per page line: {str text, str ruby, i32 size, i32 colour}
//   "LAY2"  i32 layer, the picture's save record, per layer with a picture
//   "CLMP"  i32 colour map (when not 0)
//   "LYAL"  i32 layer, i32 alpha, per layer not fully opaque
//   "EFC2"  i32 effect, i32 colour, i32 layer, i32 level (an effect running)
//   "MTE2"  i32 meter on, i32 fixed face, str caption (a meter layout in use)
//   "ICSL"  the icon table (8 x 136 bytes) and the riddle points (8 x 8 bytes)
//           (the icon screen open)
//   "INPT"  str the entered word (when not empty)
//   "WIND"  i32 shown, i32 window type, str speaker
//   "FAC2"  i32 index, str face (rel), per face set
//   "DWIN"  i32 date window shown
//   "DATE"  i32 year, month, day, hour, minute
//   "TITL"  str save title
//   "CPTR"  i32 the variable "CASE" (shown by the save screens)
//   "NAME"  str surname, str given name (when the hero's name is asked)
//   "SND2"  {i32 channel, str file (rel), i32 volume} per looping sound
//   "LSTV"  str last voice (rel)
//   "THUM"  i32 w, i32 h, w x h pixels B, G, R, 255 (numbered slots)
//   "ETC1"  i32 text speed base, i32 speaking layer, i32 speaker id
//   "END "
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/LittleEndian.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "media/Animation.h"
#include "media/ImageBuffer.h"
#include "media/Log.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "save/GameSave.h"
#include "save/SaveFile.h"
#include "script/ScriptData.h"
#include "script/ScriptParser.h"

namespace {

constexpr int kSlotHistory = -2;
constexpr int kSlotReturn = -3;
constexpr int kScreenEffectCount = 34;
constexpr int kEffectLevels = 3;
constexpr char kThumbnailItem[] = "サムネイル";
constexpr size_t kIconEntryBytes = 136;
constexpr size_t kIconTableBytes = kIconEntries * kIconEntryBytes;
constexpr size_t kRiddleTargetBytes = kIconTargets * 8;
constexpr int kFrameKindMapGoto = 2;

// Paths kept in a save are relative to the game folder.
std::string Rel(const std::string& path) { return MakeRelativePath(path); }

void IntChunk(CSaveFile& file, const char* tag, int32_t value) {
    file.BeginChunk(tag);
    file.WriteInt(value);
    file.EndChunk();
}

void StringChunk(CSaveFile& file, const char* tag, const std::string& text) {
    file.BeginChunk(tag);
    file.WriteString(text);
    file.EndChunk();
}

// The icon table and the riddle points in their stored layout.
std::vector<uint8_t> IconTableBytes() {
    std::vector<uint8_t> bytes(kIconTableBytes + kRiddleTargetBytes, 0);
    uint8_t* p = bytes.data();
    for (const ICON_ENTRY& entry : g_IconTable) {
        le::SetU32(p, static_cast<uint32_t>(entry.m_nKind));
        for (int t = 0; t < kIconTargets; ++t) {
            const RECT& r = entry.m_rcTargets[t];
            le::SetU32(p + 4 + t * 16, static_cast<uint32_t>(r.left));
            le::SetU32(p + 8 + t * 16, static_cast<uint32_t>(r.top));
            le::SetU32(p + 12 + t * 16, static_cast<uint32_t>(r.right));
            le::SetU32(p + 16 + t * 16, static_cast<uint32_t>(r.bottom));
        }
        le::SetU32(p + 132, entry.m_dwMask);
        p += kIconEntryBytes;
    }
    for (const POINT& point : g_ptRiddleTarget) {
        le::SetU32(p, static_cast<uint32_t>(point.x));
        le::SetU32(p + 4, static_cast<uint32_t>(point.y));
        p += 8;
    }
    return bytes;
}

void SetIconTableBytes(const uint8_t* p) {
    const auto i32 = [](const uint8_t* q) { return static_cast<int>(le::GetU32(q)); };
    for (ICON_ENTRY& entry : g_IconTable) {
        entry.m_nKind = i32(p);
        for (int t = 0; t < kIconTargets; ++t)
            entry.m_rcTargets[t] =
                RECT{i32(p + 4 + t * 16), i32(p + 8 + t * 16), i32(p + 12 + t * 16), i32(p + 16 + t * 16)};
        entry.m_dwMask = le::GetU32(p + 132);
        p += kIconEntryBytes;
    }
    for (POINT& point : g_ptRiddleTarget) {
        point = POINT{i32(p), i32(p + 4)};
        p += 8;
    }
}

// The scene as it is now, without the save screen, a prompt or the cursor,
// box-filtered from the back buffer to w x h (B, G, R, 255 per pixel).
std::vector<uint32_t> RenderThumbnail(CEngine& e, int w, int h) {
    const int systemFade = e.m_nSystemFade, promptFade = e.m_nPromptFade, choiceFade = e.m_nChoiceFade;
    const bool suspended = e.m_bSuspended;
    e.m_nSystemFade = 0;
    e.m_nPromptFade = 0;
    e.m_bSuspended = true;
    e.m_bThumbnailRender = true;
    if (e.m_nMode == MODE_CHOICE) e.m_nChoiceFade = g_nWindowFadeFrames;
    const int W = e.m_nWidth, H = e.m_nHeight;
    e.MarkDirty(RECT{0, 0, W, H});
    e.Render(W, H);
    e.MarkDirty(RECT{0, 0, W, H});
    e.m_nSystemFade = systemFade;
    e.m_nPromptFade = promptFade;
    e.m_nChoiceFade = choiceFade;
    e.m_bSuspended = suspended;
    e.m_bThumbnailRender = false;
    return BoxFilterThumbnail(e.GetBackBuffer(), W, H, w, h);
}

// The thumbnail's rectangle: the item "サムネイル" of the open system layout,
// when it fits the screen.
bool ThumbnailSize(CEngine& e, int& w, int& h) {
    if (!e.m_pSystemLayout) return false;
    const RECT r = e.m_pSystemLayout->GetItemRect(kThumbnailItem);
    w = r.right - r.left;
    h = r.bottom - r.top;
    return w > 0 && h > 0 && w <= e.m_nWidth && h <= e.m_nHeight && e.GetBackBuffer();
}

// A script frame of a save: its script parsed again from the game's files.
Owned<CScriptData> ParseSavedScript(const std::string& name) {
    if (name.empty()) return nullptr;
    std::unique_ptr<CScriptData> script = LoadScriptFile(name);
    if (!script) WriteLog("%s: the saved script cannot be read\n", name.c_str());
    return Owned<CScriptData>(script.release());
}

// The call frames of a save's "SCRP" chunk, each script frame with its
// script parsed again; empty when the chunk is missing.
std::list<CScriptCallFrame> ReadSavedFrames(const std::vector<uint8_t>& payload) {
    std::list<CScriptCallFrame> frames;
    CSaveReader file;
    file.AttachSnapshot(payload);
    std::string tag;
    uint32_t length = 0;
    while (file.NextChunk(tag, length)) {
        if (tag != "SCRP") continue;
        int32_t kind = 0, sub = 0, pos = 0;
        std::string name;
        while (file.GetChunkRemaining() > 0 && file.ReadInt(kind) && file.ReadString(name) && file.ReadInt(sub) &&
               file.ReadInt(pos)) {
            CScriptCallFrame frame;
            frame.m_strScript = ResolvePath(name);
            frame.m_nSubPos = sub;
            frame.m_nPos = pos;
            if (kind == 0) {
                frame.m_pScript = ParseSavedScript(frame.m_strScript);
                SetBaseFolder(GetRootFolder());
            } else {
                frame.m_nKind = FRAME_MAP;
                frame.m_bMapGoto = kind == kFrameKindMapGoto;
            }
            frames.push_back(std::move(frame));
        }
        break;
    }
    return frames;
}

// Every row and item read from a save lies inside the script it belongs to.
void ClampPositions(CEngine& e) {
    const int size = e.m_pScript ? e.m_pScript->GetSize() : 0;
    const auto row = [size](int& r) { r = std::clamp(r, 0, size); };
    if (e.m_pScript) {
        row(e.m_nPos);
        e.m_nSubPos = std::max(e.m_nSubPos, 0);
    }
    e.m_nPageStartPos = std::clamp(e.m_nPageStartPos, 0, size);
    for (CGosubEntry& entry : e.m_gosubStack) row(entry.m_nPos);
    for (CChoiceItem& choice : e.m_choices) row(choice.m_nValue);
    for (CClickRegion& region : e.m_regions) row(region.m_nValue);
    for (CScriptCallFrame& frame : e.m_callStack) {
        const int n = frame.m_pScript ? frame.m_pScript->GetSize() : 0;
        frame.m_nPos = std::clamp(frame.m_nPos, 0, n);
        frame.m_nSubPos = std::max(frame.m_nSubPos, 0);
    }
}

// Pictures from a save with a zoom that is not a number are shown unzoomed.
void SanitizeAnimation(CAnimation& a) {
    for (float* z : {&a.m_fZoomX, &a.m_fZoomY, &a.m_fZoomStartX, &a.m_fZoomStartY, &a.m_fZoomEndX, &a.m_fZoomEndY})
        if (!std::isfinite(*z)) *z = 1.0f;
    a.m_nMotionElapsed = std::clamp(a.m_nMotionElapsed, 0, std::max(a.m_nMotionDuration, 0));
    if (a.m_nMotionDuration < 0) a.m_nMotionDuration = 0;
}

}  // namespace

std::vector<uint32_t> BoxFilterThumbnail(const uint32_t* source, int W, int H, int w, int h) {
    std::vector<uint32_t> out;
    if (!source || w <= 0 || h <= 0 || w > W || h > H) return out;
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const int y0 = static_cast<int>(int64_t{y} * H / h), y1 = static_cast<int>(int64_t{y + 1} * H / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(int64_t{x} * W / w), x1 = static_cast<int>(int64_t{x + 1} * W / w);
            uint64_t b = 0, g = 0, r = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const uint32_t* row = source + static_cast<size_t>(sy) * static_cast<size_t>(W);
                for (int sx = x0; sx < x1; ++sx) {
                    const uint32_t p = row[sx];
                    b += p & 0xFF;
                    g += (p >> 8) & 0xFF;
                    r += (p >> 16) & 0xFF;
                }
            }
            const uint64_t n = static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
            out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                0xFF000000u | static_cast<uint32_t>(r / n) << 16 | static_cast<uint32_t>(g / n) << 8 |
                static_cast<uint32_t>(b / n);
        }
    }
    return out;
}

void CEngine::ClearChoiceHistory() {
    for (std::vector<uint8_t>& entry : m_aChoiceHistory) {
        entry.clear();
        entry.shrink_to_fit();
    }
}

bool CEngine::SaveGame(int slot) {
    if (slot < kSlotReturn || slot >= g_nSaveFileCount) return false;
    const bool bFile = slot >= kSlotQuick;
    // A save to a file keeps the system data current too.
    if (bFile) SaveSystemData();
    const int32_t caseNumber = GetVariable("CASE");
    // No choice snapshot while a return snapshot is held.
    if (slot == kSlotHistory && !m_pReturnSnapshot.empty()) return false;
    // Files go to the save folder; snapshots stay in memory.
    std::string path;
    if (bFile) {
        CreateDirectoryPath(m_strSaveFolder);
        path = SaveFolderFile(m_strSaveFolder, SlotFileName(slot));
    }
    SetBaseFolder(GetRootFolder());
    CSaveFile file(path);

    // The game state: variables, flags, the gosub stack, the page start,
    // the call frames and their map music.
    file.BeginChunk("VAR ");
    for (const auto& [name, var] : m_mapIntVars) {
        if (var.m_bShared) continue;
        file.WriteString(name);
        file.WriteInt(var.m_nValue);
    }
    file.EndChunk();

    file.BeginChunk("EVNT");
    for (const auto& [name, bits] : m_mapEventFlags) {
        file.WriteString(Rel(name));
        WriteFlagBits(file, bits);
    }
    file.EndChunk();

    file.BeginChunk("STAC");
    for (const CGosubEntry& entry : m_gosubStack) {
        file.WriteInt(entry.m_nPos);
        file.WriteInt(entry.m_nKind);
    }
    file.EndChunk();

    IntChunk(file, "PRGR", m_nPageStartPos);

    // The current position is recorded as the newest call frame for the
    // two frame chunks, then taken back.
    const size_t frames = m_callStack.size();
    PushCallFrame();
    const bool bPushed = m_callStack.size() != frames;
    file.BeginChunk("SCRP");
    for (const CScriptCallFrame& frame : m_callStack) {
        const int kind = frame.m_nKind == FRAME_SCRIPT ? 0 : frame.m_bMapGoto ? kFrameKindMapGoto : 1;
        file.WriteInt(kind);
        file.WriteString(Rel(frame.m_strScript));
        file.WriteInt(frame.m_nSubPos);
        file.WriteInt(frame.m_nPos);
    }
    file.EndChunk();
    file.BeginChunk("MBGM");
    for (const CScriptCallFrame& frame : m_callStack) file.WriteString(Rel(frame.m_strMapBgm));
    file.EndChunk();
    if (bPushed) UnpushCallFrame();

    // The scene: click regions, layers, window, sounds, the last voice.
    if (m_nMode == MODE_CLICK_REGIONS) {
        file.BeginChunk("CLIC");
        for (const CClickRegion& region : m_regions) {
            file.WriteInt(region.m_nCommand);
            file.WriteInt(static_cast<int32_t>(region.m_crKey));
            file.WriteInt(region.m_nLayer);
            file.WriteInt(region.m_nValue);
        }
        file.EndChunk();
    }
    if (m_pCustomChoiceLayout) StringChunk(file, "SLSC", Rel(m_pCustomChoiceLayout->GetPath()));
    if (m_nMode == MODE_CHOICE) {
        file.BeginChunk("SLCT");
        for (const CChoiceItem& choice : m_choices) {
            file.WriteString(choice.m_strText);
            file.WriteInt(-1);
            file.WriteInt(choice.m_nValue);
        }
        file.EndChunk();
    }
    if (m_nMode == MODE_CLICK_LINE) {
        file.BeginChunk("KEYW");
        file.WriteInt(m_nLine);
        file.WriteInt(m_bWaitIcon ? 1 : 0);
        file.EndChunk();
    }
    for (const CLogLine& line : m_lines) {
        file.BeginChunk("TEXT");
        for (const CLogRun& run : line) {
            file.WriteString(run.m_strText);
            file.WriteString(run.m_strRuby);
            file.WriteInt(run.m_nSize);
            file.WriteInt(run.m_nColor);
        }
        file.EndChunk();
    }
    for (size_t layer = 0; layer < m_ppLayerAnim.size(); ++layer) {
        if (!m_ppLayerAnim[layer]) continue;
        file.BeginChunk("LAY2");
        file.WriteInt(static_cast<int32_t>(layer));
        m_ppLayerAnim[layer]->Save(file);
        file.EndChunk();
    }
    if (m_nColorMap != 0) IntChunk(file, "CLMP", m_nColorMap);
    for (size_t layer = 0; layer < m_pLayerAlpha.size(); ++layer) {
        if (m_pLayerAlpha[layer] == 255) continue;
        file.BeginChunk("LYAL");
        file.WriteInt(static_cast<int32_t>(layer));
        file.WriteInt(m_pLayerAlpha[layer]);
        file.EndChunk();
    }
    if (m_nScreenEffect != 0) {
        file.BeginChunk("EFC2");
        file.WriteInt(m_nScreenEffect);
        file.WriteInt(static_cast<int32_t>(m_crEffect));
        file.WriteInt(m_nEffectLayer);
        file.WriteInt(m_nEffectLevel);
        file.EndChunk();
    }
    if (m_pMeterLayout) {
        file.BeginChunk("MTE2");
        file.WriteInt(g_bMeterOn ? 1 : 0);
        file.WriteInt(g_nFixedMug);
        file.WriteString(std::string(g_szMeterCaption, strnlen(g_szMeterCaption, sizeof g_szMeterCaption)));
        file.EndChunk();
    }
    if (m_pScreen && std::string(m_pScreen->GetName()) == "IconSelect") {
        const std::vector<uint8_t> bytes = IconTableBytes();
        file.BeginChunk("ICSL");
        file.WriteBytes(bytes.data(), bytes.size());
        file.EndChunk();
    }
    if (!g_strWordInput.empty()) StringChunk(file, "INPT", g_strWordInput);
    file.BeginChunk("WIND");
    file.WriteInt(m_bWindowShown ? 1 : 0);
    file.WriteInt(m_nWindowType);
    file.WriteString(m_strSpeakerName);
    file.EndChunk();
    for (int i = 0; i < 2; ++i) {
        if (m_strFace[static_cast<size_t>(i)].empty()) continue;
        file.BeginChunk("FAC2");
        file.WriteInt(i);
        file.WriteString(Rel(m_strFace[static_cast<size_t>(i)]));
        file.EndChunk();
    }
    IntChunk(file, "DWIN", m_bDateWindow ? 1 : 0);
    file.BeginChunk("DATE");
    for (int v : {m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute}) file.WriteInt(v);
    file.EndChunk();
    StringChunk(file, "TITL", m_strSaveTitle);
    IntChunk(file, "CPTR", caseNumber);
    if (IsParameterOn("姓名入力")) {
        file.BeginChunk("NAME");
        file.WriteString(m_strHeroSurname);
        file.WriteString(m_strHeroGivenName);
        file.EndChunk();
    }
    file.BeginChunk("SND2");
    for (const auto& [channel, sound] : m_mapLoopFiles) {
        file.WriteInt(channel);
        file.WriteString(Rel(sound));
        const bool bChannel = channel >= 0 && channel < kSoundChannels;
        file.WriteInt(bChannel ? m_channels[static_cast<size_t>(channel)].m_nTargetVolume : 0);
    }
    file.EndChunk();
    StringChunk(file, "LSTV", Rel(m_strLastVoice));

    // The thumbnail of a numbered slot, kept for its slot header too.
    Owned<CImageBuffer> thumbnail;
    int w = 0, h = 0;
    if (slot >= 0 && ThumbnailSize(*this, w, h)) {
        const std::vector<uint32_t> pixels = RenderThumbnail(*this, w, h);
        file.BeginChunk("THUM");
        file.WriteInt(w);
        file.WriteInt(h);
        std::vector<uint8_t> bytes(pixels.size() * 4);
        for (size_t i = 0; i < pixels.size(); ++i) le::SetU32(bytes.data() + i * 4, pixels[i]);
        file.WriteBytes(bytes.data(), bytes.size());
        file.EndChunk();
        thumbnail.reset(new CImageBuffer(this, w, h));
        thumbnail->SetPixels(0, 0, w, h, pixels.data());
    }

    file.BeginChunk("ETC1");
    file.WriteInt(m_nTextSpeedBase);
    file.WriteInt(m_nSpeakerLayer);
    file.WriteInt(m_nSpeakerId);
    file.EndChunk();
    file.WriteEnd();

    // Snapshots are kept in memory; the others are written out.
    if (slot == kSlotHistory) {
        std::move_backward(m_aChoiceHistory.begin(), m_aChoiceHistory.end() - 1, m_aChoiceHistory.end());
        m_aChoiceHistory[0] = file.Detach();
        return true;
    }
    if (slot == kSlotReturn) {
        m_pReturnSnapshot = file.Detach();
        return true;
    }
    if (!file.Flush()) {
        // The writer is not to try again when it goes.
        file.m_strPath.clear();
        WriteLog("%s: the save could not be written\n", path.c_str());
        return false;
    }

    // The slot's header is read back from what was written.
    if (slot >= 0) {
        ReadSlotInfo(slot);
        if (static_cast<size_t>(slot) < m_pSlotTable.size())
            m_pSlotTable[static_cast<size_t>(slot)].pThumbnail = std::move(thumbnail);
        m_nLastSavedSlot = slot;
    } else {
        m_bQuickSaveExists = true;
    }
    PlaySystemSE("成功SE");
    PlaySystemSE("セーブSE");
    return true;
}

bool CEngine::LoadGame(int slot) {
    // The payload is read before anything of the game changes.
    std::vector<uint8_t> payload;
    if (slot == kSlotHistory) {
        payload = m_aChoiceHistory[0];
    } else if (slot == kSlotReturn) {
        // A copy: the game reset below frees the snapshot.
        payload = m_pReturnSnapshot;
    } else {
        CSaveReader stored;
        if (slot < kSlotQuick || slot >= g_nSaveFileCount ||
            !stored.Open(SaveFolderFile(m_strSaveFolder, SlotFileName(slot))))
            return false;
        payload = stored.GetPayload();
    }
    if (payload.empty()) return false;
    SetBaseFolder(GetRootFolder());
    // The call frames first: a save whose current script can no longer be
    // read is refused while the game is still as it was.
    std::list<CScriptCallFrame> frames = ReadSavedFrames(payload);
    if (frames.empty() || (frames.back().m_nKind == FRAME_SCRIPT && !frames.back().m_pScript)) {
        WriteLog("the save names no script that can be read; it is not loaded\n");
        return false;
    }
    CSaveReader file;
    file.AttachSnapshot(std::move(payload));

    ResetGame();
    SetMode(MODE_CLICK_PAGE);

    // The chunks, in any order; an unknown one is passed over.
    const int layers = static_cast<int>(m_ppLayerAnim.size());
    int32_t pageStart = 0;
    std::map<int, std::pair<std::string, int>> loops;
    bool bIconScreen = false;
    int line = 0;
    std::string tag;
    uint32_t length = 0;
    const auto more = [&file] { return file.GetChunkRemaining() > 0; };
    while (file.NextChunk(tag, length)) {
        if (tag == "VAR ") {
            std::string name;
            int32_t value = 0;
            while (more() && file.ReadString(name) && file.ReadInt(value)) {
                auto it = m_mapIntVars.find(name);
                if (it == m_mapIntVars.end() || !it->second.m_bShared) SetVariable(name, value);
            }
        } else if (tag == "EVNT") {
            std::string name;
            CFlagBits bits;
            while (more() && file.ReadString(name) && ReadFlagBits(file, bits))
                m_mapEventFlags[ResolvePath(name)] = std::move(bits);
        } else if (tag == "STAC") {
            int32_t pos = 0, kind = 0;
            while (more() && file.ReadInt(pos) && file.ReadInt(kind)) m_gosubStack.push_back(CGosubEntry{pos, kind});
        } else if (tag == "PRGR") {
            file.ReadInt(pageStart);
        } else if (tag == "SCRP") {
            // Parsed before the reset.
            m_callStack.splice(m_callStack.end(), frames);
        } else if (tag == "MBGM") {
            std::string bgm;
            for (CScriptCallFrame& frame : m_callStack) {
                if (!more() || !file.ReadString(bgm)) break;
                frame.m_strMapBgm = ResolvePath(bgm);
            }
        } else if (tag == "CLIC") {
            int32_t command = 0, key = 0, layer = 0, value = 0;
            while (more() && file.ReadInt(command) && file.ReadInt(key) && file.ReadInt(layer) && file.ReadInt(value))
                m_regions.push_back(CClickRegion{command, static_cast<uint32_t>(key), layer, value});
            SetMode(MODE_CLICK_REGIONS);
        } else if (tag == "SLSC") {
            std::string layout;
            if (file.ReadString(layout)) SetChoiceLayout(ResolvePath(layout).c_str());
        } else if (tag == "SLCT") {
            std::string text;
            int32_t unused = 0, value = 0;
            while (more() && file.ReadString(text) && file.ReadInt(unused) && file.ReadInt(value))
                m_choices.push_back(CChoiceItem{text, value});
            SetMode(MODE_CHOICE);
        } else if (tag == "KEYW") {
            int32_t current = 0, icon = 0;
            if (file.ReadInt(current) && file.ReadInt(icon)) {
                m_nLine = std::clamp(current, 0, kPageLines);
                SetMode(MODE_CLICK_LINE);
                m_bWaitIcon = icon != 0;
            }
        } else if (tag == "TEXT") {
            std::string text, ruby;
            int32_t size = 0, colour = 0;
            while (more() && file.ReadString(text) && file.ReadString(ruby) && file.ReadInt(size) &&
                   file.ReadInt(colour)) {
                if (line < kPageLines) m_lines[static_cast<size_t>(line)].push_back(CLogRun{text, ruby, size, colour});
            }
            ++line;
        } else if (tag == "LAY2") {
            int32_t layer = 0;
            if (file.ReadInt(layer) && layer >= 0 && layer < layers) {
                auto& slotAnim = m_ppLayerAnim[static_cast<size_t>(layer)];
                slotAnim.reset(new CAnimation(this, layer, "", "", 0));
                slotAnim->Restore(file);
                SanitizeAnimation(*slotAnim);
            }
        } else if (tag == "CLMP") {
            int32_t map = 0;
            if (file.ReadInt(map)) m_nColorMap = map;
        } else if (tag == "LYAL") {
            int32_t layer = 0, alpha = 0;
            if (file.ReadInt(layer) && file.ReadInt(alpha) && layer >= 0 &&
                static_cast<size_t>(layer) < m_pLayerAlpha.size())
                m_pLayerAlpha[static_cast<size_t>(layer)] = std::clamp(alpha, 0, 255);
        } else if (tag == "EFC2") {
            int32_t effect = 0, colour = 0, layer = 0, level = 0;
            if (file.ReadInt(effect) && file.ReadInt(colour) && file.ReadInt(layer) && file.ReadInt(level) &&
                effect > 0 && effect < kScreenEffectCount) {
                // The effect is on at once, with what it needs set up again
                // (a blur's capture, the particles).  The drawing colour goes
                // back in the script's byte order, so that it comes out as
                // it was saved.
                const auto c = static_cast<uint32_t>(colour);
                const auto scriptColour = static_cast<int>((c & 0xFF00FF00u) | (c & 0xFFu) << 16 | ((c >> 16) & 0xFFu));
                StartTransition(true, effect, 0, layer, scriptColour, std::clamp(level, 0, kEffectLevels - 1));
            }
        } else if (tag == "MTE2") {
            int32_t on = 0, mug = 0;
            std::string caption;
            if (file.ReadInt(on) && file.ReadInt(mug) && file.ReadString(caption)) {
                g_bMeterOn = on != 0;
                g_nFixedMug = mug;
                const size_t n = std::min(caption.size(), sizeof g_szMeterCaption - 1);
                std::memcpy(g_szMeterCaption, caption.data(), n);
                g_szMeterCaption[n] = '\0';
            }
        } else if (tag == "ICSL") {
            // A short chunk leaves the table as the reset gave it.
            std::vector<uint8_t> bytes(kIconTableBytes + kRiddleTargetBytes);
            if (file.ReadBytes(bytes.data(), bytes.size())) {
                SetIconTableBytes(bytes.data());
                for (ICON_ENTRY& entry : g_IconTable) entry.m_nKind = std::clamp(entry.m_nKind, 0, kIconVerbs - 1);
                bIconScreen = true;
            }
        } else if (tag == "INPT") {
            file.ReadString(g_strWordInput);
        } else if (tag == "WIND") {
            int32_t shown = 0, type = 0;
            std::string name;
            if (file.ReadInt(shown) && file.ReadInt(type) && file.ReadString(name)) {
                m_bWindowShown = shown != 0;
                SetWindowLayout(type);
                m_strSpeakerName = name;
                m_nWindowFade = m_bWindowShown ? g_nWindowFadeFrames : 0;
            }
        } else if (tag == "FAC2") {
            int32_t index = 0;
            std::string face;
            if (file.ReadInt(index) && file.ReadString(face) && index >= 0 && index < 2) {
                const size_t i = static_cast<size_t>(index);
                m_strFace[i] = ResolvePath(face);
                m_pFaces[i].reset();
                if (!m_strFace[i].empty()) m_pFaces[i].reset(new CAnimation(this, -1, m_strFace[i], "", 0));
            }
        } else if (tag == "DWIN") {
            int32_t shown = 0;
            if (file.ReadInt(shown)) {
                m_bDateWindow = shown != 0;
                m_nDateFade = m_bDateWindow ? g_nWindowFadeFrames : 0;
            }
        } else if (tag == "DATE") {
            int32_t v[5] = {};
            if (file.ReadInt(v[0]) && file.ReadInt(v[1]) && file.ReadInt(v[2]) && file.ReadInt(v[3]) &&
                file.ReadInt(v[4])) {
                m_nYear = v[0];
                m_nMonth = v[1];
                m_nDay = v[2];
                m_nHour = v[3];
                m_nMinute = v[4];
            }
        } else if (tag == "TITL") {
            file.ReadString(m_strSaveTitle);
        } else if (tag == "NAME") {
            std::string surname, given;
            if (file.ReadString(surname) && file.ReadString(given)) {
                m_strHeroSurname = surname;
                m_strHeroGivenName = given;
            }
        } else if (tag == "SND2") {
            int32_t channel = 0, volume = 0;
            std::string sound;
            while (more() && file.ReadInt(channel) && file.ReadString(sound) && file.ReadInt(volume))
                if (channel >= 0 && channel < kSoundChannels)
                    loops[channel] = {ResolvePath(sound), std::clamp(volume, 0, 100)};
        } else if (tag == "LSTV") {
            std::string voice;
            if (file.ReadString(voice)) m_strLastVoice = ResolvePath(voice);
        } else if (tag == "ETC1") {
            int32_t speed = 0, layer = 0, id = 0;
            if (file.ReadInt(speed) && file.ReadInt(layer) && file.ReadInt(id)) {
                m_nTextSpeedBase = std::max(speed, 0);
                m_nSpeakerLayer = layer;
                m_nSpeakerId = id;
            }
        }
        // "CPTR" and "THUM" belong to the slot summaries; unknown tags are skipped.
    }
    if (bIconScreen) {
        Wait(0, false);
        SetScreen(CreateIconSelectScreen(this, 0));
    }

    // Looping sounds start again at their volumes; the other channels stop.
    for (int channel = 0; channel < kSoundChannels; ++channel) {
        auto it = loops.find(channel);
        if (it != loops.end()) {
            m_channels[static_cast<size_t>(channel)].m_nTargetVolume = it->second.second;
            PlaySoundFile(it->second.first.c_str(), channel, true, false, 0, it->second.second, false);
        } else {
            FadeOutSound(channel, 0);
        }
    }
    PlaySystemSE("成功SE");
    PlaySystemSE("ロードSE");
    // A loaded choice snapshot is used up; a loaded file starts the history again.
    if (slot >= 0) m_nLastSavedSlot = slot;
    if (slot == kSlotHistory) {
        std::move(m_aChoiceHistory.begin() + 1, m_aChoiceHistory.end(), m_aChoiceHistory.begin());
        m_aChoiceHistory.back().clear();
    } else if (slot >= kSlotQuick) {
        ClearChoiceHistory();
    }
    // The frame pushed by the save gives the position back; the clock does
    // not move on a return to the map.
    const int timeStep = m_nTimeStep;
    m_nTimeStep = 0;
    ReturnFromCall();
    m_nTimeStep = timeStep;
    m_nPageStartPos = pageStart;
    ClampPositions(*this);
    ResyncClock();
    return true;
}
