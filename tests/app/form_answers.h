#pragma once
// Answers the program's forms without a modal loop: the runner hands each form to a fill
// function, which types into its fields and says whether OK is pressed; the form is then
// answered through its own buttons' handlers, as a click would, and the runner gives back what
// exec() would have.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "app/forms/modal_form.h"

template <class Form, class Fill>
dialog_runner answer_form(Fill fill)
{
    return [fill](CLayoutDialog& dialog) {
        dialog.setResult(0);
        auto* form = dynamic_cast<Form*>(&dialog);
        EXPECT_NE(form, nullptr) << "another form was run";
        if (form && fill(*form))
            dialog.ok_clicked();
        else
            dialog.cancel_clicked();
        return dialog.result();
    };
}

// Installs a runner for the scope and puts the previous one back.
class scoped_dialog_runner {
public:
    explicit scoped_dialog_runner(dialog_runner runner) : previous_(set_dialog_runner(std::move(runner))) {}
    ~scoped_dialog_runner() { set_dialog_runner(std::move(previous_)); }
    scoped_dialog_runner(const scoped_dialog_runner&) = delete;
    scoped_dialog_runner& operator=(const scoped_dialog_runner&) = delete;

private:
    dialog_runner previous_;
};
