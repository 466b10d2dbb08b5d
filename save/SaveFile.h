// The save-file container shared by the save slots, the quick save, the
// in-memory game snapshots and the system file.
//
// File layout (little-endian): "SAV2", u32 checksum, then the payload: the
// plain chunk stream with every byte complemented.  A chunk is a four-byte
// tag, a u32 data length and the data; the last chunk is "END " with length
// 0.  The checksum is the 32-bit wrapping sum of the stored payload read as
// little-endian words, a last partial word padded with zeros.  A memory
// snapshot is the payload alone.
//
// Values inside chunks use the complemented codecs of media/Complemented.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "media/Complemented.h"
#include "media/File.h"

// Files larger than this are not save files (they are treated as damaged).
constexpr uint64_t kMaxSaveFileBytes = 64u << 20;

// The checksum of a stored payload.
uint32_t SaveChecksum(const uint8_t* payload, size_t n);

// The writer: a growing memory file holding the stored payload.
class CSaveFile : public CMemFile {
public:
    // path: the data path of the file to write, empty for a memory snapshot.
    explicit CSaveFile(std::string path = std::string());
    // Writes the file as Flush does while the path is still set (failures
    // are silent).
    ~CSaveFile() override;
    CSaveFile(const CSaveFile&) = delete;
    CSaveFile& operator=(const CSaveFile&) = delete;

    // Begins a chunk: the complemented tag (four bytes), a length placeholder.
    bool BeginChunk(std::string_view tag);
    // Ends the chunk being written: patches its length.
    void EndChunk();
    // The closing "END " chunk.
    bool WriteEnd();

    // The value codecs, complemented.
    bool WriteInt(int32_t value) { return WriteComplementedInt(*this, value); }
    bool WriteFloat(float value) { return WriteComplementedFloat(*this, value); }
    bool WriteString(std::string_view text) { return WriteComplementedString(*this, text); }
    bool WriteBytes(const void* bytes, size_t n) { return WriteComplemented(*this, bytes, n); }
    bool WriteBitSet(int32_t bitCount, const uint8_t* bytes, bool roundUp = false) {
        return WriteComplementedBitSet(*this, bitCount, bytes, roundUp);
    }

    // Writes "SAV2", the checksum and the payload to the file, atomically
    // (temporary file, flush, rename).  An empty path: nothing to do, true.
    // On success the path is emptied; on failure the old file is untouched,
    // the path kept, and false.
    bool Flush();
    // Detach() (of CMemFile) takes the stored payload out of the writer:
    // that is a memory snapshot.
    // The whole file image ("SAV2", checksum, payload) without writing it.
    std::vector<uint8_t> BuildFileImage() const;

    std::string m_strPath;
    uint64_t m_nChunkStart = 0;  // first data byte of the open chunk, 0 when none
};

// The reader: a fixed memory file over the stored payload.  Reads are kept
// inside the chunk being read, so a damaged record cannot run into the next
// chunk.
class CSaveReader : public CFile {
public:
    CSaveReader() = default;

    // Opens and checks a container file: false when it is missing, shorter
    // than 8 bytes, larger than kMaxSaveFileBytes, has a wrong magic or a
    // checksum mismatch (every such file counts as absent).  mtime, when
    // given, receives the file's last-write time in whole seconds.
    bool Open(std::string_view path, std::time_t* mtime = nullptr);
    // A memory snapshot (the stored payload alone).
    void AttachSnapshot(std::vector<uint8_t> payload);

    // The next chunk of the loop: skips what is left of the previous chunk,
    // reads the tag and the length and limits reading to the chunk's data.
    // false at "END ", at the end of the payload, or when the chunk's length
    // runs past the payload (IsDamaged then true).
    bool NextChunk(std::string& tag, uint32_t& length);
    bool IsDamaged() const { return m_bDamaged; }
    // Bytes left in the current chunk.
    uint64_t GetChunkRemaining() const { return m_nLimit > m_nPos ? m_nLimit - m_nPos : 0; }

    // The value codecs, complemented; false on a read past the chunk.
    bool ReadInt(int32_t& value) { return ReadComplementedInt(*this, value); }
    bool ReadFloat(float& value) { return ReadComplementedFloat(*this, value); }
    bool ReadString(std::string& text) { return ReadComplementedString(*this, text); }
    bool ReadBytes(void* bytes, size_t n) { return ReadComplemented(*this, bytes, n); }
    bool ReadBitSet(int32_t& bitCount, std::vector<uint8_t>& bytes, bool roundUp = false) {
        return ReadComplementedBitSet(*this, bitCount, bytes, roundUp);
    }

    // CFile, bounded by the current chunk (by the payload outside chunks).
    size_t Read(void* dst, size_t n) override;
    bool Seek(uint64_t pos) override;
    uint64_t GetPosition() const override { return m_nPos; }
    uint64_t GetLength() const override { return m_nLimit; }
    const uint8_t* GetData() const override { return m_payload.data(); }

    const std::vector<uint8_t>& GetPayload() const { return m_payload; }

private:
    std::vector<uint8_t> m_payload;
    uint64_t m_nPos = 0;
    uint64_t m_nLimit = 0;     // end of the current chunk's data
    uint64_t m_nChunkEnd = 0;  // where the next chunk begins
    bool m_bEnded = false;
    bool m_bDamaged = false;
};

// The data path of a file of the save folder, resolved as the container
// names it: the folder is the base folder while name is resolved, and the
// base goes back to the root afterwards.
std::string SaveFolderFile(const std::string& folder, std::string_view name);

// The quick save's slot number.
constexpr int kSlotQuick = -1;
// The file name of save slot n ("save<n>.dat") or of the quick save
// ("qsave.dat").
std::string SlotFileName(int slot);

struct CFlagBits;
// A flag set as the container keeps it: i32 c, then c / 8 bytes.
void WriteFlagBits(CSaveFile& file, const CFlagBits& bits);
// false (bits untouched) when the count or its bytes do not fit the chunk.
bool ReadFlagBits(CSaveReader& file, CFlagBits& bits);

// Makes sure the folder (a data path) exists, creating missing parents
// first; a trailing backslash is allowed.  Failures are ignored (the write
// that follows reports them).
void CreateDirectoryPath(std::string_view path);
