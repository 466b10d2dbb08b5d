#include "media/ImageCache.h"

#include "media/Paths.h"

CImageBuffer* CImageCache::Get(std::string_view name) {
    if (name.empty()) return nullptr;
    auto it = m_images.find(std::string(name));
    if (it != m_images.end()) return it->second.get();
    auto image = std::make_unique<CImageBuffer>(m_pDisplay, ResolvePath(name), 1.0f);
    CImageBuffer* raw = image.get();
    m_images.emplace(std::string(name), std::move(image));
    return raw;
}
