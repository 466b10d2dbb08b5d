// The slot summaries of the save and load screens, read from the slot files
// without loading the game: whether the slot holds a game, when it was
// written, the in-game date, the save title, the CASE number, the speaker and
// the 32 lines of the saved page; and the selected slot's thumbnail, read
// only when it is shown.
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "engine/Engine.h"
#include "media/ImageBuffer.h"
#include "media/Paths.h"
#include "media/SceneLayout.h"
#include "save/SaveFile.h"

namespace {

constexpr char kThumbnailItem[] = "サムネイル";

// Opens slot's file for reading.  The base folder is the save folder while
// the name is resolved and the previous one afterwards.
bool OpenSlot(const CEngine& e, int slot, CSaveReader& file, std::time_t* mtime) {
    const std::string previous = SetBaseFolder(e.m_strSaveFolder);
    const std::string path = ResolvePath(SlotFileName(slot));
    SetBaseFolder(previous);
    return file.Open(path, mtime);
}

}  // namespace

void CEngine::ReadSlotInfo(int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= m_pSlotTable.size()) return;
    SAVE_SLOT& record = m_pSlotTable[static_cast<size_t>(slot)];
    // A slot whose file is missing or damaged is empty; the rest of the
    // record stays as it was.
    record.bValid = false;
    CSaveReader file;
    std::time_t mtime = 0;
    if (!OpenSlot(*this, slot, file, &mtime)) return;
    // A readable file: the record starts over from its defaults.
    record.bValid = true;
    record.timeSaved = static_cast<int64_t>(mtime);
    record.strTitle.clear();
    record.strName.clear();
    for (std::string& line : record.astrLines) line.clear();
    record.nCase = 1;
    // 6. The newest file wins; on equal seconds the slot read first stays.
    if (m_nNewestSlot < 0 || static_cast<size_t>(m_nNewestSlot) >= m_pSlotTable.size())
        m_nNewestSlot = slot;
    else if (m_pSlotTable[static_cast<size_t>(m_nNewestSlot)].timeSaved < record.timeSaved)
        m_nNewestSlot = slot;
    // The header chunks; the rest of the file is not read here.
    int line = 0;
    std::string tag;
    uint32_t length = 0;
    while (file.NextChunk(tag, length)) {
        if (tag == "TEXT") {
            std::string text, ruby;
            int32_t size = 0, colour = 0;
            while (file.GetChunkRemaining() > 0 && file.ReadString(text) && file.ReadString(ruby) &&
                   file.ReadInt(size) && file.ReadInt(colour))
                if (line < kPageLines) record.astrLines[static_cast<size_t>(line)] += text;
            ++line;
        } else if (tag == "CPTR") {
            int32_t n = 0;
            if (file.ReadInt(n)) record.nCase = n;
        } else if (tag == "TITL") {
            file.ReadString(record.strTitle);
        } else if (tag == "DATE") {
            int32_t v[5] = {};
            if (file.ReadInt(v[0]) && file.ReadInt(v[1]) && file.ReadInt(v[2]) && file.ReadInt(v[3]) &&
                file.ReadInt(v[4]))
                for (int i = 0; i < 5; ++i) record.nClock[i] = v[i];
        } else if (tag == "WIND") {
            int32_t shown = 0, layout = 0;
            std::string name;
            if (file.ReadInt(shown) && file.ReadInt(layout) && file.ReadString(name) && shown != 0)
                record.strName = name;
        }
    }
}

void CEngine::LoadSlotThumbnail() {
    if (m_nSlotCursor < 0 || static_cast<size_t>(m_nSlotCursor) >= m_pSlotTable.size()) return;
    SAVE_SLOT& record = m_pSlotTable[static_cast<size_t>(m_nSlotCursor)];
    if (record.pThumbnail) return;
    // Only a layout with a thumbnail item shows one.
    if (!m_pSystemLayout) return;
    const RECT item = m_pSystemLayout->GetItemRect(kThumbnailItem);
    if (item.IsEmpty()) return;
    CSaveReader file;
    const bool bOpen = OpenSlot(*this, m_nSlotCursor, file, nullptr);
    SetBaseFolder(GetRootFolder());
    if (!bOpen) return;
    // A thumbnail larger than the screen, or than its chunk, is refused.
    std::string tag;
    uint32_t length = 0;
    while (file.NextChunk(tag, length)) {
        if (tag != "THUM") continue;
        int32_t w = 0, h = 0;
        if (!file.ReadInt(w) || !file.ReadInt(h) || w <= 0 || h <= 0 || w > m_nWidth || h > m_nHeight) continue;
        const uint64_t bytes = uint64_t{static_cast<uint32_t>(w)} * static_cast<uint32_t>(h) * 4;
        if (bytes > file.GetChunkRemaining()) continue;
        std::vector<uint8_t> raw(static_cast<size_t>(bytes));
        if (!file.ReadBytes(raw.data(), raw.size())) continue;
        std::vector<uint32_t> pixels(raw.size() / 4);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = le::GetU32(raw.data() + i * 4);
        record.pThumbnail.reset(new CImageBuffer(this, w, h));
        record.pThumbnail->SetPixels(0, 0, w, h, pixels.data());
    }
}
