#pragma once
// Listener of application events: the current picture, the current tool and its modes.
namespace paint {

class Pic;

class AppListener {
public:
    virtual ~AppListener() = default;
    virtual void current_pic_changed(Pic* pic) { (void)pic; }
    virtual void tool_changed(int tool) { (void)tool; }
    // kind 0 stroke mode, 1 lasso mode, 2 shape mode, 3 gradation shape
    virtual void tool_mode_changed(int tool, int kind) { (void)tool, (void)kind; }
};

}  // namespace paint

// Null listeners are ignored.
void add_app_listener(paint::AppListener* listener);
void remove_app_listener(paint::AppListener* listener);
// Tells every listener that the current tool changed.
void notify_app_tool_changed(int tool);
// Tells every listener that a mode of the tool changed.
void notify_app_tool_mode_changed(int tool, int kind);
// Tells every listener that another picture (null for none) became the current one.
void notify_app_current_pic_changed(paint::Pic* pic);
