#pragma once
// The forms the picture commands open, until the dialogs are built: the canvas-size form, the
// selection grow and shrink form, and the tone-curve and HSV dialogs that edit a filter's curves.
// Each answers through a replaceable runner, so that tests answer without a person; without a
// runner each answers Cancel (2).
#include <functional>
#include <string>

#include <QString>

namespace paint {

class Filter;
class Pic;
class c_filter_hsv;

// The canvas-size form: its result (1 OK) and the pixels to add at each edge.
struct canvas_size_answer {
    int result = 2;
    int left = 0, top = 0, right = 0, bottom = 0;
};
using canvas_size_runner = std::function<canvas_size_answer(Pic* picture)>;
canvas_size_runner set_canvas_size_runner(canvas_size_runner runner);
canvas_size_answer run_canvas_size_form(Pic* picture);

// The selection-expand form with its geometry restored from, and on OK saved under, the name:
// its result and the text of its number field.
struct select_expand_answer {
    int result = 2;
    QString number;
};
using select_expand_runner = std::function<select_expand_answer(const std::string& geometry_name)>;
select_expand_runner set_select_expand_runner(select_expand_runner runner);
select_expand_answer run_select_expand_form(const std::string& geometry_name);

// The tone-curve and HSV dialogs: they write the filter's curves and call its invalidate while
// they run; the result is 1 for OK. They may throw.
using filter_dialog_runner = std::function<int(Filter& filter)>;
filter_dialog_runner set_tone_curve_runner(filter_dialog_runner runner);
filter_dialog_runner set_hsv_dialog_runner(filter_dialog_runner runner);
int run_tone_curve_dialog(Filter& filter);
int run_hsv_dialog(c_filter_hsv& filter);

}  // namespace paint
