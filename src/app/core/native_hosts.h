#pragma once
// The toolkit windows that carry the navigator and the single-layer view inside dock panels.
// Each owns its view; the application keeps lists of them so that its idle step renders them and
// a new current view reaches them.
#include <memory>

#include "core/vcvcl/tctrl.h"
#include "paint/canvas/navi_view.h"

namespace paint {
class NaviView;
class PicView;
class c_layer_view;
class c_view;
}

// A toolkit window showing one view: it passes its size and the idle step to the view.
class TSubViewCtrl : public sgui::TWinControl2 {
public:
    TSubViewCtrl();
    ~TSubViewCtrl() override;

    void on_resize() override;
    // The view's timed update within the budget.
    virtual void on_idle(int* budget_ms, bool* all_done);

    paint::PicView* view = nullptr;
    paint::navi_host host{this};
};

// The layer-view panel's window: the current layer alone, following the current canvas view.
class TLayerViewCtrl : public TSubViewCtrl {
public:
    TLayerViewCtrl();
    ~TLayerViewCtrl() override;
    // Null detaches and shows the empty window; the same canvas view changes nothing.
    void set_target_view(paint::c_view* target);

    paint::c_layer_view* layer_view = nullptr;
};

// The navigator panel's window: the whole picture with the frame of the followed canvas view.
class TNaviCtrl : public sgui::TWinControl2 {
public:
    TNaviCtrl();
    ~TNaviCtrl() override;

    void on_left_down(int x, int y, WPARAM flags) override;
    void on_left_drag(int x, int y, WPARAM flags) override;
    void on_left_up(int x, int y, WPARAM flags) override;
    void on_hover(int x, int y, WPARAM flags) override;
    void on_resize() override;
    // The navigator's timed update, then its frame.
    virtual void on_idle(int* budget_ms, bool* all_done);
    // Null detaches and shows the empty window; the same canvas view changes nothing.
    void set_target_view(paint::c_view* target);

    paint::navi_host host{this};
    std::unique_ptr<paint::NaviView> navi;
};

void add_layer_view_ctrl(TLayerViewCtrl* ctrl);
void remove_layer_view_ctrl(TLayerViewCtrl* ctrl);
void add_navi_ctrl(TNaviCtrl* ctrl);
void remove_navi_ctrl(TNaviCtrl* ctrl);

// The idle step's share for the windows whose Qt widget is visible: the layer views while the
// system timer is before the step's deadline, then the navigators while budget is left.
void idle_native_hosts(uint32_t deadline, int* budget_ms, bool* all_done);
// A new current view (null: none) reaches every registered window.
void native_hosts_set_target_view(paint::c_view* view);
