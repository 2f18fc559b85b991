#include "app/window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QRect>
#include <QTimer>
#include <QWheelEvent>
#include <utility>

#include "app/base/app_dirs.h"
#include "app/core/app_object.h"
#include "app/core/view_ops.h"
#include "app/window/document_tabs.h"
#include "app/keys/key_dispatch.h"
#include "app/keys/key_state_sync.h"
#include "app/core/form_services.h"
#include "app/window/window_manager.h"
#include "paint/base/input_devices.h"
#include "paint/base/utility.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/tcui.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_services.h"
#include "paint/seams/app_tool_services.h"
#include "paint/settings/config.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"
#include "platform/cp932.h"
#include "platform/key_repeat.h"
#include "platform/win32_input.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"
#include "platform/window_impl.h"

namespace {

// A folder of the program (code page 932, "\\") as the system's path.
QString system_path(const std::string& folder)
{
    return QString::fromStdString(kvplatform::to_native_path(folder));
}

QString window_group(int n)
{
    return "Kovral" + QString::number(n);
}

// The virtual-key code of the platform's key map for a Qt key event.
int virtual_key_of(const QKeyEvent& event)
{
    return kv_vk_from_qt(event) & 0xFFFF;
}

// Counts a window's handlers on the stack.
class handler_scope {
public:
    explicit handler_scope(int& count) : count_(count) { ++count_; }
    ~handler_scope() { --count_; }
    handler_scope(const handler_scope&) = delete;
    handler_scope& operator=(const handler_scope&) = delete;

private:
    int& count_;
};

// The first main window binds the optional input-device libraries: the 3D mouse always, the
// pointer library only with the setting "tabletpc_api", which is read here once.
void bind_device_libraries(QWidget* window)
{
    if (std::exchange(paint::device_libraries_bound(), true))
        return;
    const HWND handle = kvplatform::window_for_widget(window);
    paint::load_snavi(get_app_dir_string(), handle);
    paint::tabletpc_api_setting() = cfgb_get_bool("tabletpc_api", false);
    if (paint::tabletpc_api_setting())
        paint::load_tabletpc(get_app_dir_string(), handle);
}

}  // namespace

bool& paint::device_libraries_bound()
{
    static bool bound = false;
    return bound;
}

NSettings::NSettings(const QString& name, const QString& folder)
    : QSettings((folder.isEmpty() ? system_path(get_app_dir_string()) : folder) + "/" + name + ".ini",
                QSettings::IniFormat)
{
}

TKovralForm::TKovralForm(int window_index) : OrvoPaint(window_index)
{
    bind_device_libraries(this);
    // A held key's repeats come as presses alone: a release is the key's real one.
    kvplatform::report_key_repeats_as_presses();
    form_idle_handler.priority = 3;
    pages = new TKVPages;
    setCentralWidget(pages);
    setGeometry(50, 50, 700, 500);
    restore_settings();
    if (!state_restored_)
        arrange_first_start();
    idle_timer = new QTimer(this);
    connect(idle_timer, &QTimer::timeout, this, [this] { timeout(); });
    idle_timer->start(16);
    ui_timer = new QTimer(this);
    connect(ui_timer, &QTimer::timeout, this, [this] { timeout2(); });
    ui_timer->start(400);
    // Dropped files reach the application's event filter.
    setAcceptDrops(true);
}

TKovralForm::~TKovralForm()
{
    if (paint::c_app0* app = paint::get_c_app0())
        app->remove_idle_handler(&form_idle_handler);
}

void TKovralForm::restore_settings()
{
    const QString folder = system_path(get_settings_dir_string());
    const bool current_file = QFile::exists(folder + "/qkv2b.ini");
    NSettings settings(current_file ? "qkv2b" : "qkv", current_file ? folder : QString());
    const QString group = window_group(window_index);
    // A value that is no rectangle (a damaged file) would make the window 0 x 0: it is skipped.
    const QRect stored = settings.value(group + "/geometry").toRect();
    if (settings.contains(group + "/geometry") && stored.isValid())
        setGeometry(stored);
    state_restored_ = settings.contains(group + "/windowState");
    if (state_restored_)
        restoreState(settings.value(group + "/windowState").toByteArray(), 0);
    for (int i = 0; i < docks.size(); ++i)
        docks[i]->load_fold_state(settings, window_index);
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
}

