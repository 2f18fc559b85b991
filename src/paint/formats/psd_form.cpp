/*
 * Holds the state of a load or save's progress and passes each change to a window, if a maker is
 * installed. Live forms make a chain through previous_, so they must be destroyed in the reverse
 * order of their making.
 */
#include "paint/formats/psd_form.h"

#include <utility>

namespace paint {

namespace {

PsdForm* live_form = nullptr;

psd_form_window_maker& window_maker()
{
    static psd_form_window_maker maker;
    return maker;
}

}  // namespace

PsdForm::PsdForm() : previous_(live_form)
{
    // The maker runs before live_form changes, so if it throws, the earlier form stays the live
    // one.
    if (window_maker())
        window_ = window_maker()();
    live_form = this;
}

PsdForm::~PsdForm()
{
    live_form = previous_;
}

PsdForm* PsdForm::live() { return live_form; }

void PsdForm::set_text(const std::string& text)
{
    text_ = text;
    if (window_)
        window_->show_text(text);
}

void PsdForm::set_minimum(int value)
{
    minimum_ = value;
    if (window_)
        window_->show_range(minimum_, maximum_);
}

void PsdForm::set_maximum(int value)
{
    maximum_ = value;
    if (window_)
        window_->show_range(minimum_, maximum_);
}

void PsdForm::set_value(int value)
{
    value_ = value;
    if (window_)
        window_->show_value(value);
}

psd_form_window_maker set_psd_form_window_maker(psd_form_window_maker maker)
{
    std::swap(window_maker(), maker);
    return maker;
}

}  // namespace paint
