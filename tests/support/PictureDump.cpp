#include "support/PictureDump.h"

#include <filesystem>

#include "media/Display.h"
#include "media/ImageBuffer.h"
#include "media/PngWrite.h"

namespace testsupport {

namespace {

std::string Write(const std::string& name, int width, int height, const uint32_t* bits) {
    std::error_code ec;
    std::filesystem::create_directories("failed-pictures", ec);
    const std::string path = "failed-pictures/" + name + ".png";
    return SavePng(path, width, height, bits, width) ? path : std::string();
}

}  // namespace

std::string DumpPng(const std::string& name, const CDisplay& display) {
    return Write(name, g_nScreenWidth, g_nScreenHeight, display.m_pBits);
}

std::string DumpPng(const std::string& name, const CImageBuffer& image) {
    return Write(name, image.m_nWidth, image.m_nHeight, image.Pixels());
}

}  // namespace testsupport
