#pragma once
// The progress of a document load or save: the name of the layer being converted and a bar.
// One form lives at a time; the window that shows it belongs to the user interface, which
// reads the live form's state.
#include <string>

namespace paint {

class PsdForm {
public:
    PsdForm();
    ~PsdForm();
    PsdForm(const PsdForm&) = delete;
    PsdForm& operator=(const PsdForm&) = delete;

    // The live form, or null.
    static PsdForm* live();

    void set_text(const std::string& text) { text_ = text; }
    void set_minimum(int value) { minimum_ = value; }
    void set_maximum(int value) { maximum_ = value; }
    void set_value(int value) { value_ = value; }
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
};

}  // namespace paint
