#pragma once
// Area app/forms/transform: the free-transform dialog, a library of its own over the modal
// canvas. It may use only the libraries below the application.
//
// Holds TModalForm.
// The free-transform dialog: the picture in a canvas control on the left, OK, Cancel and the
// resampling choice on a panel on the right. The dialog lifts the current layer's content when
// it begins, shows the transformed content live while the application's idle step serves it,
// and drops it into the layer on OK (one undo step) or gives the layer back on Cancel.
#include <QDialog>
#include <functional>
#include <memory>

#include "paint/filter/transform_src.h"

class QComboBox;
class QPushButton;
class QWidget;
class TModalCtrl;
class TWinHost;

namespace paint {
class Layer;
class Pic;
class PicView;
}  // namespace paint

class TModalForm : public QDialog {
public:
    // The dialog on the picture: its control with the view, the host and the panel; the
    // resampling choice from "transform_quality" (default 1, bilinear).
    explicit TModalForm(paint::Pic* picture, QWidget* parent = nullptr);
    // Cancels a transform still in progress.
    ~TModalForm() override;

    // Runs the dialog through the modal runner: 2 when rejected; on acceptance the resampling
    // choice is stored under "transform_quality" and 1 returned.
    int run();
    // Remembers the current layer and lifts its content for the control's preview.
    void begin();
    // Drops the result into the layer, or into every layer of the folder, as one undo step.
    void apply();
    // Gives the layer back as it was and drops the preview; nothing is pushed.
    void cancel();
    // The application's idle step while the dialog is registered, in place of its rendering:
    // the canvas rebuilds and renders the preview (`idle` is the application's idle flag).
    void idle_step(bool& idle);

    // The buttons' and the combo box's handlers.
    void ok_clicked() { accept(); }
    void cancel_clicked() { reject(); }
    void current_index_changed(int index);
    // The resize hook: the host takes the width less the 100-pixel panel.
    void on_resize(int w, int h);

    paint::Pic* pic;
    TWinHost* host = nullptr;          // owned by the dialog (Qt child)
    QWidget* panel = nullptr;          // likewise
    std::unique_ptr<TModalCtrl> control;
    std::unique_ptr<paint::c_transform_src> source;
    paint::Layer* begun_layer = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel_button = nullptr;
    QComboBox* quality = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

// Runs a dialog modally and answers its result; replaceable so that tests drive the dialog
// without a modal loop. Returns the previous runner; an empty one restores exec().
using transform_form_runner = std::function<int(QDialog&)>;
transform_form_runner set_transform_form_runner(transform_form_runner runner);

// The free-transform command on the picture: the dialog takes the main window's geometry and
// the current view's centre, zoom, angle and mirror flags (no redraw), begins, and is registered
// through `register_form` (the application's open transform dialog, which its idle step serves)
// while it runs; OK applies, anything else cancels. Returns the dialog's result (1 or 2).
int run_free_transform_form(paint::Pic* picture, paint::PicView* current_view, QWidget* main_window,
                            const std::function<void(TModalForm*)>& register_form);
