#pragma once
// The zoom and brush-size steps over the application's lists: one decimal number per entry.
// Empty entries, and entries that are not finite numbers, are skipped (a broken
// "\config\scale.txt" must not make every wheel turn fail).
#include "paint/base/string_list.h"

namespace paint {

// The built-in lists, used when their files do not exist.
extern const char* const kDefaultZoomSteps;
extern const char* const kDefaultBrushSizes;

// The first entry from the start with int(v x 10000) > int(x x 10000); x when none.
double next_zoom_step(const TStringList& list, double x);
// The first entry from the end with int(v x 10000) < int(x x 10000); x when none.
double prev_zoom_step(const TStringList& list, double x);
// The last entry; 8.0 when there is none.
double max_zoom_step(const TStringList& list);
// The first entry; 0.0625 when there is none.
double min_zoom_step(const TStringList& list);
// The first entry from the start above x + 0.001; x when none.
double next_brush_size(const TStringList& list, double x);
// The first entry from the end below x - 0.001; x when none.
double prev_brush_size(const TStringList& list, double x);

// Removes the first entry equal to the text and appends the text.
void move_to_end(TStringList& list, const std::string& text);
// Removes every entry naming the folder, in whatever form of its path (kvplatform::same_path),
// and appends the folder as given.
void move_folder_to_end(TStringList& list, const std::string& folder);
// Keeps only the newest entry of each folder: a list written before both dialogs reported their
// folders alike may name one folder in two forms.
void drop_repeated_folders(TStringList& list);
// Removes the oldest entries until at most `keep` remain.
void trim_to_newest(TStringList& list, int keep);
// Removes the empty entries: a list of paths has none, but its empty file reads as one.
void drop_empty_entries(TStringList& list);

}  // namespace paint
