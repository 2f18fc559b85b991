#pragma once
// A tiled image with its own origin lying over a layer's tile grid at any pixel offset. Vector
// layers keep each finished stroke as such an object; the picture's floating selection and
// pasted content are objects too. The object's pixel (u, v) lies on picture pixel (x + u, y + v);
// its tiles are aligned to its own origin, so one picture tile overlaps at most four of them.
#include <cstdint>

#include "paint/tiles/tile.h"

namespace paint {

class Layer;
class Pic;

class TileMgr;
class Tiles;

class ImageObject {
public:
    // An empty grid of the picture's tile columns and rows at origin (0, 0).
    explicit ImageObject(Pic* pic);
    virtual ~ImageObject();
    ImageObject(const ImageObject&) = delete;
    ImageObject& operator=(const ImageObject&) = delete;

    // Whether the object tile under picture pixel (x, y) exists and has data.
    bool has_data_at(int x, int y) const;
    // Whether has_data_at holds at one of the four corner pixels of picture tile (col, row).
    // The object's tiles are 64 pixels wide, so the corners meet every object tile that
    // overlaps the picture tile.
    bool covers_tile(int col, int row) const;
    // Red, green, blue, alpha of the object under picture pixel (x, y); 0, 0, 0, 0 where it
    // has no pixels.
    void pixel_at(uint8_t out[4], int x, int y) const;

    Tiles* tiles = nullptr;   // owned
    Pic* pic = nullptr;
    int32_t x = 0;
    int32_t y = 0;
};

// Lifted pixels that follow the move tool, to be dropped into their target layer.
class FloatObject : public ImageObject {
public:
    using ImageObject::ImageObject;
    // Replaces the grid by an empty one of the same size on the same manager.
    void clear_tiles();

    Layer* target = nullptr;
};

// Pasted content floating over its target layer.
class ClipObject : public FloatObject {
public:
    using FloatObject::FloatObject;
};

// How a vector object's pixels were made; its creators derive their own records.
class c_vec_record {
public:
    c_vec_record() = default;
    virtual ~c_vec_record() = default;
    c_vec_record(const c_vec_record&) = delete;
    c_vec_record& operator=(const c_vec_record&) = delete;
};

// A finished vector stroke kept as an object so that it can be picked, moved and re-rendered.
class c_vec_object : public ImageObject {
public:
    using ImageObject::ImageObject;
    ~c_vec_object() override;

    c_vec_record* record = nullptr;   // owned
};

// The tile that holds picture tile (col, row) with the object composed over source. When no
// object tile overlapping the picture tile has data, source itself. Otherwise dst (given a
// buffer from the manager and a copy of source, or cleared, when it is another tile or has no
// pixels) with the object's pixels composed over it by the normal rule.
Tile* compose_image_object(TileMgr* mgr, Tile* dst, Tile* src, int col, int row, const ImageObject* object);

}  // namespace paint
