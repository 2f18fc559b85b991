/*
 * Hands each dialog call to the runner stored for it and returns the runner's result, or 2 when
 * the slot is empty. Each slot is a function-local static, built on first use.
 */
#include "app/seams/picture_forms.h"

#include "paint/filter/filter.h"

namespace paint {

namespace {

filter_dialog_runner& tone_curve_runner()
{
    static filter_dialog_runner runner;
    return runner;
}

filter_dialog_runner& hsv_runner()
{
    static filter_dialog_runner runner;
    return runner;
}

template <class Runner>
Runner swapped(Runner& slot, Runner runner)
{
    // The old runner ends up in the parameter and is returned, so a caller can restore it
    // afterwards.
    std::swap(slot, runner);
    return runner;
}

}  // namespace

filter_dialog_runner set_tone_curve_runner(filter_dialog_runner runner)
{
    return swapped(tone_curve_runner(), std::move(runner));
}

filter_dialog_runner set_hsv_dialog_runner(filter_dialog_runner runner)
{
    return swapped(hsv_runner(), std::move(runner));
}

int run_tone_curve_dialog(Filter& filter)
{
    return tone_curve_runner() ? tone_curve_runner()(filter) : 2;
}

int run_hsv_dialog(c_filter_hsv& filter)
{
    return hsv_runner() ? hsv_runner()(filter) : 2;
}

}  // namespace paint
