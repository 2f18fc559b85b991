#pragma once
// The brush-type list of the "brush ex" panel: ten brush types bound to brush parameter 22 of
// the current brush, following brush switches and changes.
#include "core/kv_widgets.h"
#include "paint/brush/brush_mgr.h"

class CBrushTypeList : public KVMenuList, public paint::q_brush_ui {
public:
    CBrushTypeList();

    // Sets parameter 22 of the current brush to the entry's value.
    void on_select(int id) override;
    void current_brush_switched(paint::c_brush* new_brush, paint::c_brush* old_brush) override;
    void brush_changed(paint::c_brush* brush, int code) override;
    // Selects the entry of the current brush's type.
    void follow_brush();

private:
    // Selects the entry of the type without reporting it as a choice; a type no entry has
    // leaves the selection as it is.
    void show_type(int type);
};
