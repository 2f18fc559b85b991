/*
 * Saves one layer of a picture to a file and loads it back, leaving the content to `Pic` and
 * `read_nv_body` and handling only the streams here.
 */
#include "paint/formats/nv_file.h"

#include "paint/base/c_stream.h"
#include "paint/formats/safe_save.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/settings/config.h"

namespace paint {

namespace {

std::unique_ptr<c_read_stream> open_nv_stream(const std::string& path)
{
    return std::make_unique<c_read_stream>(new t_file_stream(path, 0), 1024);
}

}  // namespace

bool write_nv_file(const std::string& path, Pic* picture, Layer* layer, const c_write_stream_temp::opener& open)
{
    if (!picture || !layer)
        return false;
    // The save succeeds only if `commit` does, after the content has been written to the temporary
    // stream.
    c_write_stream_temp temp(path, cfgb_get_bool("create_bak_file", true), cfgb_get_string("bak_file_folder", ""),
                             open);
    picture->write_nv(layer, temp.stream());
    return temp.commit();
}

nv_body load_nv_file(const std::string& path, const Pic& picture)
{
    // The stream is a temporary that lives until the read has returned.
    return read_nv_body(*open_nv_stream(path), picture.width, picture.height);
}

bool read_nv_file(const std::string& path, Pic* picture, Layer* layer)
{
    if (!picture || !layer)
        return false;
    return picture->read_nv(layer, *open_nv_stream(path));
}

}  // namespace paint
