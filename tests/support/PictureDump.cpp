#include "support/PictureDump.h"

#include <filesystem>

#include "media/Display.h"
#include "media/ImageBuffer.h"
#include "media/PngWrite.h"

namespace testsupport {

std::string FailedPicturePath(const std::string& name) {
    // Below the build folder whatever the test's working directory, so no
    // run leaves pictures in the sources (or in a game folder it entered).
    const std::filesystem::path folder = FAILED_PICTURES_DIR;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return (folder / (name + ".png")).string();
}

namespace {

std::string Write(const std::string& name, int width, int height, const uint32_t* bits) {
    const std::string path = FailedPicturePath(name);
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
