#pragma once
// The commands through which pictures leave the program: save, save as, save into a folder, save
// for the web, a layer as PNG, a vector layer's strokes to and from a ".nv" file, and the choice
// of the temporary folder. They ask for a path (save_dialogs.h), remember the folders used
// (parameters 30701 and 30702), keep each picture's folder and name after a successful save, and
// say when a file could not be written.
#include <functional>
#include <optional>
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

// The save-for-web form: OK (1) with the width and height chosen, anything else cancels. The
// form itself comes with the dialogs; until then the runner answers, and without one the
// picture's own size is taken.
struct web_form_result {
    int result = 0;
    int width = 0;
    int height = 0;
};
using web_form_runner = std::function<web_form_result(Pic* picture)>;
web_form_runner set_web_form_runner(web_form_runner runner);

// "ファイルの保存に失敗しました" with the error icon.
void show_save_failed();

}  // namespace paint
