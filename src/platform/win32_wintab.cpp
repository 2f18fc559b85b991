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
// How the pointer's press of a contact may lie from it on the message clock: the press is made
// from the touch, so comes within half a second after it however busy the machine, and before
// the lift; the tablet's route may be timed late by its shortest delay so far (a second and more
// for the first events of a session that waited), which puts the touch after the press. And how
// far from the touch the pointer may be at the press (a driver or a test that moves the pointer a
// little apart from the pen).
constexpr int32_t kPressBeforeTouchMs = 1500;
constexpr int32_t kPressAfterTouchMs = 500;
constexpr int32_t kPressAfterLiftMs = 100;
constexpr LONG kPressNearTouch = 16;

// A sample in the queue, with what the stand-in knows of it beside the packet's fields.
struct queued_sample {
    kvplatform::wintab_sample sample;
    POINT pointer{0, 0};    // the screen cursor when the sample happened
    unsigned contact = 0;   // the pen's contact it belongs to, touch to lift; 0: the pen off the tablet
    bool left = false;      // the last read could have handed it out, but left it
    bool waiting = false;   // the last read could not have handed it out yet
};

// What the stand-in knows of one of the pen's contacts: where and when its touch happened, when
// its lift did.
struct contact_record {
    unsigned number = 0;
    DWORD touch_time = 0;
    POINT touch_at{0, 0};           // the screen cursor at the touch
    std::optional<DWORD> lift_time;
    bool for_none = false;          // no press will go down for it
};

// A press of the pointer's left button on the context's window.
struct press_record {
    unsigned number = 0;  // presses numbered 1, 2, ... as they come
    DWORD time = 0;
    POINT at{0, 0};
};

