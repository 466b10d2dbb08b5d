// The save container: the file check (magic, checksum) and the chunk loop
// with every value codec over each chunk.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "save/SaveFile.h"

namespace {

// Walks the input's chunks twice, once attached as a snapshot in memory and once from c.dat if
// Open accepts it. The decoder is chosen by the chunk's position, not its tag, so chunks 0 and 4
// are both read as strings.
void Walk(CSaveReader& file) {
    std::string tag;
    uint32_t length = 0;
    int kind = 0;
    while (file.NextChunk(tag, length)) {
        std::string s;
        int32_t v = 0;
        float f = 0;
        std::vector<uint8_t> bits;
        switch (kind++ % 4) {
        case 0:
            // Stops at the chunk's end or at the first failed read, whichever comes first.
            while (file.GetChunkRemaining() > 0 && file.ReadString(s)) {}
            break;
        case 1:
            while (file.GetChunkRemaining() > 0 && file.ReadInt(v)) {}
            break;
        case 2:
            file.ReadFloat(f);
            file.ReadBitSet(v, bits, true);
            break;
        default: file.ReadBitSet(v, bits); break;
        }
    }
}

}  // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    CSaveReader snapshot;
    snapshot.AttachSnapshot(std::vector<uint8_t>(data, data + size));
    Walk(snapshot);
    fuzz::GameFolder folder;
    folder.Write("c.dat", data, size);
    CSaveReader file;
    if (file.Open("c.dat")) Walk(file);
    return 0;
}
