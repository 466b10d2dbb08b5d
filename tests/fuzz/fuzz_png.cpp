// The PNG picture decoder.
#include "FuzzSupport.h"
#include "media/ImageDecode.h"

int FuzzOne(const uint8_t* data, size_t size) {
    DecodedImage image;
    DecodePng(data, size, image);
    return 0;
}