struct wintab_context {
    HWND owner = nullptr;
    LOGCONTEXTA context{};
    bool enabled = false;
    size_t capacity = kDefaultQueueSize;
    std::deque<queued_sample> queue;
    std::optional<DWORD> last_read_time;  // of the newest packet read
    POINT read_pointer{0, 0};             // the screen cursor when that packet happened
    bool touching = false;                // the newest sample queued is in a contact
    unsigned contacts_queued = 0;         // contacts numbered 1, 2, ... as their touches are queued
    std::deque<contact_record> contacts;  // those after `settled`, and the followed one
    unsigned settled = 0;                 // every contact up to it had its press or will have none
    unsigned followed = 0;                // the contact of the latest press; 0: none
    press_record press;                   // the latest press
    bool held = false;                    // its button is down
    std::optional<DWORD> released_at;     // the message time its button went up at, while its reads last
    std::deque<press_record> open_presses;  // presses whose contact may still be queued, oldest first
    std::optional<DWORD> pointer_time;    // of the latest message of the pointer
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
bool g_leaving = false;  // the pen left proximity, told once no contact waits for its press or release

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

int32_t ms_after(DWORD time, DWORD since) { return static_cast<int32_t>(time - since); }

contact_record* record_of(wintab_context& c, unsigned number) {
    for (contact_record& k : c.contacts)
        if (k.number == number) return &k;
    return nullptr;
}

// Whether the contact shows the press: touched where the pointer went down, the press timed about
// the touch and no later than just after the lift.
bool shows(const contact_record& k, const press_record& p) {
    const bool near = std::abs(k.touch_at.x - p.at.x) <= kPressNearTouch && std::abs(k.touch_at.y - p.at.y) <= kPressNearTouch;
    const int32_t after_touch = ms_after(p.time, k.touch_time);
    const bool about_the_touch = after_touch >= -kPressBeforeTouchMs && after_touch <= kPressAfterTouchMs;
    const bool not_after_lift = !k.lift_time || ms_after(p.time, *k.lift_time) <= kPressAfterLiftMs;
    return near && about_the_touch && not_after_lift;
}

bool waits_for_press(const wintab_context& c, const contact_record& k) { return k.number > c.settled && !k.for_none; }

// Every contact up to `number` had its press or will have none: forgets those no press follows.
void settle_up_to(wintab_context& c, unsigned number) {
    c.settled = std::max(c.settled, number);
    const auto done = [&c](const contact_record& k) { return k.number <= c.settled && k.number != c.followed; };
    c.contacts.erase(std::remove_if(c.contacts.begin(), c.contacts.end(), done), c.contacts.end());
}

// The press goes down for the contact, and the open presses before it were the mouse's. The
// contact of a press already let go, or of one a later press followed, goes to none: that press
// keeps what it drew. (Both by value: pairing drops them from the lists they are found in.)
void pair(wintab_context& c, const press_record p, const contact_record k) {
    while (!c.open_presses.empty() && c.open_presses.front().number <= p.number) c.open_presses.pop_front();
    if (p.number == c.press.number && c.held) {
        c.followed = k.number;
        c.released_at.reset();
    }
    settle_up_to(c, k.number);
}

// An open press is a press no contact showed yet: the mouse's, or one whose contact is not queued
// yet or was timed late (the tablet's route, timed late by a wait, is timed anew by the events
// after it). They are the mouse's once the pen has left (its contacts are all queued then), or
// when the pen is away; at most a few are kept, the oldest going first.
constexpr size_t kMostOpenPresses = 8;

void close_mouse_presses(wintab_context& c, bool pen_left) {
    if (pen_left) c.open_presses.clear();
    while (c.open_presses.size() > kMostOpenPresses) c.open_presses.pop_front();
}

// A press looks among the contacts that wait for a press for the oldest that shows it.
void find_contact_of_press(wintab_context& c, const press_record& p, bool pen_left) {
    for (const contact_record& k : c.contacts)
        if (waits_for_press(c, k) && shows(k, p)) return pair(c, p, k);
    close_mouse_presses(c, pen_left);
}

// A contact just touched looks among the open presses for the oldest it shows.
void find_press_of_contact(wintab_context& c, const contact_record& k) {
    for (const press_record& p : c.open_presses)
        if (shows(k, p)) return pair(c, p, k);
    close_mouse_presses(c, false);
}

// Packets are timed on the clock of the messages through the tablet's route (event_times.h).
// When that route's offset moves back, the packets still queued and unread move with it, so
// that a backlog read together keeps the spacing of its events (none before a packet read); the
// contacts' touches and lifts move too, and those waiting look again for an open press.
void move_queued_packets_back(DWORD ms) {
    for (const auto& c : contexts()) {
        for (queued_sample& q : c->queue) {
            kvplatform::wintab_sample& s = q.sample;
            s.time -= ms;
            if (c->last_read_time && static_cast<int32_t>(s.time - *c->last_read_time) < 0) s.time = *c->last_read_time;
        }
        for (contact_record& k : c->contacts) {
            k.touch_time -= ms;
            if (k.lift_time) *k.lift_time -= ms;
        }
        const std::deque<contact_record> waiting = c->contacts;
        for (const contact_record& k : waiting)
            if (waits_for_press(*c, k)) find_press_of_contact(*c, k);
    }
}

const bool g_queue_follows_the_clock = (kv_tablet_clock().moved_back = move_queued_packets_back, true);

// A contact lifted longer ago than its press could follow the lift, when the pointer's route has
// passed that time, will have no press: the route brings its presses in order.
void no_press_after(wintab_context& c, DWORD pointer_time) {
    for (contact_record& k : c.contacts)
        if (waits_for_press(c, k) && k.lift_time && ms_after(pointer_time, *k.lift_time) > kPressAfterLiftMs) k.for_none = true;
}

// A contact nothing reads any more: one settled that the latest press did not go down for, or
// one no press will come for.
bool is_stale(wintab_context& c, const queued_sample& q) {
    if (q.contact == 0 || q.contact == c.followed) return false;
    if (q.contact <= c.settled) return true;
    const contact_record* k = record_of(c, q.contact);
    return !k || k->for_none;
}

// Numbers the sample's contact: a touch begins the next one, its lift ends it. A touch on a window
// that takes no press (a disabled one) goes to none. A lift that shows its contact was not the
// press's after all (the press came later than just after it) sends that contact to none and
// leaves the press open for a later one: the mismatch ends with the contact.
unsigned contact_of(wintab_context& c, const kvplatform::wintab_sample& s, POINT pointer, bool takes_presses) {
    if (is_touch(s)) {
        c.touching = true;
        contact_record k;
        k.number = ++c.contacts_queued;
        k.touch_time = s.time;
        k.touch_at = pointer;
        k.for_none = !takes_presses;
        c.contacts.push_back(k);
        if (takes_presses) find_press_of_contact(c, k);
    }
    const unsigned contact = c.touching ? c.contacts_queued : 0;
    contact_record* k = is_lift(s) && contact != 0 ? record_of(c, contact) : nullptr;
    if (is_lift(s)) c.touching = false;
    if (!k) return contact;
    k->lift_time = s.time;
    if (c.pointer_time) no_press_after(c, *c.pointer_time);
    if (contact != c.followed || shows(*k, c.press)) return contact;
    k->for_none = true;
    c.followed = 0;
    if (c.held) c.open_presses.push_back(c.press);
    return contact;
}

bool followed_contact_queued(const wintab_context& c) {
    return c.followed != 0 &&
           std::any_of(c.queue.begin(), c.queue.end(), [&c](const queued_sample& q) { return q.contact == c.followed; });
}

// The reads made in the message of the latest press's release, or of the message that let it go.
bool releasing(const wintab_context& c) { return c.released_at && *c.released_at == static_cast<DWORD>(GetMessageTime()); }

// Whether a read hands out the sample, and whether only once it happened by the message. Samples
// of a contact go only to the reads of the press that went down for it: while its button is held
// (nothing while its contact is not queued yet, or the press is the mouse's) those that happened
// by the message, and once it is up the rest through the lift however they are timed. The
// release's read takes nothing else (nothing at all for a press without its contact): what it
// reads ends the stroke. A read without a contact to give (a hover) hands out the samples of the
// pen off the tablet that happened by the message, and leaves every contact whose press has not
// come yet queued for it.
bool is_for_read(const wintab_context& c, bool button_down, bool rest_of_contact, const queued_sample& q) {
    if (button_down && c.held) return c.followed != 0 && q.contact == c.followed;
    if (rest_of_contact || releasing(c)) return c.followed != 0 && q.contact == c.followed;
    return q.contact == 0;
}

bool waits_for_its_time(const wintab_context& c, bool button_down, bool rest_of_contact) {
    return (button_down && c.held) || !(rest_of_contact || releasing(c));
}

// Loses the oldest packet that the last read left.
void drop_oldest_left(wintab_context& c) {
    const auto oldest = std::find_if(c.queue.begin(), c.queue.end(), [](const queued_sample& q) { return q.left; });
    c.queue.erase(oldest == c.queue.end() ? c.queue.begin() : oldest);
}

// Whether the queue is full: packets a read left, with the packets that came since, fill its
// capacity; those no read could have handed out yet wait beside it.
bool full(const wintab_context& c) {
    const bool any_left = std::any_of(c.queue.begin(), c.queue.end(), [](const queued_sample& q) { return q.left; });
    const auto waiting = std::count_if(c.queue.begin(), c.queue.end(), [](const queued_sample& q) { return q.waiting; });
    return any_left && c.queue.size() - static_cast<size_t>(waiting) >= c.capacity;
}

// Tells every context's window that the pen entered or left proximity.
void send_proximity(bool entering) {
    g_in_proximity = entering;
    std::vector<std::pair<HWND, HCTX>> targets;
    for (const auto& c : contexts()) targets.emplace_back(c->owner, reinterpret_cast<HCTX>(c.get()));
    for (const auto& [window, handle] : targets)
        SendMessageA(window, WT_PROXIMITY, reinterpret_cast<WPARAM>(handle), MAKELPARAM(entering ? 1 : 0, 1));
}

// Whether a contact queued on a context still waits for its press, or its press for its release.
bool contact_waits() {
    return std::any_of(contexts().begin(), contexts().end(), [](const auto& c) {
        const bool waits = std::any_of(c->contacts.begin(), c->contacts.end(),
                                       [&c](const contact_record& k) { return k.number > c->settled && !k.for_none; });
        return waits || (c->followed != 0 && c->held);
    });
}

// Tells the windows that the pen left once its contacts are done with. The pen's route may run
// ahead of the pointer's by several contacts (a busy program finds them all queued, the pointer's
// presses after them): a press must still find the pen near, or its stroke would go by the mouse.
void leave_when_done() {
    if (!g_leaving || contact_waits()) return;
    g_leaving = false;
    send_proximity(false);
}

// Proximity events go to the application, not to a widget.
class proximity_filter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::TabletEnterProximity) {
            g_leaving = false;
            if (!g_in_proximity) send_proximity(true);
        }
        if (event->type() == QEvent::TabletLeaveProximity && g_in_proximity) {
            g_leaving = true;
            leave_when_done();
        }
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
    leave_when_done();  // its contacts wait no more
    return TRUE;
}

