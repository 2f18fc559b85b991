#pragma once
// Saving a picture from the close question until the application's save command lands: a
// picture with a folder and a name is written there, one without asks for a file through the
// save dialog (Cancel saves nothing). The scope marks a modal dialog open while the question
// runs, until the save dialogs' own modal guard lands. Both leave when saving lands.
namespace paint {

class Pic;

// True when the picture was written.
bool save_picture_for_close(Pic* pic);

// Raises the flag while it lives (scopes are not counted).
class save_question_scope {
public:
    save_question_scope();
    ~save_question_scope();
    save_question_scope(const save_question_scope&) = delete;
    save_question_scope& operator=(const save_question_scope&) = delete;
};
extern bool save_question_open;

}  // namespace paint
