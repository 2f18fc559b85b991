#pragma once
// Saving a picture without risking the file that was there: a document is written beside the
// target (its name plus ".kvtmp" when the target exists) and only a complete, flushed and
// closed file replaces it, the old one kept as a backup or deleted. After a document save a
// thumbnail and a preview image can follow.
//
// The formats area holds the file formats over the picture: the PSD reader and writer (PsdLoader,
// PsdSaver, the name tags, the progress form PsdForm, whose window the user interface installs
// through set_psd_form_window_maker and which repaints at every change, since a load holds the GUI
// thread), the safe save with its backups, thumbnails and previews (c_write_stream_temp,
// save_picture_file), raster import and export through the codec door (open_image_file, the layer,
// flat and scaled exports), the vector-stroke file (nv_file.h; the body is the picture's write_nv /
// read_nv_body, the records c_pen_points::write_nv_stroke and c_brush::write_nv_delta), the
// dress-up export's groups, pages and images (kisekae_export.h).
#include <functional>
#include <memory>
#include <string>

class c_write_stream;
class t_stream;

namespace paint {

class CPicture;

class c_write_stream_temp {
public:
    // Opens the raw stream of the temporary path; the default creates the file.
    using opener = std::function<t_stream*(const std::string& path)>;

    // Decides the temporary path and opens the stream on it ("open error" when it cannot be
    // created).
    c_write_stream_temp(const std::string& target, bool create_backup, const std::string& backup_folder,
                        const opener& open = opener());
    // Closes a stream still open; removes no file.
    ~c_write_stream_temp();
    c_write_stream_temp(const c_write_stream_temp&) = delete;
    c_write_stream_temp& operator=(const c_write_stream_temp&) = delete;

    c_write_stream& stream() { return *stream_; }
    const std::string& temp_path() const { return temp_path_; }
    // The backup of the target: its path plus ".bak", in the backup folder when there is one.
    std::string backup_path() const;

    // Closes the stream and puts the new file in place. False, leaving the old file and its
    // backup as they were, when any write, the flush or the close failed; false too when the
    // final rename fails (the document then stays in the temporary file).
    bool commit();

private:
    std::string target_;
    std::string temp_path_;
    std::string backup_folder_;
    bool create_backup_;
    std::unique_ptr<c_write_stream> stream_;
};

// The save of every save command: ".psd" (any case) as a document with a backup, a thumbnail
// and a preview as the settings ask; ".bmp", ".jpg" and ".png" as the flattened picture; ".apd"
// throws "nop"; anything else is refused. True when the file was written.
bool save_picture_file(CPicture* picture, const std::string& path);

// The "preview_size" setting, 100 when missing.
int get_preview_size();

}  // namespace paint
