#pragma once
// The vector-stroke file (".nv"): the strokes of one vector layer, to be drawn again in a layer
// of another picture, scaled to its size.
#include <memory>
#include <string>

#include "paint/formats/safe_save.h"
#include "paint/picture/pic_nv.h"

namespace paint {

class Layer;
class Pic;

// Writes the layer's strokes through the safe save (the backup settings "bak_file_folder" and
// "create_bak_file"); true only when the file was written whole and put in place. "open error"
// when it cannot be created. The opener makes the temporary file's stream (tests stand in a
// full disk).
bool write_nv_file(const std::string& path, Pic* picture, Layer* layer,
                   const c_write_stream_temp::opener& open = c_write_stream_temp::opener());

// Reads the whole file for the picture without changing anything; "open error" for a missing
// file, "error" for one that is not a vector-stroke file or is damaged. A newer version reads
// as a body with its flag set and no strokes.
nv_body load_nv_file(const std::string& path, const Pic& picture);

// Reads the file into the layer (Pic::read_nv). False, with the newer-version message, for a
// newer file; the failures of load_nv_file otherwise.
bool read_nv_file(const std::string& path, Pic* picture, Layer* layer);

}  // namespace paint
