#pragma once
// Saving a picture from the close question until the application's save command lands: a
// picture with a folder and a name is written there, one without asks for a file through the
// save dialog (Cancel saves nothing). The modal guard marks a modal dialog open for its scope.
namespace paint {

class Pic;

// True when the picture was written.
bool save_picture_for_close(Pic* pic);

// Raises the process-wide modal-dialog flag while it lives (guards are not counted).
class c_modal_topmost {
public:
    c_modal_topmost();
    virtual ~c_modal_topmost();
    c_modal_topmost(const c_modal_topmost&) = delete;
    c_modal_topmost& operator=(const c_modal_topmost&) = delete;
};
extern unsigned char modal_dialog_open;

}  // namespace paint
