#include "media/ImageLoad.h"

bool LoadPictureFile(const std::string&, DecodedImage& out) {
    out.Clear();
    return false;
}
