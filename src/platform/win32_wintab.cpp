#include "platform/win32_wintab.h"

#include <QApplication>
#include <QTabletEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/event_times.h"
#include "platform/win32_input.h"
#include "platform/win32_library.h"
#include "platform/win32_monitor.h"
#include "platform/window_impl.h"

namespace {

constexpr int kDefaultQueueSize = 8;
// Packets no read has met yet wait beside the queue's capacity, up to this many.
constexpr size_t kMostWaiting = 1024;
constexpr LONG kTabletExtent = 32767;  // the device's own coordinates, both axes
constexpr double kPi = 3.14159265358979323846;

// What the reads saw of the pen's contact that the pointer's button went down for. The pointer's
// press and release come by another route than the pen's samples, and their times may disagree by
// more than a contact lasts: a contact's packets go out in the reads of its pointer's press, from
// its press to its release, however they are timed against the messages of those reads.
struct pointer_press {
    bool down = false;     // the pointer's button at the last read
    bool pending = false;  // pressed, and its contact's lift not handed out yet
    bool touched = false;  // its contact's touch handed out
};

struct wintab_context {
    HWND owner = nullptr;
    LOGCONTEXTA context{};
    bool enabled = false;
    size_t capacity = kDefaultQueueSize;
    std::deque<kvplatform::wintab_sample> queue;
    std::optional<DWORD> last_read_time;  // of the newest packet read
    size_t left_by_read = 0;              // the packets at the front that the last read left
    size_t waiting_at_read = 0;           // those after them, which it could not have handed out
    pointer_press press;
};

std::vector<std::unique_ptr<wintab_context>>& contexts() {
    static auto* list = new std::vector<std::unique_ptr<wintab_context>>;
    return *list;
}

wintab_context* context_from(HCTX handle) {
    for (const auto& c : contexts())
        if (reinterpret_cast<HCTX>(c.get()) == handle) return c.get();
    return nullptr;
}

bool g_in_proximity = false;

// Packets are timed on the clock of the messages through the tablet's route (event_times.h).
// When that route's offset moves back, the packets still queued and unread move with it, so
// that a backlog read together keeps the spacing of its events; none before a packet read.
void move_queued_packets_back(DWORD ms) {
    for (const auto& c : contexts())
        for (kvplatform::wintab_sample& s : c->queue) {
            s.time -= ms;
            if (c->last_read_time && static_cast<int32_t>(s.time - *c->last_read_time) < 0) s.time = *c->last_read_time;
        }
}

const bool g_queue_follows_the_clock = (kv_tablet_clock().moved_back = move_queued_packets_back, true);

// Whether a packet happened by the time of the message being handled. The pen's samples and the
// pointer's messages may come by routes of their own, in another order than they happened (a
// busy program handles the pointer's messages that waited before the samples that came with
// them, or the other way round): a packet from after the message is not handed out yet, so that
// a press never takes the samples that followed it.
bool happened_by_message(const kvplatform::wintab_sample& s) {
    return static_cast<int32_t>(s.time - static_cast<DWORD>(GetMessageTime())) <= 0;
}

bool is_touch(const kvplatform::wintab_sample& s) { return HIWORD(s.buttons) == TBN_DOWN; }
bool is_lift(const kvplatform::wintab_sample& s) { return HIWORD(s.buttons) == TBN_UP; }

// Whether a read hands out the packet: one that happened by the message, but while the pointer's
// button is held nothing after the lift of the contact it was pressed for (the next contact waits
// for its own press), and at the release the rest of that contact up to its lift.
bool hand_out(const pointer_press& press, bool button_down, const kvplatform::wintab_sample& s) {
    if (button_down) return press.pending && happened_by_message(s);
    return press.pending || happened_by_message(s);
}

// The pointer's left button as a read meets it; a press begins following a contact anew.
bool note_pointer_button(pointer_press& press) {
    const bool down = (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
    if (down && !press.down) press = pointer_press{true, true, false};
    press.down = down;
    return down;
}

// Follows the pressed contact through a packet handed out.
void follow_contact(pointer_press& press, const kvplatform::wintab_sample& s) {
    if (is_touch(s)) press.touched = true;
    if (is_lift(s) && press.touched) press.pending = press.touched = false;
}

// Loses the oldest packet.
void drop_oldest(wintab_context& c) {
    c.queue.pop_front();
    if (c.left_by_read > 0)
        --c.left_by_read;
    else if (c.waiting_at_read > 0)
        --c.waiting_at_read;
}

// Tells every context's window that the pen entered or left proximity.
void send_proximity(bool entering) {
    g_in_proximity = entering;
    std::vector<std::pair<HWND, HCTX>> targets;
    for (const auto& c : contexts()) targets.emplace_back(c->owner, reinterpret_cast<HCTX>(c.get()));
    for (const auto& [window, handle] : targets)
        SendMessageA(window, WT_PROXIMITY, reinterpret_cast<WPARAM>(handle), MAKELPARAM(entering ? 1 : 0, 1));
}

// Proximity events go to the application, not to a widget.
class proximity_filter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::TabletEnterProximity) send_proximity(true);
        if (event->type() == QEvent::TabletLeaveProximity) send_proximity(false);
        return false;
    }
};

