#include "platform/event_times.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTabletEvent>
#include <QWheelEvent>

#include "platform/win32_time.h"

namespace {

// How far behind the message clock a route's first stamp may lie and still count it: a backlog
// that waited out a busy start.
constexpr int32_t kOnTheMessageClockMs = 10000;

kv_event_clock& window_system_clock() {
    static kv_event_clock clock;
    return clock;
}

bool is_tablet(QEvent::Type type) {
    return type == QEvent::TabletPress || type == QEvent::TabletMove || type == QEvent::TabletRelease;
}

bool is_mouse(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// What tells one input event from another of the same kind and time: where the pointer was, or
// which key it was.
struct event_identity {
    QEvent::Type type = QEvent::None;
    ulong stamp = 0;
    QPointF global;
    int key = 0;

    bool operator==(const event_identity& o) const {
        return type == o.type && stamp == o.stamp && global == o.global && key == o.key;
    }
};

// The identity of a mouse, wheel or key event; none for any other.
bool identity_of(const QEvent& event, event_identity* out) {
    if (is_mouse(event.type())) {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        *out = {event.type(), mouse.timestamp(), mouse.screenPos(), 0};
        return true;
    }
    switch (event.type()) {
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(event);
        *out = {event.type(), wheel.timestamp(), wheel.globalPosition(), 0};
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        *out = {event.type(), key.timestamp(), QPointF(), key.key()};
        return true;
    }
    default:
        return false;
    }
}

// The window system hands its events to a window (QWindow), which passes them on to its widgets
// with the same time; an event sent straight to a widget never passes one.
event_identity g_window_event;

class window_event_watch final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* receiver, QEvent* event) override {
        event_identity identity;
        if (receiver->isWindowType() && identity_of(*event, &identity)) g_window_event = identity;
        return false;
    }
};

bool brought_by_window_system(const QInputEvent& event) {
    event_identity identity;
    return identity_of(event, &identity) && identity == g_window_event;
}

}  // namespace

// The route's clock is judged once, from its first stamp: a later step back of a clock of its own
// lands near the message clock by chance.
void kv_event_clock::anchor(DWORD stamp, DWORD now) {
    if (!anchored_) {
        const int32_t behind = static_cast<int32_t>(now - stamp);
        message_clock_ = behind >= 0 && behind <= kOnTheMessageClockMs;
        last_time_ = message_clock_ ? stamp : now;
        anchored_ = true;
    }
    offset_ = message_clock_ ? 0 : now - stamp;
}

DWORD kv_event_clock::not_before_last(DWORD time) {
    if (static_cast<int32_t>(time - last_time_) < 0) return last_time_;
    last_time_ = time;
    return time;
}

DWORD kv_event_clock::time_of(DWORD stamp, DWORD now) {
    if (!anchored_ || static_cast<int32_t>(stamp - last_stamp_) < 0) anchor(stamp, now);
    last_stamp_ = stamp;
    const DWORD time = stamp + offset_;
    const int32_t ahead = static_cast<int32_t>(time - now);
    if (ahead <= 0) return not_before_last(time);
    offset_ -= static_cast<DWORD>(ahead);
    if (moved_back) moved_back(static_cast<DWORD>(ahead));
    return not_before_last(now);
}

kv_event_clock& kv_tablet_clock() {
    static kv_event_clock clock;
    return clock;
}

void kv_forget_event_clocks() {
    window_system_clock().forget();
    kv_tablet_clock().forget();
}

DWORD kv_event_time(const QInputEvent& event) {
    kv_watch_window_events();
    const DWORD now = timeGetTime();
    const DWORD stamp = static_cast<DWORD>(event.timestamp());
    if (stamp == 0) return now;  // made without a time
    // The mouse event Qt makes of a tablet event nobody took keeps the tablet's time.
    const bool from_pen = is_tablet(event.type()) ||
                          (is_mouse(event.type()) &&
                           static_cast<const QMouseEvent&>(event).source() == Qt::MouseEventSynthesizedByQt);
    if (from_pen) return kv_tablet_clock().time_of(stamp, now);
    if (!brought_by_window_system(event)) return now;
    return window_system_clock().time_of(stamp, now);
}

void kv_watch_window_events() {
    static QPointer<QCoreApplication> watched;
    if (!QCoreApplication::instance() || watched == QCoreApplication::instance()) return;
    watched = QCoreApplication::instance();
    // Every move the window system brings reaches the windows: merged into the last one, the
    // moves that waited out a busy moment would draw a chord across the stroke's shape.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QCoreApplication::instance()->installEventFilter(new window_event_watch(QCoreApplication::instance()));
}
