// Pictures cached by the file they resolve to, in any letter case: loaded on
// first use, kept (a failed load as the empty picture, so it is tried once)
// until the cache goes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "media/ImageBuffer.h"

class CImageCache {
public:
    explicit CImageCache(CDisplay* display) : m_pDisplay(display) {}

    // nullptr for an empty name; otherwise the picture of the file the name
    // resolves to against the base folder in force, loaded on first use at
    // zoom 1.
    CImageBuffer* Get(std::string_view name);
    size_t Size() const { return m_images.size(); }
    void Clear() { m_images.clear(); }

private:
    CDisplay* m_pDisplay;
    std::unordered_map<std::string, std::unique_ptr<CImageBuffer>> m_images;
};