void watch_proximity() {
    static QPointer<QCoreApplication> watched;
    if (!QCoreApplication::instance() || watched == QCoreApplication::instance()) return;
    watched = QCoreApplication::instance();
    QCoreApplication::instance()->installEventFilter(new proximity_filter);
}

QRect virtual_screen() {
    const QRect all(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                    GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return all.isEmpty() ? QRect(0, 0, 1, 1) : all;
}

// The default system context: the whole tablet onto the virtual screen, in pixels, y upward.
LOGCONTEXTA default_context() {
    LOGCONTEXTA c{};
    std::strcpy(c.lcName, "Default System Context");
    const QRect screen = virtual_screen();
    c.lcOptions = CXO_SYSTEM;
    c.lcMsgBase = WT_DEFBASE;
    c.lcPktRate = 200;
    c.lcPktData = PK_STATUS | PK_TIME | PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE;
    c.lcMoveMask = c.lcPktData;
    c.lcBtnDnMask = c.lcBtnUpMask = 0xFFFFFFFF;
    c.lcInExtX = c.lcInExtY = kTabletExtent;
    c.lcOutOrgX = c.lcSysOrgX = screen.x();
    c.lcOutOrgY = c.lcSysOrgY = screen.y();
    c.lcOutExtX = c.lcSysExtX = screen.width();
    c.lcOutExtY = c.lcSysExtY = screen.height();
    c.lcSysMode = FALSE;
    return c;
}

// Wintab's output coordinates of a global position: x across the output extent; y upward for a
// positive extent, downward (counted from the origin's mirror) for a negative one.
void map_position(const LOGCONTEXTA& c, const QPointF& global, LONG* x, LONG* y) {
    const QRect screen = virtual_screen();
    const double fx = (global.x() + 0.5 - screen.x()) / screen.width();
    const double fy = (global.y() + 0.5 - screen.y()) / screen.height();
    *x = static_cast<LONG>(std::lround(c.lcOutOrgX + fx * c.lcOutExtX));
    if (c.lcOutExtY < 0)
        *y = static_cast<LONG>(std::lround(-(c.lcOutOrgY + fy * c.lcOutExtY)));
    else
        *y = static_cast<LONG>(std::lround(c.lcOutOrgY + (1 - fy) * c.lcOutExtY));
}

// Azimuth (clockwise from the top of the screen) and altitude (900 upright) in tenths of a
// degree, from Qt's tilts toward the right and toward the user.
void orientation_of(double x_tilt, double y_tilt, int* azimuth, int* altitude) {
    const double tx = std::tan(x_tilt * kPi / 180), ty = std::tan(y_tilt * kPi / 180);
    const double lean = std::atan(std::hypot(tx, ty)) * 180 / kPi;
    *altitude = static_cast<int>(std::lround((90 - lean) * 10));
    if (tx == 0 && ty == 0) {
        *azimuth = 0;
        return;
    }
    double a = std::atan2(tx, -ty) * 180 / kPi;
    if (a < 0) a += 360;
    *azimuth = static_cast<int>(std::lround(a * 10)) % 3600;
}

// Lays a sample out in the order of the packet-data bits, 32 bits a field.
size_t write_packet(const wintab_context& c, const kvplatform::wintab_sample& s, unsigned char* out) {
    size_t n = 0;
    auto put = [&](uint32_t v) {
        if (out) std::memcpy(out + n, &v, 4);
        n += 4;
    };
    const WTPKT bits = c.context.lcPktData;
    if (bits & PK_CONTEXT) put(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&c)));
    if (bits & PK_STATUS) put(s.status);
    if (bits & PK_TIME) put(s.time);
    if (bits & PK_CHANGED) put(bits);
    if (bits & PK_SERIAL_NUMBER) put(0);
    if (bits & PK_CURSOR) put(s.cursor);
    if (bits & PK_BUTTONS) put(s.buttons);
    if (bits & PK_X) put(static_cast<uint32_t>(s.x));
    if (bits & PK_Y) put(static_cast<uint32_t>(s.y));
    if (bits & PK_Z) put(0);
    if (bits & PK_NORMAL_PRESSURE) put(s.pressure);
    if (bits & PK_TANGENT_PRESSURE) put(0);
    if (bits & PK_ORIENTATION) {
        put(static_cast<uint32_t>(s.azimuth));
        put(static_cast<uint32_t>(s.altitude));
        put(static_cast<uint32_t>(s.twist));
    }
    if (bits & PK_ROTATION) {
        put(0);
        put(0);
        put(0);
    }
    return n;
}

