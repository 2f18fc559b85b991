/*
 * Offers the brush types as a menu list tied to parameter 22 of the current brush. A choice is
 * written through on_select, while brush switches and parameter changes come back through
 * show_type, which clears ready around the selection.
 */
#include "app/panels/brush/brush_type_list.h"

#include "app/base/app_text.h"
#include "paint/brush/brush.h"

CBrushTypeList::CBrushTypeList()
{
    setFocusPolicy(Qt::NoFocus);
    setGeometry(x(), y(), 100, 20);
    add_item(paint::qt_text("ノーマル", "normal"), 1);
    add_item(paint::qt_text("文字", "letter"), 4);
    const struct {
        const char* text;
        int value;
    } others[] = {{"p1", 10}, {"p2", 11}, {"p3", 12}, {"a1", 51}, {"t1", 201}, {"t4", 204}, {"ST", 300}, {"ST Line", 301}};
    for (const auto& entry : others)
        add_item(entry.text, entry.value);
    follow_brush();
    ready = true;
    // Registered last, when the entries exist and the first selection is made.
    register_brush_ui(this);
}

void CBrushTypeList::on_select(int id)
{
    set_current_brush_param(22, id);
}

void CBrushTypeList::current_brush_switched(paint::c_brush*, paint::c_brush*)
{
    follow_brush();
}

void CBrushTypeList::brush_changed(paint::c_brush* brush, int code)
{
    paint::c_brush_mgr* mgr = get_brush_mgr();
    if ((code != paint::brush_change_all && code != 22) || !mgr)
        return;
    show_type(static_cast<int>(mgr->get_param(brush, 22, 1)));
}

void CBrushTypeList::follow_brush()
{
    if (current_brush())
        show_type(static_cast<int>(current_brush_param(22, 1)));
}

void CBrushTypeList::show_type(int type)
{
    // The former value is restored, not true, because the constructor gets here before the list is
    // ready.
    const bool was_ready = ready;
    ready = false;
    select_id(type);
    ready = was_ready;
}
