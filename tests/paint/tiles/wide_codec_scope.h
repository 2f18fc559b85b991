#pragma once
#include "paint/base/codec_switch_scope.h"
#include "paint/tiles/rle_plane.h"

// Runs the tile codec's AVX-512 copies (where the processor has them) or its 16-byte ones.
using wide_codec_scope = codec_switch_scope<paint::use_wide_tile_codec>;
