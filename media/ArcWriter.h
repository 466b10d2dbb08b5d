// Writing ARC2 archives: for the build (the demo's archives) and for tests
// that need archives, well-formed or damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How a member's bytes are stored.
enum class ArcStorage {
    Auto,          // chosen as the reader expects (ChooseArcStorage)
    Lzss,          // LZSS with complemented literals: what Extract decodes
    Complemented,  // every byte complemented: what Extract gives for .png
    Verbatim,      // as is: sounds, read in place through OpenRawFile
};

// The storage the reader expects for a member: complemented for .png
// (Extract decides by the extension), verbatim for sounds (.wav, .ogg, or
// content that starts as a RIFF, Ogg or SShd file: the sound decoders read
// the stored bytes), LZSS for everything else.
ArcStorage ChooseArcStorage(std::string_view name, const uint8_t* data, size_t size);

// LZSS encoding matching the decoder: 4096-byte ring of zeros, write position
// 0xFEE, copies of 3-18 bytes, literals complemented.
std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size);

class CArcWriter {
public:
    // Adds a member under name (CP932, '\' between folders, relative to the
    // archive's prefix folder).  false when the name is longer than 255 bytes
    // or the data larger than 4 GB.  Equal names may be added; the reader
    // keeps the later one.
    bool Add(std::string_view name, const uint8_t* data, size_t size, ArcStorage storage = ArcStorage::Auto);
    bool Add(std::string_view name, const std::vector<uint8_t>& data, ArcStorage storage = ArcStorage::Auto) {
        return Add(name, data.data(), data.size(), storage);
    }
    bool Add(std::string_view name, std::string_view text, ArcStorage storage = ArcStorage::Auto) {
        return Add(name, reinterpret_cast<const uint8_t*>(text.data()), text.size(), storage);
    }
    // Adds stored bytes as they are with the given entry size (fixtures).
    bool AddStored(std::string_view name, std::vector<uint8_t> stored, uint32_t size);

    // The archive file's bytes.
    std::vector<uint8_t> Build() const;
    // Writes the archive to a host path; false on any failure.
    bool WriteHostFile(const std::string& hostPath) const;

    size_t GetCount() const { return m_members.size(); }

private:
    struct Member {
        std::string name;
        std::vector<uint8_t> stored;
        uint32_t size;
    };
    std::vector<Member> m_members;
};
