#include "media/ImageCache.h"

#include "base/Sjis.h"
#include "media/Paths.h"

CImageBuffer* CImageCache::Get(std::string_view name) {
    if (name.empty()) return nullptr;
    // Data paths ignore letter case: one file named in several spellings
    // is one picture.
    const std::string resolved = ResolvePath(name);
    std::string key = sjis::UpperAscii(resolved);
    auto it = m_images.find(key);
    if (it != m_images.end()) return it->second.get();
    auto image = std::make_unique<CImageBuffer>(m_pDisplay, resolved, 1.0f);
    CImageBuffer* raw = image.get();
    m_images.emplace(std::move(key), std::move(image));
    return raw;
}
