/*
 * Picks a decoder by upper-cased extension and feeds it the file's bytes. PNG and TM2 streams are
 * decoded in place when GetData gives a pointer; otherwise PNG is pulled through a reader callback
 * and TM2 is copied into a buffer first.
 */
#include "media/ImageLoad.h"

#include <memory>
#include <vector>

#include "media/ArcFileSystem.h"
#include "media/Paths.h"

bool LoadPictureFile(const std::string& path, DecodedImage& out) {
    out.Clear();
    CArcFileSystem* fs = GetArcFileSystem();
    const std::string ext = GetFileExtension(path);
    if (ext == "PNG") {
        std::unique_ptr<CFile> file = fs->OpenStream(path);
        if (!file) return false;
        if (const uint8_t* data = file->GetData()) return DecodePng(data, file->GetLength(), out);
        return DecodePng([&](void* buffer, size_t count) { return file->Read(buffer, count); }, out);
    }
    if (ext == "TM2") {
        std::unique_ptr<CFile> file = fs->OpenStream(path);
        if (!file) return false;
        if (const uint8_t* data = file->GetData()) return DecodeTim2(data, file->GetLength(), out);
        const uint64_t length = file->GetLength();
        // Refuses a stream over 2 GiB before its length sizes the buffer below.
        if (length > (uint64_t(1) << 31)) return false;
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        // A short read fails here, so the decoder never sees the unfilled tail.
        if (file->Read(bytes.data(), bytes.size()) != bytes.size()) return false;
        return DecodeTim2(bytes.data(), bytes.size(), out);
    }
    int size = 0;
    std::unique_ptr<uint8_t[]> data = fs->LoadFile(path, size);
    if (!data || size <= 0) return false;
    return DecodeBmp(data.get(), static_cast<size_t>(size), out);
}
