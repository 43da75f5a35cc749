#pragma once

#include "world/FCOWParams.h"

#include <cstdint>

// The parameters of a world type for the room count. Types 0 to 2 (and 3
// and 4, which are type 0) draw their ranges from the two generators: reals
// from the program-wide Mersenne Twister, whole numbers from the C library's
// rand, in a fixed order, so a seed gives the same record. Types 5 and 6
// draw nothing; type 7 draws its spare weights. A type outside 0 to 7 gives
// the fresh record (numbers 0, textures "wireframe") with only the room count.
FCOWParams MakeWorldParams(int32_t type, int32_t roomCount);

// Whether MakeWorldParams knows the type.
inline bool IsKnownWorldType(int32_t type) { return type >= 0 && type < kFCOWWorldTypeCount; }
