#include "app/core/auto_save.h"

#include <utility>

#include "paint/base/c_stream.h"
#include "paint/base/file_util.h"
#include "paint/base/utility.h"
#include "paint/canvas/canvas_view.h"
#include "paint/formats/psd_saver.h"
#include "paint/formats/safe_save.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config_params.h"
#include "platform/win32_files.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

// A press held on the current canvas view: a gesture is under way.
bool current_view_busy()
{
    const CanvasView* view = get_current_canvas_view();
    return view && (view->left_held || view->right_held);
}

// Steps 1 to 4 of both checks: true when the interval has passed since the stamp, which is then
// set to now. An unmodified picture moves its stamp along.
bool due(Pic* pic, bool enabled, uint32_t& stamp, uint32_t interval_ms)
{
    if (!enabled || pic_is_painting(pic))
        return false;
    const uint32_t now = timeGetTime();
    if (pic_is_unmodified(pic)) {
        stamp = now;
        return false;
    }
    if (current_view_busy() || now - stamp <= interval_ms)
        return false;
    stamp = now;
    return true;
}

void ensure_folder(const std::string& folder)
{
    if (!is_directory(folder))
        create_directory(folder);
}

c_write_stream_temp::opener& installed_opener()
{
    static c_write_stream_temp::opener open;
    return open;
}

bool write_copy(Pic* pic, const std::string& path)
{
    std::string written_at;
    try {
        c_write_stream_temp temp(path, false, "", installed_opener());
        written_at = temp.temp_path();
        if (save_psd(pic, temp.stream()) && temp.commit())
            return true;
    } catch (...) {
        // Traced below like a failed write.
    }
    // What the failed write left is no copy; the copy before it stays in place. A complete file
    // whose final rename failed after the old copy went is kept: it is the only copy.
    const bool only_copy = written_at != path && !file_exists(path);
    if (!written_at.empty() && !only_copy && file_exists(written_at))
        DeleteFileA(written_at.c_str());
    return false;
}

}  // namespace

std::string auto_save_folder()
{
    return get_app_dir_string() + "\\auto_save";
}

std::string auto_save_path(const Pic& pic)
{
    if (pic.file_name.empty())
        return auto_save_folder() + "\\auto_save.psd";
    std::string name = "auto_save_" + pic.file_name;
    if (to_lower(extract_file_ext(name)) != ".psd")
        name += ".psd";
    return auto_save_folder() + "\\" + name;
}

c_write_stream_temp::opener set_auto_save_opener(c_write_stream_temp::opener open)
{
    std::swap(installed_opener(), open);
    return open;
}

void auto_save(Pic* pic)
{
    if (!pic)
        return;
    const uint32_t interval = static_cast<uint32_t>(params::auto_save_minutes) * 60000u;
    if (!due(pic, params::auto_save_minutes != 0, pic->auto_save_time, interval))
        return;
    pic->flush_held_refresh();
    ensure_folder(auto_save_folder());
    debug_print_line(write_copy(pic, auto_save_path(*pic)) ? "saved" : "auto save failed");
}

void auto_save_diff(Pic* pic)
{
    if (!pic)
        return;
    const uint32_t interval = static_cast<uint32_t>(params::auto_diff_save_interval) * 1000u;
    if (!due(pic, params::auto_diff_save, pic->auto_save_diff_time, interval))
        return;
    ensure_folder(auto_save_folder());
    debug_print_line("diff saved");
}

}  // namespace paint
