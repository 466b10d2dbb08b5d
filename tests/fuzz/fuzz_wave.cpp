// The sound decoder of wave files (the decoder is picked by the first bytes,
// so the seeds make the difference).
#include "fuzz_sound.h"

int FuzzOne(const uint8_t* data, size_t size) { return FuzzSound(data, size); }