UINT info(UINT category, UINT index, LPVOID output) {
    const kvplatform::wintab_device& device = kvplatform::wintab_device_settings();
    auto answer = [output](const void* data, size_t size) -> UINT {
        if (output) std::memcpy(output, data, size);
        return static_cast<UINT>(size);
    };
    if (category == WTI_DEFSYSCTX && index == 0) {
        const LOGCONTEXTA c = default_context();
        return answer(&c, sizeof c);
    }
    if (category == WTI_DEVICES && index == DVC_NPRESSURE) {
        const AXIS axis{0, device.max_pressure, 0, 0};
        return answer(&axis, sizeof axis);
    }
    if (category == WTI_CURSORS + 1 && index == CSR_PHYSID) return answer(&device.tip_id, sizeof device.tip_id);
    if (category == WTI_CURSORS + 2 && index == CSR_PHYSID) return answer(&device.eraser_id, sizeof device.eraser_id);
    return 0;  // no extensions, no other category
}

HCTX open(HWND window, LOGCONTEXTA* context, BOOL enable) {
    if (!window || !context) return nullptr;
    auto c = std::make_unique<wintab_context>();
    c->owner = window;
    c->context = *context;
    c->enabled = enable != FALSE;
    const HCTX handle = reinterpret_cast<HCTX>(c.get());
    contexts().push_back(std::move(c));
    watch_proximity();
    return handle;
}

BOOL close(HCTX handle) {
    auto& list = contexts();
    const auto it = std::find_if(list.begin(), list.end(), [handle](const auto& c) { return reinterpret_cast<HCTX>(c.get()) == handle; });
    if (it == list.end()) return FALSE;
    list.erase(it);
    return TRUE;
}

int packets_get(HCTX handle, int max_packets, LPVOID packets) {
    wintab_context* c = context_from(handle);
    if (!c || max_packets <= 0) return 0;
    auto* out = static_cast<unsigned char*>(packets);
    const bool button_down = note_pointer_button(c->press);
    int n = 0;
    while (n < max_packets && !c->queue.empty() && hand_out(c->press, button_down, c->queue.front())) {
        if (out) out += write_packet(*c, c->queue.front(), out);
        follow_contact(c->press, c->queue.front());
        c->last_read_time = c->queue.front().time;
        c->queue.pop_front();
        ++n;
    }
    // The release's reads took what they could: what follows waits for the next press.
    if (!button_down && n < max_packets) c->press.pending = false;
    // Only the packets this read could have handed out are left by it; the others wait for a
    // later one, beside the queue's capacity.
    const auto could_have = [c, button_down](const kvplatform::wintab_sample& s) { return hand_out(c->press, button_down, s); };
    c->left_by_read = static_cast<size_t>(std::find_if_not(c->queue.begin(), c->queue.end(), could_have) - c->queue.begin());
    c->waiting_at_read = c->queue.size() - c->left_by_read;
    return n;
}

