// Pictures cached by file name: loaded on first use, kept (a failed load as
// the empty picture, so it is tried once) until the cache goes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "media/ImageBuffer.h"

class CImageCache {
public:
    explicit CImageCache(CDisplay* display) : m_pDisplay(display) {}

    // nullptr for an empty name; otherwise the picture of that name as
    // written, loaded on first use from the name resolved against the base
    // folder in force at that moment, at zoom 1.
    CImageBuffer* Get(std::string_view name);
    size_t Size() const { return m_images.size(); }
    void Clear() { m_images.clear(); }

private:
    CDisplay* m_pDisplay;
    std::unordered_map<std::string, std::unique_ptr<CImageBuffer>> m_images;
};
