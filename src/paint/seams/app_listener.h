#pragma once
// Listener of application events: the current picture, view transforms, the tool and its mode,
// the ruler and the user-interface scale. Every operation is empty by default. The list is the
// application's registry; the application broadcasts over it, and engine objects that follow
// the application (the brush manager, the connecting brush types) register here.
namespace paint {

class Pic;
class PicView;

class AppListener {
public:
    virtual ~AppListener() = default;
    // In slot order.
    virtual void on_picture_changed(Pic* pic) { (void)pic; }
    virtual void on_view_changed2(void* view) { (void)view; }
    virtual void on_view_changed(PicView* view) { (void)view; }
    virtual void on_tool_changed(int tool) { (void)tool; }
    virtual void on_tool_mode_changed(int tool, int mode) { (void)tool, (void)mode; }
    virtual void on_ruler_type_changed(int type) { (void)type; }
    virtual void on_ruler_state_changed() {}
    virtual void on_gui_scale(int percent) { (void)percent; }
    virtual void on_gui_scale_relayout(int percent) { (void)percent; }
};

// The application listener that Qt widgets mix in: it registers itself while the application
// object exists (one made earlier stays unregistered) and unregisters when destroyed.
class QAppListener : public AppListener {
public:
    QAppListener();
    ~QAppListener() override;
    QAppListener(const QAppListener&) = delete;
    QAppListener& operator=(const QAppListener&) = delete;
};

}  // namespace paint

// Opened by the application object for its life: QAppListener registers only while it is open.
void set_app_listener_registry_open(bool open);

// Null listeners are ignored; a listener added twice is called twice and removed entirely by
// one remove.
void add_app_listener(paint::AppListener* listener);
void remove_app_listener(paint::AppListener* listener);
// Calls the operation on every listener in registration order.
void for_each_app_listener(void (*call)(paint::AppListener& listener, const void* args), const void* args);
// on_tool_changed, on_tool_mode_changed (mode kind 0 stroke mode, 1 lasso mode, 2 shape mode,
// 3 gradation shape) and on_picture_changed on every listener.
void notify_app_tool_changed(int tool);
void notify_app_tool_mode_changed(int tool, int mode);
void notify_app_current_pic_changed(paint::Pic* pic);
// on_ruler_state_changed on every listener (the ruler was shown or hidden).
void broadcast_ruler_state();
