#pragma once
// The forms that ask for a size: a new picture's size and resolution, the margins added to the
// canvas, the amount by which the selection grows or shrinks, and the size of a web image.
#include <string>

#include "app/forms/modal_form.h"

class QComboBox;
class QLabel;

namespace paint {
class Pic;
}

// Made for one run: the geometry is restored when it is made and saved when it goes, whether
// or not OK was pressed. The caller runs it and reads the three edits on OK.
class c_new_image_dialog : public KVDialog {
public:
    c_new_image_dialog(int width, int height, int resolution);
    ~c_new_image_dialog() override;

    CNumEdit* width_edit;
    CNumEdit* height_edit;
    CNumEdit* resolution_edit;
};

// The pixels to add at each edge; the edits keep what was typed from one run to the next.
class c_canvas_size_form : public KVDialog {
public:
    c_canvas_size_form();

    void on_resize(int w, int h) override;
    // Restores the geometry and runs the form; on OK reads the four edits (a text that is no
    // number gives 0) and saves the geometry. 1 for OK, 2 otherwise.
    int run_modal() override;

    int add_left = 0, add_top = 0, add_bottom = 0, add_right = 0;
    QLabel* left_label;
    QLabel* top_label;
    QLabel* right_label;
    QLabel* bottom_label;
    CNumEdit* left_edit;
    CNumEdit* top_edit;
    CNumEdit* right_edit;
    CNumEdit* bottom_edit;
};

// One number field; its callers restore and save its geometry and read the field.
class c_select_expand_form : public KVDialog {
public:
    c_select_expand_form();

    int amount = 0;
    CNumEdit* edit;
};

// The output size of a web image: the width, height and scale follow each other as they are
// typed or a scale is picked.
class c_save_web_form : public KVDialog {
public:
    c_save_web_form();

    // Fills the form from the picture and runs it; on OK takes the width and height. 1 or 2.
    int run(paint::Pic* picture);

    void width_changed(const QString& text);
    void height_changed(const QString& text);
    void scale_changed(const QString& text);

    int width = 0, height = 0;
    int orig_width = 0, orig_height = 0;
    QComboBox* scale_box;
    QLineEdit* width_edit;
    QLineEdit* height_edit;
};
