#pragma once
// Holds CCmdButton, CCmdBar and the rotate and zoom bars (CRotateCmdCtrl, CZoomCmdCtrl and their sliders).
// Command buttons and the command bars of the navigator panels. A CCmdButton runs one command
// and refreshes its enabled state on the 400 ms tick. The rotate and zoom bars pair a slider
// that follows the current canvas view (and drives it) with three command buttons; with no
// picture the sliders read a new view's zoom (100) and rotation (0).
#include <QPushButton>

#include "app/base/idle_handler.h"
#include "core/cslider.h"
#include "core/cwidget.h"
#include "paint/seams/app_listener.h"

class CCmdButton : public QPushButton, public paint::c_timer_ui {
public:
    explicit CCmdButton(int id);

    void on_ui_tick(int index) override;
    void clicked_();

    int size = 18;
    int command_id;
};

// The view's rotation in tenths of a degree with the sign reversed.
class CRotateSlider : public KVSlider {
public:
    CRotateSlider();

    void on_value_changed() override;
    void on_view_changed2(void* view) override;
    void on_view_changed(paint::PicView* view) override;
    // No picture: 0, a new view's rotation.
    void on_picture_changed(paint::Pic* pic) override;
    // The value from the current canvas view; nothing without one.
    void follow_view();
};

// The view's zoom factor.
class CZoomSlider : public KVSlider {
public:
    CZoomSlider();

    void on_value_changed() override;
    void on_view_changed2(void* view) override;
    void on_view_changed(paint::PicView* view) override;
    // No picture: 1, a new view's zoom.
    void on_picture_changed(paint::Pic* pic) override;
    void follow_view();
};

// A slider at the left and three square command buttons at the right, scaled with the GUI.
class CCmdBar : public CWidget, public paint::QAppListener {
public:
    CCmdBar(KVSlider* slider, const int (&ids)[3]);

    void on_resize(int w, int h) override;
    void on_gui_scale(int percent) override;

    KVSlider* slider;
    CCmdButton* first;
    CCmdButton* second;
    CCmdButton* third;
    int scale = 100;
};

class CRotateCmdCtrl : public CCmdBar {
public:
    CRotateCmdCtrl();
};

class CZoomCmdCtrl : public CCmdBar {
public:
    CZoomCmdCtrl();
};
