#include "app/commands/save_commands.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <utility>

#include "app/base/app_text.h"
#include "app/core/app_object.h"
#include "app/commands/command_dispatcher.h"
#include "app/forms/picture_size_forms.h"
#include "app/forms/save_dialogs.h"
#include "paint/base/file_util.h"
#include "paint/base/t_stream.h"
#include "paint/formats/nv_file.h"
#include "paint/formats/raster_io.h"
#include "paint/formats/safe_save.h"
#include "paint/layer/layer.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/undo/temp_file.h"
#include "platform/cp932.h"
#include "platform/win32_files.h"
#include "platform/win32_msgbox.h"

namespace paint {

namespace {

constexpr int kLastFolder = 30701;
constexpr int kLastWebFolder = 30702;

const char* const kSaveFailed =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// The chosen file's folder as Qt reports it, into the parameter.
std::string remember_folder(int id, const QString& chosen)
{
    const std::string folder = chosen_folder(chosen);
    config_set_string_by_id(id, folder);
    return folder;
}

QString picture_filter()
{
    return qt_text("画像 (*.psd *.jpg *.png *.bmp)", "Images (*.psd *.png *.jpg *.bmp)");
}

QString strokes_filter()
{
    return qt_text("画像 (*.nv)", "Images (*.nv)");
}

// The last folder of the save dialogs; before the first one the person's home folder, so that a
// fresh install never starts at the root of the file system.
std::string last_folder()
{
    const std::string folder = config_get_string_by_id(kLastFolder, "");
    return folder.empty() ? to_program(QDir::homePath()) : folder;
}

// A folder as a dialog's proposal: with its trailing separator, so that the dialog opens the
// folder itself rather than selecting it as a file in the one above.
std::string folder_proposal(const std::string& folder)
{
    return ensure_trailing_char(folder, '\\');
}

// A save dialog without the folder rules of get_save_file_name: Qt's own, from the start given.
QString ask_file(qt_file_request::kind_t kind, const QString& title, const QString& start, const QString& filter)
{
    qt_file_request request;
    request.kind = kind;
    request.title = title;
    request.directory = start;
    request.selection = start;
    request.filter = filter;
    const std::optional<QString> chosen = run_qt_file_dialog(request);
    if (!chosen || chosen->isEmpty())
        return QString();
    return kind == qt_file_request::save_file ? with_filter_extension(*chosen, filter) : *chosen;
}

// Runs the writer of the path; one that throws (a file that cannot be created) fails like one
// that answers false. Either way the user hears of it, with the system's reason when it gave one.
template <class Writer>
bool write_or_report(const std::string& path, Writer&& writer)
{
    bool written = false;
    errno = 0;
    try {
        written = writer();
    } catch (const char*) {
    }
    const int error = errno;
    if (!written)
        show_save_failed(path, error);
    return written;
}

// The save-as steps from the dialog on, with the dialog's folder and the proposed file.
bool save_through_dialog(c_app0& app, Pic* picture, const std::string& dialog_folder, const std::string& proposed)
{
    const QString chosen = get_save_file_name(qt_text("保存", "save"), from_program(dialog_folder),
                                              from_program(proposed), picture_filter());
    if (chosen.isEmpty())
        return false;
    app.add_recent_folder(remember_folder(kLastFolder, chosen));
    QString native = chosen;
    const std::string path = to_program(native.replace('/', '\\'));
    if (!write_or_report(path, [&] { return save_picture_file(picture, path); }))
        return false;
    picture->folder = extract_file_path(path);
    picture->file_name = extract_file_name(path);
    return true;
}

std::string in_folder(const std::string& folder, const std::string& name)
{
    return folder_proposal(folder) + name;
}

// True when a file can be made in the folder (a probe file, deleted again).
bool folder_writable(const std::string& folder)
{
    if (!is_directory(folder))
        return false;
    const std::string probe = ensure_trailing_char(folder, '\\') + "kv_temp_probe.tmp";
    try {
        t_file_stream(probe, t_file_stream::create_mode);
    } catch (const char*) {
        return false;
    }
    DeleteFileA(probe.c_str());
    return true;
}

// The last web folder; before the first web save the picture's own folder, as the save-as
// dialog takes it, so the proposal never lands in the file-system root.
std::string web_save_folder(const Pic& picture)
{
    const std::string web = config_get_string_by_id(kLastWebFolder, "");
    if (!web.empty())
        return web;
    if (picture.folder.empty())
        return last_folder();
    // The picture's folder ends with one backslash; the proposal adds a separator of its own.
    return picture.folder.substr(0, picture.folder.size() - 1);
}

}  // namespace

void show_save_failed(const std::string& path, int error)
{
    std::string text = std::string(kSaveFailed) + "\r\n" + kvplatform::shown_path(path);
    if (error != 0)
        text += "\r\n" + kvplatform::utf8_to_cp932(std::strerror(error));
    show_message_box(text, MB_ICONERROR);
}

bool c_app0::save_picture(Pic* picture)
{
    if (!picture)
        return false;
    if (picture->folder.empty() || picture->file_name.empty())
        return save_picture_as(*this, picture, "");
    const std::string path = picture->folder + picture->file_name;
    return write_or_report(path, [&] { return save_picture_file(picture, path); });
}

bool save_picture_as(c_app0& app, Pic* picture, const std::string& folder)
{
    if (!picture)
        return false;
    std::string proposed = picture->folder + picture->file_name;
    if (proposed.empty())
        proposed = folder_proposal(last_folder());
    if (!folder.empty())
        proposed = in_folder(folder, picture->file_name);
    // A picture never saved opens the dialog in the last folder rather than at the root.
    const std::string dialog_folder = picture->folder.empty() ? last_folder() : picture->folder;
    return save_through_dialog(app, picture, dialog_folder, proposed);
}

bool save_picture_to_folder(c_app0& app, Pic* picture, const std::string& folder)
{
    if (!picture)
        return false;
    return save_through_dialog(app, picture, folder, in_folder(folder, picture->file_name));
}

bool save_picture_for_web(c_app0&, Pic* picture)
{
    if (!picture)
        return false;
    const c_modal_topmost modal;
    c_save_web_form form;
    if (form.run(picture) != 1)
        return false;
    const QString folder = from_program(web_save_folder(*picture));
    const QString name = from_program(strip_extension(extract_file_name(picture->file_name)));
    const QString chosen = get_save_file_name(qt_text("保存", "save web"), folder, folder + "/" + name,
                                              qt_text("画像 (*.jpg *.png)", "Images (*.jpg *.png)"));
    if (chosen.isEmpty())
        return false;
    remember_folder(kLastWebFolder, chosen);
    const std::string path = to_program(chosen);
    return write_or_report(path, [&] { return export_scaled_image(path, picture, form.width, form.height, 90); });
}

bool export_layer_png(c_app0&, Pic* picture, Layer* layer)
{
    if (!picture || !layer)
        return false;
    const QString chosen = ask_file(qt_file_request::save_file, qt_text("保存", "save"),
                                    from_program(folder_proposal(last_folder())),
                                    qt_text("画像 (*.png)", "Images (*.png)"));
    if (chosen.isEmpty())
        return false;
    remember_folder(kLastFolder, chosen);
    const std::string path = to_program(chosen);
    return write_or_report(path, [&] { return save_layer_image(path, picture, layer); });
}

bool save_layer_strokes(c_app0&, Pic* picture, Layer* layer)
{
    if (!picture || !layer)
        return false;
    std::string proposed = picture->folder + strip_extension(picture->file_name);
    if (proposed.empty())
        proposed = folder_proposal(last_folder());
    proposed += "_" + layer->name;
    const QString chosen =
        ask_file(qt_file_request::save_file, qt_text("保存", "save"), from_program(proposed), strokes_filter());
    if (chosen.isEmpty())
        return false;
    remember_folder(kLastFolder, chosen);
    const std::string path = to_program(chosen);
    return write_or_report(path, [&] { return write_nv_file(path, picture, layer); });
}

void load_layer_strokes(c_app0&, Pic* picture)
{
    if (!picture)
        return;
    const QString chosen = ask_file(qt_file_request::open_file, qt_text("開く", "Open File"),
                                    from_program(config_get_string_by_id(kLastFolder, "")), strokes_filter());
    if (chosen.isEmpty())
        return;
    nv_body body;
    try {
        body = load_nv_file(to_program(chosen), *picture);
    } catch (const char*) {
        show_message_box(ui_text("ベクターストロークのファイルではないか、壊れています。",
                                 "This is not a vector-stroke file, or it is damaged."),
                         MB_ICONERROR);
        return;
    }
    if (body.newer_version) {
        show_message_box(kNvNewerVersionMessage, 0);
        return;
    }
    Layer* layer = insert_vector_layer_above(picture, picture->current_layer());
    if (layer)
        picture->replay_nv_strokes(layer, std::move(body.strokes));
}

void choose_temp_folder()
{
    qt_file_request request;
    request.kind = qt_file_request::folder;
    request.title = "temp dir";
    const std::optional<QString> chosen = run_qt_file_dialog(request);
    c_config_file* settings = get_main_config();
    if (!chosen || chosen->isEmpty() || !settings)
        return;
    QString folder = *chosen;
    settings->set_string("temp_dir", to_program(folder.replace('/', '\\')));
}

void apply_temp_dir_setting()
{
    const c_config_file* settings = get_main_config();
    const std::string folder = settings ? settings->get_string("temp_dir", "") : std::string();
    set_spill_folder(!folder.empty() && folder_writable(folder) ? folder : std::string());
}


}  // namespace paint
