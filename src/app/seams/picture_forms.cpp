#include "app/seams/picture_forms.h"

#include "paint/filter/filter.h"

namespace paint {

namespace {

template <class Runner>
Runner& installed()
{
    static Runner runner;
    return runner;
}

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
    std::swap(slot, runner);
    return runner;
}

}  // namespace

canvas_size_runner set_canvas_size_runner(canvas_size_runner runner)
{
    return swapped(installed<canvas_size_runner>(), std::move(runner));
}

canvas_size_answer run_canvas_size_form(Pic* picture)
{
    const canvas_size_runner& runner = installed<canvas_size_runner>();
    return runner ? runner(picture) : canvas_size_answer{};
}

select_expand_runner set_select_expand_runner(select_expand_runner runner)
{
    return swapped(installed<select_expand_runner>(), std::move(runner));
}

select_expand_answer run_select_expand_form(const std::string& geometry_name)
{
    const select_expand_runner& runner = installed<select_expand_runner>();
    return runner ? runner(geometry_name) : select_expand_answer{};
}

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