void TKovralForm::save_settings()
{
    if (docks_hidden)
        show_docks();
    NSettings settings("qkv2b", system_path(get_settings_dir_string()));
    const QString group = window_group(window_index);
    settings.setValue("geometry", geometry());
    settings.setValue(group + "/geometry", geometry());
    settings.setValue(group + "/windowState", saveState(0));
    for (int i = 0; i < docks.size(); ++i)
        docks[i]->save_fold_state(settings, window_index);
}

void TKovralForm::showEvent(QShowEvent* event)
{
    OrvoPaint::showEvent(event);
    // The stored arrangement once, at the first show; later shows (after minimising or hiding)
    // keep what the person has arranged since.
    if (shown_once_)
        return;
    shown_once_ = true;
    restore_settings();
}

void TKovralForm::timeout()
{
    const handler_scope running(handlers_running_);
    try {
        if (QApplication::focusWidget() != this)
            setFocus();
        uint8_t done = 1;
        app_run_idle_step(&done);
        const int interval = app_view_in_motion() ? 16 : 100;
        if (idle_timer->interval() != interval)
            idle_timer->setInterval(interval);
    } catch (...) {
        debug_print_line("timeout error");
    }
}

void TKovralForm::timeout2()
{
    const handler_scope running(handlers_running_);
    if (app_stroke_in_progress())
        return;
    try {
        app_tick_timed_ui();
    } catch (...) {
    }
}

// The key dispatch comes before the menus' shortcuts: a key it takes is claimed here, so that it
// arrives as a key press; the shortcut of a menu entry runs only for keys it leaves.
bool TKovralForm::event(QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride || !keys_reach_dispatch(QApplication::focusWidget()))
        return OrvoPaint::event(event);
    sync_key_state_from_event(event);
    if (!app_takes_key(virtual_key_of(*static_cast<QKeyEvent*>(event))))
        return OrvoPaint::event(event);
    event->accept();
    return true;
}

bool TKovralForm::keys_reach_dispatch(const QWidget* focus) const
{
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        if (w == this)
            return true;
        if (const auto* dock = dynamic_cast<const NDockWidget*>(w))
            return dock->owner == this && dock->focus_mode == 0;
        if (w->isWindow())
            return false;
    }
    return false;
}

void TKovralForm::stop_timers()
{
    idle_timer->stop();
    ui_timer->stop();
    ant_timer->stop();
}

void TKovralForm::keyPressEvent(QKeyEvent* event)
{
    const handler_scope running(handlers_running_);
    QWidget::keyPressEvent(event);
    on_key_down(event);
}

void TKovralForm::keyReleaseEvent(QKeyEvent* event)
{
    const handler_scope running(handlers_running_);
    QWidget::keyReleaseEvent(event);
    on_key_up(event);
}

namespace {

// The platform's key state follows keys typed into the window as it follows toolkit windows (as
// the system's does on Windows), so that the idle step's poll sees a held Space or Ctrl.
void note_key_state(const QKeyEvent& event, int key, bool down)
{
    kv_sync_key_state(event.modifiers(), QApplication::mouseButtons());
    if (key)
        kv_set_key_down(key, down);
}

bool another_form_shown(const paint::c_ui_mgr& mgr, const TKovralForm* form)
{
    for (int i = 0; i < mgr.forms.size(); ++i)
        if (mgr.forms[i] != form && mgr.forms[i]->isVisible())
            return true;
    return false;
}

// The program ends with its last main window: the windows of its own without a parent (the
// script window, the key settings) would otherwise keep it running.
void close_tool_windows()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && !widget->parentWidget() && !dynamic_cast<TKovralForm*>(widget))
            widget->close();
}

}  // namespace

void TKovralForm::on_key_down(QKeyEvent* event)
{
    const int key = virtual_key_of(*event);
    note_key_state(*event, key, true);
    app_key_down(key, key & 0xFF);
    if (paint::CanvasView* view = get_current_canvas_view())
        view->send_key_down(key, key & 0xFF);
}

void TKovralForm::on_key_up(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    const int key = virtual_key_of(*event);
    note_key_state(*event, key, false);
    app_key_up(key, key & 0xFF);
    if (paint::CanvasView* view = get_current_canvas_view())
        view->send_key_up(key, key & 0xFF);
}

void TKovralForm::wheelEvent(QWheelEvent* event)
{
    paint::CanvasView* view = paint::c_view_canvas_view(pages ? pages->current_view : nullptr);
    if (!view)
        return;
    const QPointF p = event->position();
    view->wheel(static_cast<int>(p.x()), static_cast<int>(p.y()), event->angleDelta().y());
}

