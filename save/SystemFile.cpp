// The system file "system.dat": what belongs to the player rather than to one
// game.  It is a save container whose chunks are, in the order written:
//   "VAR "  {str name, i32 value} per shared integer variable that is saved
//   one chunk per tagged configuration row: i32 value
//   "ALBM" "FLSH" "MSIC" "CHAR"  unlock flags of the four list tables
//   "KYWD"  str name, str value, per string variable off its default
//   "FILE"  i32 last saved slot
//   "READ"  str script, bit set, per script with read flags
//   "VCMS"  i32 voice mask
//   "TTVC"  i32 title voices played (when not 0)
//   "FONT"  str font face (when not the default)
//   "INPT"  i32 word-panel flags, i32 n + n str history, i32 m + m str words
//   "END "
// The reader takes chunks in any order and skips the ones it does not know.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "engine/Engine.h"
#include "media/HostPath.h"
#include "media/Paths.h"
#include "save/SaveFile.h"

uint32_t g_dwTitleVoicePlayed = 0;
int g_nWordPanelFlags = 0;
std::vector<std::string> g_astrWordHistory;
std::vector<std::string> g_astrRegisteredWords;

namespace {

constexpr char kSystemFileName[] = "system.dat";
constexpr char kDamagedSuffix[] = ".bad";
constexpr char kAlbumVariants[] = "アルバム差分判定";
// The unlock-flag chunks, by list table.
constexpr const char* kUnlockTags[kListTableCount] = {"ALBM", "FLSH", "MSIC", "CHAR"};

// Unlock flags: i32 c, then (c + 7) / 8 bytes.  Normally c is the row count
// and bit i is row i's flag; the album with variants keeps c = rows x 32 and
// every row's 32-bit variant mask as a little-endian word.
void WriteUnlockFlags(CSaveFile& file, const char* tag, const std::vector<int>& flags, bool bVariants) {
    const size_t limit = bVariants ? INT32_MAX / 32 : INT32_MAX;
    const size_t rows = std::min(flags.size(), limit);
    const int32_t count = static_cast<int32_t>(bVariants ? rows * 32 : rows);
    std::vector<uint8_t> bytes((static_cast<size_t>(count) + 7) / 8, 0);
    for (size_t i = 0; i < rows; ++i) {
        if (bVariants)
            le::SetU32(bytes.data() + i * 4, static_cast<uint32_t>(flags[i]));
        else if (flags[i] != 0)
            bytes[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    }
    file.BeginChunk(tag);
    file.WriteBitSet(count, bytes.data(), true);
    file.EndChunk();
}

// Rows the chunk does not cover keep their flags.  A count whose bytes are
// not all in the chunk changes nothing.
void ReadUnlockFlags(CSaveReader& file, std::vector<int>& flags, bool bVariants) {
    int32_t count = 0;
    std::vector<uint8_t> bytes;
    if (!file.ReadBitSet(count, bytes, true)) return;
    const size_t c = static_cast<size_t>(count);
    if (bVariants) {
        for (size_t j = 0; j < flags.size() && j * 32 + 31 < c; ++j)
            flags[j] = static_cast<int>(le::GetU32(bytes.data() + j * 4));
        return;
    }
    for (size_t i = 0; i < flags.size() && i < c; ++i) flags[i] = (bytes[i / 8] >> (i % 8)) & 1 ? -1 : 0;
}

// A list of strings: i32 n, then n strings.  A negative n is an empty list;
// the strings stop at the chunk's end.
void WriteStrings(CSaveFile& file, const std::vector<std::string>& list) {
    file.WriteInt(static_cast<int32_t>(std::min<size_t>(list.size(), INT32_MAX)));
    for (const std::string& s : list) file.WriteString(s);
}

void ReadStrings(CSaveReader& file, std::vector<std::string>& list) {
    list.clear();
    int32_t n = 0;
    if (!file.ReadInt(n)) return;
    std::string s;
    for (int32_t i = 0; i < n && file.ReadString(s); ++i) list.push_back(s);
}

}  // namespace

bool CEngine::SaveSystemData() {
    CreateDirectoryPath(m_strSaveFolder);
    CSaveFile file(SaveFolderFile(m_strSaveFolder, kSystemFileName));

    file.BeginChunk("VAR ");
    for (const auto& [name, var] : m_mapIntVars) {
        if (!var.m_bShared || var.m_bNoSave) continue;
        file.WriteString(name);
        file.WriteInt(var.m_nValue);
    }
    file.EndChunk();

    for (int row = 0; row < kConfigCount; ++row) {
        if (!CONFIG_ITEMS[row].tag) continue;
        file.BeginChunk(CONFIG_ITEMS[row].tag);
        file.WriteInt(m_nConfig[row]);
        file.EndChunk();
    }

    const bool bVariants = IsParameterOn(kAlbumVariants);
    for (int n = 0; n < kListTableCount; ++n)
        WriteUnlockFlags(file, kUnlockTags[n], m_unlockFlags[n], n == LIST_ALBUM && bVariants);

    for (const auto& [name, value] : m_mapStrVars) {
        auto def = m_mapStrDefaults.find(name);
        if (def != m_mapStrDefaults.end() && def->second == value) continue;
        file.BeginChunk("KYWD");
        file.WriteString(name);
        file.WriteString(value);
        file.EndChunk();
    }

    file.BeginChunk("FILE");
    file.WriteInt(m_nLastSavedSlot);
    file.EndChunk();

    // Script names are kept relative to the game folder.
    SetBaseFolder(GetRootFolder());
    for (const auto& [script, bits] : m_mapScriptReadFlags) {
        file.BeginChunk("READ");
        file.WriteString(MakeRelativePath(script));
        WriteFlagBits(file, bits);
        file.EndChunk();
    }

    file.BeginChunk("VCMS");
    file.WriteInt(static_cast<int32_t>(m_dwVoiceMask));
    file.EndChunk();

    if (g_dwTitleVoicePlayed != 0) {
        file.BeginChunk("TTVC");
        file.WriteInt(static_cast<int32_t>(g_dwTitleVoicePlayed));
        file.EndChunk();
    }

    if (m_strFontName != m_strDefaultFontName) {
        file.BeginChunk("FONT");
        file.WriteString(m_strFontName);
        file.EndChunk();
    }

    if (g_nWordPanelFlags != 0 || !g_astrWordHistory.empty() || !g_astrRegisteredWords.empty()) {
        file.BeginChunk("INPT");
        file.WriteInt(g_nWordPanelFlags);
        WriteStrings(file, g_astrWordHistory);
        WriteStrings(file, g_astrRegisteredWords);
        file.EndChunk();
    }

    file.WriteEnd();
    // The old file stays whole when the new one cannot be written; the
    // writer is not asked to try again when it goes.
    const bool bWritten = file.Flush();
    file.m_strPath.clear();
    return bWritten;
}

bool CEngine::LoadSystemData() {
    // 1. Whether a quick save can be loaded.
    {
        CSaveReader quick;
        m_bQuickSaveExists = quick.Open(SaveFolderFile(m_strSaveFolder, SlotFileName(kSlotQuick)));
    }

    // 2. The system file.  A damaged one is kept aside, since the next write
    // replaces it with the defaults.
    const std::string path = SaveFolderFile(m_strSaveFolder, kSystemFileName);
    CSaveReader file;
    if (!file.Open(path)) {
        if (hostpath::IsFile(path)) hostpath::Rename(path, path + kDamagedSuffix);
        return false;
    }

    // 3. The chunks, in file order.
    const bool bVariants = IsParameterOn(kAlbumVariants);
    std::string tag;
    uint32_t length = 0;
    while (file.NextChunk(tag, length)) {
        if (tag == "VAR ") {
            std::string name;
            int32_t value = 0;
            while (file.GetChunkRemaining() > 0 && file.ReadString(name) && file.ReadInt(value)) {
                auto it = m_mapIntVars.find(name);
                if (it != m_mapIntVars.end() && it->second.m_bShared && !it->second.m_bNoSave)
                    it->second.m_nValue = value;
            }
        } else if (tag == "KYWD") {
            std::string name, value;
            if (file.ReadString(name) && file.ReadString(value)) m_mapStrVars[name] = value;
        } else if (tag == "FILE") {
            int32_t slot = 0;
            if (file.ReadInt(slot)) m_nLastSavedSlot = slot;
        } else if (tag == "READ") {
            std::string script;
            CFlagBits bits;
            if (file.ReadString(script) && ReadFlagBits(file, bits)) {
                SetBaseFolder(GetRootFolder());
                const std::string key = ResolvePath(script);
                m_mapScriptReadFlags.erase(key);
                m_mapScriptReadFlags[key] = std::move(bits);
            }
        } else if (tag == "VCMS") {
            int32_t mask = 0;
            if (file.ReadInt(mask)) m_dwVoiceMask = static_cast<uint32_t>(mask);
        } else if (tag == "TTVC") {
            int32_t played = 0;
            if (file.ReadInt(played)) g_dwTitleVoicePlayed = static_cast<uint32_t>(played);
        } else if (tag == "FONT") {
            std::string face;
            if (file.ReadString(face)) m_strFontName = face;
        } else if (tag == "INPT") {
            int32_t flags = 0;
            if (file.ReadInt(flags)) {
                g_nWordPanelFlags = flags;
                ReadStrings(file, g_astrWordHistory);
                ReadStrings(file, g_astrRegisteredWords);
                CapWordLists();
            }
        } else {
            for (int n = 0; n < kListTableCount; ++n)
                if (tag == kUnlockTags[n]) ReadUnlockFlags(file, m_unlockFlags[n], n == LIST_ALBUM && bVariants);
            // "MNDR" (unlock flags of no list) and unknown tags are skipped.
        }
        // A configuration row may stand anywhere in the file.
        for (int row = 0; row < kConfigCount; ++row) {
            if (!CONFIG_ITEMS[row].tag || tag != CONFIG_ITEMS[row].tag) continue;
            int32_t value = 0;
            if (file.ReadInt(value)) m_nConfig[row] = value;
        }
    }
    // A chunk running past the end of a file whose checksum held: what came
    // before it was read; the file itself is kept aside like a damaged one.
    if (file.IsDamaged()) hostpath::Rename(path, path + kDamagedSuffix);
    return true;
}
