#pragma once
// The idle refresh of the layer and mask thumbnails of a picture.
//
// update_thumbnails redraws, within its budget, only the thumbnail cells of tiles marked changed
// (layer/layer_thumbnail.h) and tells the listeners once per completed thumbnail.
#include <cstdint>

namespace paint {

class Pic;

// Brings every layer's thumbnail, then every mask's, up to the level, tile row by tile row
// from the top, subtracting each row's milliseconds from *budget. A thumbnail left unfinished
// when the budget runs out (or one not started because it is below 1) clears *done and
// resumes at the next call: cells drawn at the level are not drawn again. A thumbnail that is
// complete again raises its version and is announced to the picture's listeners once.
// Nothing for a null picture or one without layers.
void update_thumbnails(Pic* pic, int32_t* budget, uint8_t* done, int32_t level);

}  // namespace paint