// Hands out, oldest first, the samples the read takes; one that must wait for a later message holds
// back those of its kind behind it, so that a read never hands out a sample before an earlier one
// (the tablet's clock may step back or wrap: its times need not be in order).
int packets_get(HCTX handle, int max_packets, LPVOID packets) {
    wintab_context* c = context_from(handle);
    if (!c || max_packets <= 0) return 0;
    auto* out = static_cast<unsigned char*>(packets);
    const bool button_down = (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
    const bool rest_of_contact = !button_down && followed_contact_queued(*c);
    const bool timed = waits_for_its_time(*c, button_down, rest_of_contact);
    bool held_back = false;
    int n = 0;
    for (auto it = c->queue.begin(); it != c->queue.end();) {
        if (is_stale(*c, *it)) {
            it = c->queue.erase(it);
            continue;
        }
        const bool for_read = is_for_read(*c, button_down, rest_of_contact, *it);
        held_back = held_back || (for_read && timed && !happened_by_message(it->sample));
        const bool given = n < max_packets && for_read && !held_back;
        it->left = !given && for_read && !held_back;
        it->waiting = !given && !it->left;
        if (!given) {
            ++it;
            continue;
        }
        if (out) out += write_packet(*c, it->sample, out);
        c->last_read_time = it->sample.time;
        c->read_pointer = it->pointer;
        it = c->queue.erase(it);
        ++n;
    }
    // The release's reads end when one has no more to give.
    if (!button_down && n < max_packets) c->released_at.reset();
    return n;
}

// Queues a sample that happened with the screen cursor at `pointer`. A full queue loses its
// oldest packet that a read left: the newest matter most to a pen. Those that no read could have
// handed out yet wait beyond the capacity: handled in a bunch before the messages they came
// with, or a contact before its press, they are read with those.
bool queue_sample(HCTX handle, const kvplatform::wintab_sample& sample, POINT pointer, bool takes_presses) {
    wintab_context* c = context_from(handle);
    if (!c || !c->enabled) return false;
    while (full(*c) || c->queue.size() >= kMostWaiting) drop_oldest_left(*c);
    queued_sample q;
    q.sample = sample;
    q.pointer = pointer;
    q.contact = contact_of(*c, sample, pointer, takes_presses);
    c->queue.push_back(q);
    return true;
}

BOOL overlap(HCTX handle, BOOL) { return context_from(handle) ? TRUE : FALSE; }

BOOL queue_size_set(HCTX handle, int size) {
    wintab_context* c = context_from(handle);
    if (!c || size <= 0) return FALSE;
    c->capacity = static_cast<size_t>(size);
    while (c->queue.size() > c->capacity) c->queue.pop_front();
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

bool wintab_queue_sample(HCTX handle, const wintab_sample& sample, std::optional<POINT> pointer) {
    POINT cursor{0, 0};
    if (pointer)
        cursor = *pointer;
    else
        GetCursorPos(&cursor);
    return queue_sample(handle, sample, cursor, true);
}

bool wintab_read_cursor(HCTX handle, POINT* at) {
    const wintab_context* c = context_from(handle);
    if (!c || !c->last_read_time || !at) return false;
    *at = c->read_pointer;
    return true;
}

}  // namespace kvplatform

void kv_wintab_tablet_event(HWND window, const QTabletEvent& event, bool takes_presses) {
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
    // Only the tip (or the eraser end) going down on the tablet and up begins and ends a contact.
    // A side button's press and release are the pointer's right or middle button, which goes down
    // for no contact: taken for a touch, it would wait for a left press that never comes, and the
    // presses after it would each take the contact before their own.
    const bool tip = event.button() == Qt::LeftButton;
    if (tip && event.type() == QEvent::TabletPress) s.buttons = static_cast<DWORD>(MAKELONG(0, TBN_DOWN));
    if (tip && event.type() == QEvent::TabletRelease) s.buttons = static_cast<DWORD>(MAKELONG(0, TBN_UP));
    const double pressure = std::clamp(static_cast<double>(event.pressure()), 0.0, 1.0);
    s.pressure = static_cast<UINT>(std::lround(pressure * std::max<LONG>(device.max_pressure, 0)));
    orientation_of(event.xTilt(), event.yTilt(), &s.azimuth, &s.altitude);
    // The pointer goes where the pen is: the cursor as this sample happened.
    const QPoint global = event.globalPosF().toPoint();
    const POINT pointer{global.x(), global.y()};
    for (wintab_context* c : targets) {
        // Sending the proximity message may have closed a context.
        if (!context_from(reinterpret_cast<HCTX>(c))) continue;
        map_position(c->context, event.globalPosF(), &s.x, &s.y);
        queue_sample(reinterpret_cast<HCTX>(c), s, pointer, takes_presses);
    }
}

namespace {

// The latest press's button went up, or is seen up after its contact's lift though its release
// never came to the window (a form took it): its reads take the rest of the contact.
void let_go(wintab_context& c) {
    c.held = false;
    c.released_at = static_cast<DWORD>(GetMessageTime());
}

void pointer_message(wintab_context& c, UINT message, POINT at, bool left_held) {
    const DWORD time = static_cast<DWORD>(GetMessageTime());
    c.pointer_time = time;
    no_press_after(c, time);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        c.press = press_record{c.press.number + 1, time, at};
        c.held = true;
        c.followed = 0;
        c.released_at.reset();
        c.open_presses.push_back(c.press);
        find_contact_of_press(c, c.press, g_leaving || !g_in_proximity);
        return;
    }
    if (message == WM_LBUTTONUP) return let_go(c);
    const contact_record* k = record_of(c, c.followed);
    const bool lifted_before = !k || (k->lift_time && ms_after(time, *k->lift_time) > kPressAfterLiftMs);
    if (c.held && !left_held && lifted_before) let_go(c);
}

}  // namespace

void kv_wintab_pointer_message(HWND window, UINT message, POINT at, bool left_held) {
    for (const auto& c : contexts())
        if (c->owner == window && c->enabled) pointer_message(*c, message, at, left_held);
    if (message != WM_LBUTTONUP) leave_when_done();
}

void kv_wintab_release_handled() { leave_when_done(); }

bool kv_wintab_release_waits_for_lift(HWND window) {
    return std::any_of(contexts().begin(), contexts().end(), [window](const auto& c) {
        if (c->owner != window || !c->enabled || !c->held) return false;
        const contact_record* k = record_of(*c, c->followed);
        return k && !k->lift_time;
    });
}
