/*
 * Writes a picture to disk in the format its extension names. Pending edits are finished first;
 * flat formats then go straight to the raster export, while a document is streamed to a temporary
 * path and swapped into place by commit. Only a document that was saved enters the recent files
 * and marks the picture saved. The temporary path is chosen once, at construction, and commit
 * relies on that choice to tell a new file from a replacement.
 */
#include "paint/formats/safe_save.h"

#include "paint/base/c_stream.h"
#include "paint/base/file_util.h"
#include "paint/base/t_stream.h"
#include "paint/base/utility.h"
#include "paint/formats/psd_saver.h"
#include "paint/formats/raster_io.h"
#include "paint/picture/cpicture.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/config.h"
#include "platform/win32_files.h"

namespace paint {

namespace {

constexpr int32_t kSaveCommand = 0x8203;

// Records the save as the picture's running command unless one runs already.
class SaveCommandScope {
public:
    // Keeps a null pointer when another command is running, so the destructor leaves that
    // command's record alone. Otherwise the destructor clears the record on every exit, the "nop"
    // throw included.
    explicit SaveCommandScope(CPicture* picture) : picture_(picture->running_command == 0 ? picture : nullptr)
    {
        if (picture_)
            picture_->set_running_command(kSaveCommand, nullptr);
    }
    ~SaveCommandScope()
    {
        if (picture_)
            picture_->set_running_command(0, nullptr);
    }
    SaveCommandScope(const SaveCommandScope&) = delete;
    SaveCommandScope& operator=(const SaveCommandScope&) = delete;

private:
    CPicture* picture_;
};

// Moves a path into the folder by its file name alone: folder D:\bak and C:\a\x.psd.bak give
// D:\bak\x.psd.bak. An empty folder leaves the path as it is.
std::string in_folder(const std::string& folder, const std::string& path)
{
    return folder.empty() ? path : ensure_trailing_char(folder, '\\') + extract_file_name(path);
}

bool save_document(CPicture* picture, const std::string& path)
{
    c_write_stream_temp temp(path, cfgb_get_bool("create_bak_file", true), cfgb_get_string("bak_file_folder", ""));
    // The && keeps commit from running after a failed write, so an existing target is not
    // replaced.
    return save_psd(picture, temp.stream()) && temp.commit();
}

void save_extras(CPicture* picture, const std::string& path)
{
    if (cfgb_get_bool("create_thumbnail", false))
        save_thumbnail(in_folder(cfgb_get_string("thumbnail_folder", ""), path + ".jpg"), picture,
                       cfgb_get_int("thumbnail_size", 100));
    if (!cfgb_get_bool("create_preview", false))
        return;
    const std::string format = cfgb_get_string("preview_file_format", "jpg");
    const std::string name = extract_file_stem(path) + ".preview." + format;
    std::string folder = cfgb_get_string("preview_folder", "");
    if (folder.empty())
        folder = extract_file_path(path);
    const std::string preview = ensure_trailing_char(folder, '\\') + name;
    if (format == "jpg")
        save_preview_jpeg(preview, picture, get_preview_size(), cfgb_get_int("preview_jpg_quality", 90));
    else
        save_thumbnail(preview, picture, get_preview_size());
}

}  // namespace

c_write_stream_temp::c_write_stream_temp(const std::string& target, bool create_backup,
                                         const std::string& backup_folder, const opener& open)
    : target_(target),
      temp_path_(file_exists(target) ? target + ".kvtmp" : target),
      backup_folder_(backup_folder),
      create_backup_(create_backup)
{
    t_stream* raw = open ? open(temp_path_) : new t_file_stream(temp_path_, t_file_stream::create_mode);
    stream_ = std::make_unique<c_write_stream>(raw, 65536);
}

// Defined here because the header only declares c_write_stream, and unique_ptr needs the full type
// to delete it.
c_write_stream_temp::~c_write_stream_temp() = default;

std::string c_write_stream_temp::backup_path() const
{
    return in_folder(backup_folder_, target_ + ".bak");
}

bool c_write_stream_temp::commit()
{
    // The close result is kept before the stream is dropped, and both come before the renames so
    // that the file is no longer held open. After this, stream() has nothing to return.
    const bool written = stream_->close();
    stream_.reset();
    if (!written)
        return false;
    // Equal paths mean no target existed at construction: the document was written directly under
    // its own name and there is nothing to swap.
    if (temp_path_ == target_)
        return true;
    // MoveFileA does not overwrite, so each destination must be vacated first: the old backup,
    // then the target. If the target could not be moved or deleted, the last rename fails and the
    // result is false.
    const std::string backup = backup_path();
    if (file_exists(backup))
        DeleteFileA(backup.c_str());
    if (create_backup_)
        MoveFileA(target_.c_str(), backup.c_str());
    else
        DeleteFileA(target_.c_str());
    return MoveFileA(temp_path_.c_str(), target_.c_str()) != 0;
}

bool save_picture_file(CPicture* picture, const std::string& path)
{
    if (!picture)
        return false;
    SaveCommandScope scope(picture);
    // Both calls come before any format is chosen, so that a floating piece or an unfinished
    // stroke is settled before the pixels are read.
    picture->commit_float();
    picture->end_paint_if_painting();
    const std::string ext = to_lower(extract_file_ext(path));
    if (ext == ".apd")
        throw "nop";
    // Returns without mark_saved, so a flat export leaves the picture's saved state alone.
    if (ext == ".bmp" || ext == ".jpg" || ext == ".png")
        return export_flat_image(path, picture);
    if (ext != ".psd")
        return false;
    const bool saved = save_document(picture, path);
    if (saved) {
        app_add_recent_file(path);
        picture->mark_saved();
    }
    save_extras(picture, path);
    return saved;
}

int get_preview_size()
{
    return cfgb_get_int("preview_size", 100);
}

}  // namespace paint
