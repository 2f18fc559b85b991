#pragma once
// Listener of application events: the current picture and the current tool.
namespace paint {

class Pic;

class AppListener {
public:
    virtual ~AppListener() = default;
    virtual void current_pic_changed(Pic* pic) { (void)pic; }
    virtual void tool_changed(int tool) { (void)tool; }
};

}  // namespace paint

// Null listeners are ignored.
void add_app_listener(paint::AppListener* listener);
void remove_app_listener(paint::AppListener* listener);
// Tells every listener that the current tool changed.
void notify_app_tool_changed(int tool);
// Tells every listener that another picture (null for none) became the current one.
void notify_app_current_pic_changed(paint::Pic* pic);
