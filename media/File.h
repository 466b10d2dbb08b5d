// Byte streams: the abstract stream every loader reads, a growing memory file,
// a read-only memory file that owns an extracted archive member, a loose file
// on disk, and the buffered reader (CArchive) that the line-based parsers and
// the LZSS decoder read through.
//
// Streams never throw: reads return the bytes actually read (short at the
// end), writes and seeks report failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CFile {
public:
    virtual ~CFile() = default;

    // Reads up to n bytes at the current position; returns how many were read.
    virtual size_t Read(void* dst, size_t n) = 0;
    // Writes n bytes at the current position; false (and nothing written, or
    // a partial write on a disk file) when the stream cannot take them.
    // Read-only streams always refuse.
    virtual bool Write(const void* src, size_t n);
    // Moves to an absolute position.  Read-only streams refuse a position past
    // their end (the position stays); a growing memory file accepts it.
    virtual bool Seek(uint64_t pos) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual uint64_t GetLength() const = 0;
    // The whole content when the stream lives in memory, else nullptr; lets a
    // decoder work on the bytes without copying them.
    virtual const uint8_t* GetData() const { return nullptr; }

    uint64_t GetRemaining() const {
        uint64_t pos = GetPosition(), len = GetLength();
        return pos < len ? len - pos : 0;
    }

protected:
    // The Read of a stream over bytes in memory: up to n bytes of data from
    // pos, never past end; pos moves past what was read.
    static size_t ReadFromMemory(const uint8_t* data, uint64_t end, uint64_t& pos, void* dst, size_t n);
};

// A memory file over a byte vector.  With growth it extends on writes (and on
// a write after a seek past the end, the gap is zero-filled); without growth
// it is a fixed-size buffer that refuses writes past its end.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::vector<uint8_t> data, bool allowGrowth = true)
        : m_data(std::move(data)), m_bGrow(allowGrowth) {}

    size_t Read(void* dst, size_t n) override;
    bool Write(const void* src, size_t n) override;
    bool Seek(uint64_t pos) override;
    uint64_t GetPosition() const override { return m_nPos; }
    uint64_t GetLength() const override { return m_data.size(); }
    const uint8_t* GetData() const override { return m_data.data(); }

    // Takes the content out; the file is empty afterwards.
    std::vector<uint8_t> Detach();
    // Replaces the content (position 0).
    void Attach(std::vector<uint8_t> data, bool allowGrowth);
    const std::vector<uint8_t>& GetBuffer() const { return m_data; }

protected:
    std::vector<uint8_t> m_data;
    uint64_t m_nPos = 0;
    bool m_bGrow = true;
};

// A read-only memory file over an extracted member; it owns the buffer.
class COwnedMemFile : public CFile {
public:
    COwnedMemFile(std::unique_ptr<uint8_t[]> data, size_t size) : m_pData(std::move(data)), m_nSize(size) {}

    size_t Read(void* dst, size_t n) override;
    bool Seek(uint64_t pos) override;
    uint64_t GetPosition() const override { return m_nPos; }
    uint64_t GetLength() const override { return m_nSize; }
    const uint8_t* GetData() const override { return m_pData.get(); }

private:
    std::unique_ptr<uint8_t[]> m_pData;
    size_t m_nSize;
    uint64_t m_nPos = 0;
};

// A loose file on disk; owns its FILE*.  Open it through the host-path layer.
class CLooseFile : public CFile {
public:
    explicit CLooseFile(FILE* file);
    ~CLooseFile() override;
    CLooseFile(const CLooseFile&) = delete;
    CLooseFile& operator=(const CLooseFile&) = delete;

    // Opens the file at a data path (game-folder relative, '\' separators,
    // any letter case) for reading; nullptr when it is missing.
    static std::unique_ptr<CLooseFile> OpenRead(std::string_view dataPath);

    size_t Read(void* dst, size_t n) override;
    bool Write(const void* src, size_t n) override;
    bool Seek(uint64_t pos) override;
    uint64_t GetPosition() const override;
    uint64_t GetLength() const override { return m_nLength; }
    FILE* GetHandle() const { return m_pFile; }

private:
    FILE* m_pFile;
    uint64_t m_nLength = 0;
};

// The framework's load archive: a buffered reader over a stream (4096-byte
// buffer unless told otherwise).  The stream must outlive the archive.
class CArchive {
public:
    static constexpr size_t kDefaultBufferSize = 4096;

    explicit CArchive(CFile& file, size_t bufferSize = kDefaultBufferSize);

    // One byte; false at the end of the stream.
    bool ReadByte(uint8_t& byte) {
        if (m_nPos == m_nFill && !Refill()) return false;
        byte = m_buffer[m_nPos++];
        return true;
    }
    // Up to n bytes; returns how many were read.
    size_t Read(void* dst, size_t n);
    // One line: the bytes up to a line feed; the line feed, and a carriage
    // return right before it, are removed.  A last line without a line feed
    // is read too (a carriage return ending the file is removed).  A carriage
    // return elsewhere is a byte of the line.  false when no byte is left.
    bool ReadString(std::string& line);
    // True when every byte has been read.
    bool IsEof() { return m_nPos == m_nFill && !Refill(); }

    CFile& GetFile() { return m_file; }

private:
    bool Refill();

    CFile& m_file;
    std::vector<uint8_t> m_buffer;
    size_t m_nPos = 0;
    size_t m_nFill = 0;
    bool m_bEnd = false;
};
