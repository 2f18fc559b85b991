#pragma once
// A named 8-bit mask kept by the picture beside its layers (a saved selection), stored as a grid
// of one-byte tiles of the picture's size.
#include <string>

namespace paint {

class Pic;
class ScTiles;

class AlphaChannel {
public:
    // An empty grid of the picture's tile columns and rows on its 8-bit tile manager.
    explicit AlphaChannel(Pic* pic);
    ~AlphaChannel();
    AlphaChannel(const AlphaChannel&) = delete;
    AlphaChannel& operator=(const AlphaChannel&) = delete;

    ScTiles* tiles = nullptr;   // owned
    Pic* pic;
    std::string name;           // code page 932
};

}  // namespace paint
