#pragma once
// The progress of a document load or save: the name of the layer being converted and a bar.
// One form lives at a time. The window that shows it belongs to the user interface, which
// installs a maker of such windows; without one the form only keeps its state.
#include <functional>
#include <memory>
#include <string>

namespace paint {

// What shows a live form: made with the form, deleted with it. A load holds the GUI thread, so
// each change must show at once.
class PsdFormWindow {
public:
    virtual ~PsdFormWindow() = default;
    virtual void show_text(const std::string& text) = 0;  // code page 932
    virtual void show_range(int minimum, int maximum) = 0;
    virtual void show_value(int value) = 0;
};

class PsdForm {
public:
    PsdForm();
    ~PsdForm();
    PsdForm(const PsdForm&) = delete;
    PsdForm& operator=(const PsdForm&) = delete;

    // The live form, or null.
    static PsdForm* live();

    void set_text(const std::string& text);
    void set_minimum(int value);
    void set_maximum(int value);
    void set_value(int value);
    int value() const { return value_; }
    const std::string& text() const { return text_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

private:
    std::string text_;
    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 0;
    PsdForm* previous_;
    std::unique_ptr<PsdFormWindow> window_;
};

// Installs the maker of the forms' windows (empty: none) and returns the one replaced.
using psd_form_window_maker = std::function<std::unique_ptr<PsdFormWindow>()>;
psd_form_window_maker set_psd_form_window_maker(psd_form_window_maker maker);

}  // namespace paint
