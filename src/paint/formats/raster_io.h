#pragma once
// Pictures to and from plain image files (BMP, PNG, JPEG) through the image wrapper, which picks
// the codec by the file's extension: opening an image as a one-layer picture, writing one layer
// with its transparency, the flattened picture at full size or scaled, thumbnails and previews.
//
// Every export first checks that its full-size image could be made (the codec layer refuses
// images over its memory limit) and fails before any file is opened when it could not.
#include <string>

namespace paint {

class CPicture;
class Layer;
class Pic;
class TileMgr;
class Tiles;
class cx_image;

// The picture pixels of tile (col, row) of the grid inside the region (0, 0) to (right, bottom)
// from the image: colour from the image, alpha from its alpha plane or 255. A tile without a
// buffer gets one cleared to transparent black first. Nothing for a tile outside the region.
void copy_image_to_tile(TileMgr& mgr, Tiles& grid, int right, int bottom, const cx_image& image, int col, int row);
// The other way: the tile's pixels inside the region into the image's colour and alpha (a tile
// without data gives 0 in all four). "error" for a row outside the image.
void copy_tile_to_image(cx_image& image, int right, int bottom, const Tiles& grid, int col, int row);

// A new one-layer picture ("layer1") of the image file, owned by the caller. Null when nothing
// exists at the path, and null with the reason in error (when given) when no codec reads it.
Pic* open_image_file(const std::string& path, std::string* error = nullptr);
// The layer as an image with its alpha; false for a picture that is not a Pic, a null layer, an
// image too large to make, or a failed write.
bool save_layer_image(const std::string& path, CPicture* picture, Layer* layer);
// The flattened picture at full size (JPEG at quality 90).
bool export_flat_image(const std::string& path, CPicture* picture);
// The flattened picture resampled to width x height, written with the quality; at the
// picture's own size the same as export_flat_image.
bool export_scaled_image(const std::string& path, CPicture* picture, int width, int height, int quality);
// The picture with its longer side shrunk to size (at full size when it is not longer).
void save_thumbnail(const std::string& path, CPicture* picture, int size);
void save_preview_jpeg(const std::string& path, CPicture* picture, int size, int quality);

}  // namespace paint
