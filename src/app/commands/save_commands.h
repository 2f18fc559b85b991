#pragma once
// The commands through which pictures leave the program: save, save as, save into a folder, save
// for the web, a layer as PNG, a vector layer's strokes to and from a ".nv" file, and the choice
// of the temporary folder. They ask for a path (save_dialogs.h), remember the folders used
// (parameters 30701 and 30702), keep each picture's folder and name after a successful save, and
// say when a file could not be written.
//
// Saving from the application. The save commands ask through Qt file dialogs that go through a
// replaceable runner (forms/save_dialogs.h; the program's runner shows FileDialog or Qt's static
// dialogs), add the filter's extension to a name typed without one, write through
// save_picture_file, the exports or write_nv_file, and say "ファイルの保存に失敗しました" when a writer fails or
// throws. A stroke file is read whole and checked (read_nv_body) before the load adds its vector
// layer; Pic::replay_nv_strokes then replays the layer's strokes and the new ones, each with its
// colour as the active colour and its brush as the current brush. The dress-up command runs the
// toolkit save dialog with its remembered folder (c_kv_save_dialog, key "file_dialog") and
// write_kisekae_set, which stops at the first page or image it cannot write. Auto-save
// (core/auto_save.h, from the idle step) writes its PSD copy through the safe save's temporary
// file without a backup, so a failed write keeps the previous copy.
#include <string>

namespace paint {

class Layer;
class Pic;
class c_app0;

bool save_picture_as(c_app0& app, Pic* picture, const std::string& folder);
bool save_picture_to_folder(c_app0& app, Pic* picture, const std::string& folder);
bool save_picture_for_web(c_app0& app, Pic* picture);
bool export_layer_png(c_app0& app, Pic* picture, Layer* layer);
bool save_layer_strokes(c_app0& app, Pic* picture, Layer* layer);
// Reads the file before anything changes; a good one goes into a new vector layer above the
// current layer, which becomes current. A file that is not a vector-stroke file, is damaged or
// is newer says so and leaves the picture as it was.
void load_layer_strokes(c_app0& app, Pic* picture);
void choose_temp_folder();

// The stored "temp_dir" as the spill files' folder when it exists and can be written;
// otherwise they stay in the application folder. Run at start.
void apply_temp_dir_setting();

// "ファイルの保存に失敗しました" with the error icon, then the file as a person reads its path and
// the system's reason for the error number (none for 0).
void show_save_failed(const std::string& path, int error);

}  // namespace paint
