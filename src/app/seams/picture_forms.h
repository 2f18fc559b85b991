#pragma once
// The forms the picture commands open, until the dialogs are built: the tone-curve and HSV
// dialogs that edit a filter's curves. Each answers through a replaceable runner, so that tests
// answer without a person; without a runner each answers Cancel (2).
#include <functional>

namespace paint {

class Filter;
class c_filter_hsv;

// The tone-curve and HSV dialogs: they write the filter's curves and call its invalidate while
// they run; the result is 1 for OK. They may throw.
using filter_dialog_runner = std::function<int(Filter& filter)>;
filter_dialog_runner set_tone_curve_runner(filter_dialog_runner runner);
filter_dialog_runner set_hsv_dialog_runner(filter_dialog_runner runner);
int run_tone_curve_dialog(Filter& filter);
int run_hsv_dialog(c_filter_hsv& filter);

}  // namespace paint
