#pragma once
// Auto-save: every few minutes (parameter 30610; 0 off) while the current view's picture has
// changes it was not saved with, a PSD copy in the "auto_save" folder of the data folder, named
// "auto_save_" + the picture's name (".psd" added to a name that does not end with it) or
// "auto_save.psd" for a picture without one. The copy is written beside the one before and
// replaces it only when complete, so a failed or cut-short write keeps the previous copy. The
// second timer (parameters 30622 and 30621, seconds) only makes sure the folder exists.
// Both run from the idle step, on the GUI thread, and are skipped during a stroke and while the
// current canvas view is in the middle of a gesture.
#include <string>

#include "paint/formats/safe_save.h"

namespace paint {

class Pic;

void auto_save(Pic* pic);
void auto_save_diff(Pic* pic);

// The folder and the copy's path for the picture.
std::string auto_save_folder();
std::string auto_save_path(const Pic& pic);

// Makes the stream of the file a copy is written to (tests stand in a failing disk); empty: the
// file itself. Returns the one replaced.
c_write_stream_temp::opener set_auto_save_opener(c_write_stream_temp::opener open);

}  // namespace paint
