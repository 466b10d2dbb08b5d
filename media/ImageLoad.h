// Reading a picture file through the archive file system, by its extension:
// "PNG" a PNG, "TM2" a TIM2 file, anything else a BMP.
#pragma once

#include <string>

#include "media/ImageDecode.h"

// False (and an empty picture) when the file is missing or does not decode.
bool LoadPictureFile(const std::string& path, DecodedImage& out);
