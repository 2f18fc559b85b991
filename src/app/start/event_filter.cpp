/*
 * Looks at application events before their receivers do; returning true swallows an event, false
 * lets it go on. Each event first updates the key state, then is offered to the 3D mouse, and only
 * then is sorted by type. Dropped files go through open_dropped to the same opening call that the
 * program's arguments use.
 */
#include "app/start/event_filter.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include "app/core/app_object.h"
#include "app/keys/key_state_sync.h"
#include "app/window/main_window.h"
#include "app/plugin_host/plugin_window.h"
#include "app/plugin_host/plugin_manager.h"
#include "app/core/view_ops.h"
#include "app/core/space_mouse.h"
#include "paint/base/input_devices.h"
#include "paint/seams/app_picture_services.h"
#include "paint/view/view_devices.h"
#include "platform/cp932.h"

namespace paint {

namespace {

bool on_main_form(QObject* watched)
{
    // Watched objects need not be widgets; the cast then gives null and the answer is false.
    // Asking for window() makes any child widget of a main window count too.
    const QWidget* widget = qobject_cast<QWidget*>(watched);
    return widget && dynamic_cast<const TKovralForm*>(widget->window());
}

// True when the 3D mouse took the event.
bool filter_3d_mouse(QEvent* event)
{
    const snavi_entry_points& api = snavi_api();
    long result = 0;
    // present() is tested first because the entry points are null until the library is bound.
    if (!api.present() || !api.event_filter(event, &result))
        return false;
    switch (api.get_event_type()) {
    case 1:
        if (get_current_canvas_view())
            end_3d_mouse_motion();
        break;
    case 2: {
        int32_t record[6] = {};
        const int32_t* data = api.get_motion_data(record);
        if (data && get_current_canvas_view()) {
            const view_motion motion = motion_from_record(data);
            apply_3d_mouse_motion(motion.pan_x, motion.pan_y, motion.zoom, motion.rotation);
        }
        break;
    }
    default:
        break;
    }
    // The event is taken even when there is no canvas view to move or the type is neither 1 nor 2.
    return true;
}

void open_dropped(const QMimeData* data)
{
    for (const QUrl& url : data->urls()) {
        // Asked again for each file, so the loop stops if the application object goes away while
        // one is being opened.
        c_app0* app = get_c_app0();
        if (!app)
            return;
        if (url.isLocalFile())
            open_picture_reporting(*app, kvplatform::from_native_path(url.toLocalFile().toStdString()));
    }
}

}  // namespace

bool EventFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Comes before any return, so the key state also follows events that are swallowed below.
    sync_key_state_from_event(event);
    if (filter_3d_mouse(event))
        return true;
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            hide_plugin_popups_on_deactivate(QApplication::activeWindow());
        return false;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::AltModifier))
            return true;
        // Keypad is the one modifier ignored; Ctrl+Tab passes through. The focus widget must
        // itself be the main window, so Tab in an input field inside it keeps its usual meaning.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & ~Qt::KeypadModifier) &&
            dynamic_cast<TKovralForm*>(QApplication::focusWidget())) {
            if (c_app0* app = get_c_app0())
                app->toggle_tool_windows();
            return true;
        }
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Drag-enter, drag-move and drop events all derive from QDropEvent, which makes this cast
        // valid for the three cases.
        if (!on_main_form(watched) || !static_cast<QDropEvent*>(event)->mimeData()->hasUrls())
            return false;
        // The filter has to accept the action itself, since returning true keeps the event from
        // the widget.
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop:
        if (!on_main_form(watched) || !static_cast<QDropEvent*>(event)->mimeData()->hasUrls())
            return false;
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        open_dropped(static_cast<QDropEvent*>(event)->mimeData());
        return true;
    default:
        return false;
    }
}

}  // namespace paint