void TKovralForm::focusInEvent(QFocusEvent*)
{
    paint::c_ui_mgr* mgr = paint::get_ui_mgr();
    if (!mgr || mgr->current_form == this)
        return;
    mgr->make_current(this);
}

void TKovralForm::closeEvent(QCloseEvent* event)
{
    const handler_scope running(handlers_running_);
    save_settings();
    paint::c_ui_mgr* mgr = paint::get_ui_mgr();
    if (!mgr) {
        event->accept();
        return;
    }
    bool go_on = true;
    // Closing window 0 closes every window: every changed picture is asked for, also those
    // shown only in other windows.
    if (window_index == 0)
        mgr->ask_save_all(go_on);
    else
        mgr->ask_save_form(this, go_on);
    if (!go_on) {
        event->ignore();
        return;
    }
    event->accept();
    if (window_index == 0)
        mgr->close_all_windows();
    else
        mgr->close_form(this);
    if (!another_form_shown(*mgr, this))
        close_tool_windows();
}

bool TKovralForm::touches_docked_layout() const
{
    for (int i = 0; i < docks.size(); ++i) {
        const NDockWidget* dock = docks[i];
        const bool shown = docks_hidden ? dock->visible_before_hide : dock->isVisible();
        if (shown && !dock->isFloating())
            return true;
    }
    return false;
}

template <class F>
void TKovralForm::holding_canvas_position(bool redraw_off, F f)
{
    paint::TCUI* window = pages && pages->current_view ? pages->current_view->window : nullptr;
    if (!window) {
        f();
        return;
    }
    window->hold_screen_position(pages, redraw_off);
    try {
        f();
    } catch (...) {
        window->release_screen_position();
        throw;
    }
    window->release_screen_position();
}

void TKovralForm::redraw_off_until_laid_out()
{
    SendMessageA(kvplatform::window_for_widget(pages), WM_SETREDRAW, 0, 0);
    // A canvas window that takes the new size switches drawing back on; without one (no picture,
    // or a size that did not change) the page host does it once the layout has settled.
    QTimer::singleShot(0, pages, [host = pages] {
        if (!host->updatesEnabled())
            SendMessageA(kvplatform::window_for_widget(host), WM_SETREDRAW, 1, 0);
    });
}

void TKovralForm::hide_docks()
{
    const bool redraw_off = touches_docked_layout();
    if (redraw_off)
        redraw_off_until_laid_out();
    docks_hidden = true;
    holding_canvas_position(redraw_off, [this] {
        setUpdatesEnabled(false);
        saved_dock_state = saveState(0);
        for (int i = 0; i < docks.size(); ++i)
            docks[i]->size_before_hide = docks[i]->size();
        for (int i = 0; i < docks.size(); ++i) {
            docks[i]->visible_before_hide = docks[i]->isVisible();
            docks[i]->hide();
        }
        setUpdatesEnabled(true);
    });
    pages->set_docks_hidden();
}

void TKovralForm::show_docks()
{
    const bool redraw_off = touches_docked_layout();
    if (!docks_hidden)
        return;
    if (redraw_off)
        redraw_off_until_laid_out();
    docks_hidden = false;
    holding_canvas_position(redraw_off, [this] {
        pages->set_docks_shown();
        setUpdatesEnabled(false);
        restoreState(saved_dock_state, 0);
        setUpdatesEnabled(true);
    });
}

TKVTab* TKovralForm::find_page_by_picture(const paint::Pic* pic) const
{
    for (int i = 0; pages && i < pages->pages.size(); ++i)
        if (paint::c_view_picture(pages->pages[i]->view) == pic && pages->pages[i]->view)
            return pages->pages[i];
    return nullptr;
}

TKVTab* TKovralForm::find_page_by_view(const paint::c_view* view) const
{
    for (int i = 0; pages && i < pages->pages.size(); ++i)
        if (pages->pages[i]->view == view)
            return pages->pages[i];
    return nullptr;
}

void register_form_idle_handler(TKovralForm* form)
{
    if (paint::c_app0* app = paint::get_c_app0())
        app->add_idle_handler(&form->form_idle_handler, 3);
}

paint::c_view* main_form_current_view(TKovralForm* form)
{
    return form && form->pages ? form->pages->current_view : nullptr;
}

void set_cursor_by_id(TKovralForm*, int cursor_id)
{
    if (const paint::c_app0* app = paint::get_c_app0())
        SetCursor(app->get_cursor(cursor_id));
}