BOOL overlap(HCTX handle, BOOL) { return context_from(handle) ? TRUE : FALSE; }

BOOL queue_size_set(HCTX handle, int size) {
    wintab_context* c = context_from(handle);
    if (!c || size <= 0) return FALSE;
    c->capacity = static_cast<size_t>(size);
    while (c->queue.size() > c->capacity) drop_oldest(*c);
    return TRUE;
}

FARPROC wintab_export(unsigned ordinal, const std::string&) {
    switch (ordinal) {
    case 20: return reinterpret_cast<FARPROC>(&info);
    case 21: return reinterpret_cast<FARPROC>(&open);
    case 22: return reinterpret_cast<FARPROC>(&close);
    case 23: return reinterpret_cast<FARPROC>(&packets_get);
    case 41: return reinterpret_cast<FARPROC>(&overlap);
    case 85: return reinterpret_cast<FARPROC>(&queue_size_set);
    default: return nullptr;
    }
}

const bool g_registered = (kvplatform::register_builtin_module("Wintab32.dll", wintab_export), true);

}  // namespace

namespace kvplatform {

wintab_device& wintab_device_settings() {
    static wintab_device device;
    return device;
}

bool wintab_queue_sample(HCTX handle, const wintab_sample& sample) {
    wintab_context* c = context_from(handle);
    if (!c || !c->enabled) return false;
    // A full queue loses its oldest packet that a read left: the newest matter most to a pen.
    // Those that no read could have handed out yet wait beyond the capacity: handled in a bunch
    // before the messages they came with, they are read with those.
    while ((c->left_by_read > 0 && c->queue.size() - c->waiting_at_read >= c->capacity) ||
           c->queue.size() >= kMostWaiting)
        drop_oldest(*c);
    c->queue.push_back(sample);
    return true;
}

}  // namespace kvplatform

void kv_wintab_tablet_event(HWND window, const QTabletEvent& event) {
    (void)g_registered;
    (void)g_queue_follows_the_clock;
    std::vector<wintab_context*> targets;
    for (const auto& c : contexts())
        if (c->owner == window && c->enabled) targets.push_back(c.get());
    if (targets.empty()) return;
    if (!g_in_proximity) send_proximity(true);  // platforms that report no proximity events
    const kvplatform::wintab_device& device = kvplatform::wintab_device_settings();
    kvplatform::wintab_sample s;
    const bool eraser = event.pointerType() == QTabletEvent::Eraser;
    s.cursor = eraser ? 2 : 1;
    s.status = eraser ? TPS_INVERT : 0;
    s.time = kv_event_time(event);
    if (event.type() == QEvent::TabletPress) s.buttons = static_cast<DWORD>(MAKELONG(0, TBN_DOWN));
    if (event.type() == QEvent::TabletRelease) s.buttons = static_cast<DWORD>(MAKELONG(0, TBN_UP));
    const double pressure = std::clamp(static_cast<double>(event.pressure()), 0.0, 1.0);
    s.pressure = static_cast<UINT>(std::lround(pressure * std::max<LONG>(device.max_pressure, 0)));
    orientation_of(event.xTilt(), event.yTilt(), &s.azimuth, &s.altitude);
    for (wintab_context* c : targets) {
        // Sending the proximity message may have closed a context.
        if (!context_from(reinterpret_cast<HCTX>(c))) continue;
        map_position(c->context, event.globalPosF(), &s.x, &s.y);
        kvplatform::wintab_queue_sample(reinterpret_cast<HCTX>(c), s);
    }
}
