#include "platform/win32_wintab.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QTabletEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/event_times.h"
#include "platform/win32_input.h"
#include "platform/win32_library.h"
#include "platform/win32_monitor.h"
#include "platform/win32_time.h"
#include "platform/window_impl.h"

namespace {

constexpr int kDefaultQueueSize = 8;
// Packets no read has met yet wait beside the queue's capacity, up to this many.
constexpr size_t kMostWaiting = 1024;
constexpr LONG kTabletExtent = 32767;  // the device's own coordinates, both axes
constexpr double kPi = 3.14159265358979323846;
// How far apart the pointer and the pen may be, at the press and along the stroke (a driver or a
// test that moves the pointer a little apart from the pen); and how long after a contact's lift
// its press may still come (the pointer's press is made from the touch, so comes before the lift).
constexpr LONG kPointerNearPen = 16;
constexpr int32_t kPressAfterLiftMs = 100;

// A sample in the queue, with what the stand-in knows of it beside the packet's fields.
struct queued_sample {
    kvplatform::wintab_sample sample;
    POINT pointer{0, 0};    // the screen cursor when the sample happened
    unsigned contact = 0;   // the pen's contact it belongs to, touch to lift; 0: the pen off the tablet
    bool left = false;      // the last read could have handed it out, but left it
    bool waiting = false;   // the last read could not have handed it out yet
};

// What the stand-in knows of one of the pen's contacts: where its samples happened, when its lift
// did, and whether a press went down for it.
struct contact_record {
    unsigned number = 0;
    std::vector<POINT> path;        // the screen cursor at each of its samples, the touch first
    DWORD touch_time = 0;
    std::optional<DWORD> lift_time;
    bool for_none = false;          // no press will go down for it
    bool read = false;              // a read handed out one of its samples
    unsigned refused_by = 0;        // the press whose path it left
};

// A press of the pointer's left button on the context's window.
struct press_record {
    unsigned number = 0;  // presses numbered 1, 2, ... as they come
    DWORD time = 0;
    POINT at{0, 0};
    std::vector<POINT> path;               // where the pointer went from the press on
    std::optional<DWORD> release_time;     // its release reached the window then, handed on or held back
    bool pen_left_since = false;           // the pen left proximity after that, and after a touch since the press
    unsigned contacts_before = 0;          // the contacts queued when it came
    std::optional<DWORD> after_release;    // when the pointer's button went up last before it
    bool pen_about = false;                // the pen was near when it came, or had left a moment before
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
    std::deque<contact_record> contacts;  // those waiting for a press, and the followed one
    unsigned followed = 0;                // the contact of the latest press; 0: none
    unsigned finishing = 0;               // the contact of a press before it whose release never came
    press_record press;                   // the latest press
    bool held = false;                    // its button is down: its release was not handed on yet
    std::optional<DWORD> released_at;     // the message time its button went up at, while its reads last
    std::optional<press_record> elsewhere;  // a press elsewhere no contact showed yet, until the next touch
    bool told_near = false;               // its window was told the pen is near, and not since that it left
};

// A sample of the pen on a window no context was open on yet, its position laid out by the
// context that takes it.
struct sample_before_context {
    HWND window = nullptr;
    kvplatform::wintab_sample sample;
    QPointF global;
    POINT pointer{0, 0};
    bool takes_presses = true;
};

// A press of the left button on a window no context was open on, while its button is held.
struct press_before_context {
    HWND window = nullptr;
    DWORD time = 0;
    std::vector<POINT> path;  // where the pointer went down, and went from there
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

// What windows without a context got: the program opens its context on the canvas at the first
// pointer message it handles there, which the pointer's route may bring after the pen's route
// brought the pen near, its touch and the stroke's first samples, or the whole stroke.
std::deque<sample_before_context> g_samples_before_context;
std::optional<press_before_context> g_press_before_context;

bool g_in_proximity = false;
std::optional<DWORD> g_pen_left_at;  // when the pen last left proximity
bool g_leaving = false;  // the pen left proximity, told once no contact waits for its press or release
std::optional<DWORD> g_last_release;  // when the pointer's left button went up last, on any window or menu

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

const contact_record* record_of(const wintab_context& c, unsigned number) {
    return record_of(const_cast<wintab_context&>(c), number);
}

double distance_to_segment(POINT p, POINT a, POINT b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    const double f = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + f * dx), p.y - (a.y + f * dy));
}

// Whether the point lies near the path (the line through its points in turn).
bool near_path(POINT p, const std::vector<POINT>& path) {
    for (size_t i = 0; i < path.size(); ++i)
        if (distance_to_segment(p, path[i], path[i + 1 < path.size() ? i + 1 : i]) <= kPointerNearPen) return true;
    return false;
}

// Whether the points lie near the path: 64 of them spread along it and the last, so that a long
// stroke's release does not look at every pair of points.
bool all_near(const std::vector<POINT>& points, const std::vector<POINT>& path) {
    const size_t step = std::max<size_t>(1, points.size() / 64);
    for (size_t i = 0; i < points.size(); i += step)
        if (!near_path(points[i], path)) return false;
    return points.empty() || near_path(points.back(), path);
}

bool near(POINT a, POINT b) { return std::abs(a.x - b.x) <= kPointerNearPen && std::abs(a.y - b.y) <= kPointerNearPen; }

// A contact lifted longer before the message time than its press could follow the lift: the
// pen's times are never early, so its press came before, or never.
bool lifted_before(const contact_record& k, DWORD time) { return k.lift_time && ms_after(time, *k.lift_time) > kPressAfterLiftMs; }

bool waits_for_press(const wintab_context& c, const contact_record& k) {
    return k.number != c.followed && k.number != c.finishing && !k.for_none;
}

// Forgets the contacts no press will read.
void forget_contacts_for_none(wintab_context& c) {
    c.contacts.erase(std::remove_if(c.contacts.begin(), c.contacts.end(), [](const contact_record& k) { return k.for_none; }),
                     c.contacts.end());
}

// Whether the pointer went farther from its press than it may lie from the pen.
bool dragged(const press_record& p) {
    return std::any_of(p.path.begin(), p.path.end(), [&p](POINT q) { return !near(q, p.at); });
}

void pair(wintab_context& c, const contact_record& k) { c.followed = k.number; }

// Whether the latest press may still go down for a contact: its button is held, or its release
// waits for the pen, and no contact is its yet.
bool press_open(const wintab_context& c) { return c.held && c.followed == 0 && c.press.number != 0; }

// Whether the contact's samples and the pointer's path from the press on lie along each other:
// once the release came (the pointer's path whole) each sample lies near the pointer's path, and
// once the lift came (the contact whole) each point of the pointer's path lies near the contact's.
// Looking at the paths as they grow, only the newest points need looking at.
bool path_agrees(const wintab_context& c, const contact_record& k, bool newest_only) {
    const std::vector<POINT>& pointer = c.press.path;
    const bool samples_near = !c.press.release_time || (newest_only ? near_path(k.path.back(), pointer) : all_near(k.path, pointer));
    const bool pointer_near = !k.lift_time || (newest_only ? near_path(pointer.back(), k.path) : all_near(pointer, k.path));
    return samples_near && pointer_near;
}

// Whether the contact was touched before the button went up from the press before this one: the
// pointer has one left button, which the pen holds down from its touch to its lift, so that
// contact's press came before.
bool touched_before_previous_release(const contact_record& k, const press_record& p) {
    return p.after_release && ms_after(k.touch_time, *p.after_release) < 0 && ms_after(p.time, *p.after_release) >= 0;
}

// Whether the contact was touched after the press's release: told only when the tablet's route
// stamps on the message clock, for its times are then when its samples happened.
bool touched_after_release(const contact_record& k, const press_record& p) {
    return p.release_time && kv_tablet_clock().on_the_message_clock() && ms_after(k.touch_time, *p.release_time) > kPressAfterLiftMs;
}

// Whether the contact may be the latest press's: touched where the pointer went down, after the
// release before it and not after its own, and not lifted before it.
bool may_be_of_press(const wintab_context& c, const contact_record& k) {
    return waits_for_press(c, k) && near(k.path.front(), c.press.at) && !touched_before_previous_release(k, c.press) &&
           !touched_after_release(k, c.press) && !lifted_before(k, c.press.time);
}

// The open press goes down for the oldest contact waiting for a press that may be its own and
// whose path agrees with its. A contact whose path left the press's may have a press of its own
// later: a press the pointer dragged looks on past it (the contact's press may have gone where no
// window saw it), a click does not (it is the mouse's, and a later tap there the pen's).
void find_contact_of_press(wintab_context& c) {
    if (!press_open(c)) return;
    for (contact_record& k : c.contacts) {
        if (!may_be_of_press(c, k)) continue;
        if (k.refused_by != c.press.number && path_agrees(c, k, false)) return pair(c, k);
        k.refused_by = c.press.number;
        if (!dragged(c.press)) return;
    }
}

// The followed contact is not the latest press's after all (its path left the press's, or it was
// touched after the press's release or lifted before the press): it waits for a press of its own,
// or goes to none when the press read some of it or it was lifted before; the press looks on.
void check_followed(wintab_context& c, bool newest_only) {
    contact_record* k = record_of(c, c.followed);
    if (!k || (path_agrees(c, *k, newest_only) && !touched_after_release(*k, c.press) && !lifted_before(*k, c.press.time))) return;
    c.followed = 0;
    k->refused_by = c.press.number;
    k->for_none = k->read || lifted_before(*k, c.press.time);
    forget_contacts_for_none(c);
    find_contact_of_press(c);
}

// Packets are timed on the clock of the messages through the tablet's route (event_times.h).
// When that route's offset moves back, the packets still queued and unread move with it, so
// that a backlog read together keeps the spacing of its events (none before a packet read); the
// contacts' touches and lifts move too.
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
    }
    for (sample_before_context& k : g_samples_before_context) k.sample.time -= ms;
}

const bool g_queue_follows_the_clock = (kv_tablet_clock().moved_back = move_queued_packets_back, true);

// A contact lifted longer ago than its press could follow the lift, when the pointer's route has
// passed that time, will have no press: the route brings its presses in order.
void no_press_after(wintab_context& c, DWORD pointer_time) {
    for (contact_record& k : c.contacts)
        if (waits_for_press(c, k) && lifted_before(k, pointer_time)) k.for_none = true;
    forget_contacts_for_none(c);
}

// A contact nothing reads any more: one no press went down for, or will.
bool is_stale(const wintab_context& c, const queued_sample& q) {
    if (q.contact == 0 || q.contact == c.followed || q.contact == c.finishing) return false;
    const contact_record* k = record_of(c, q.contact);
    return !k || k->for_none;
}

// The contact's press went elsewhere.
void went_elsewhere(wintab_context& c, contact_record& k) {
    k.for_none = true;
    c.elsewhere.reset();
    forget_contacts_for_none(c);
}

// A press of the left button elsewhere (another window, a menu): it goes down for the oldest
// contact waiting for a press that was touched where it went down and not lifted before it, or,
// when none is queued yet, for the next touched there.
void pressed_elsewhere(wintab_context& c, DWORD time, POINT at) {
    no_press_after(c, time);
    c.elsewhere = press_record{0, time, at, {at}, std::nullopt, false, c.contacts_queued, g_last_release};
    for (contact_record& k : c.contacts)
        if (waits_for_press(c, k) && near(k.path.front(), at) && !touched_before_previous_release(k, *c.elsewhere) &&
            !lifted_before(k, time))
            return went_elsewhere(c, k);
}

// The pen's contact just touched: one on a window that takes no press (a disabled one) goes to
// none. The first touched after a press elsewhere that no contact showed yet is that press's when
// it was touched where the press went down, unless a press here still open came before it; else
// the open press goes down for it when it was touched where the pointer went down.
void touched(wintab_context& c, DWORD time, POINT pointer, bool takes_presses) {
    c.touching = true;
    contact_record k;
    k.number = ++c.contacts_queued;
    k.touch_time = time;
    k.for_none = !takes_presses;
    k.path.push_back(pointer);
    c.contacts.push_back(k);
    if (!takes_presses) return;
    const bool open_press_first = press_open(c) && c.elsewhere && ms_after(c.elsewhere->time, c.press.time) > 0;
    if (c.elsewhere && !open_press_first && near(pointer, c.elsewhere->at)) return went_elsewhere(c, c.contacts.back());
    if (!open_press_first) c.elsewhere.reset();
    find_contact_of_press(c);
}

// Numbers the sample's contact: a touch begins the next one, its lift ends it. The followed
// contact's samples are checked against the press's path as they come.
unsigned contact_of(wintab_context& c, const kvplatform::wintab_sample& s, POINT pointer, bool takes_presses) {
    if (is_touch(s)) touched(c, s.time, pointer, takes_presses);
    const unsigned contact = c.touching ? c.contacts_queued : 0;
    contact_record* k = contact != 0 ? record_of(c, contact) : nullptr;
    if (is_lift(s)) c.touching = false;
    if (!k) return contact;
    if (!is_touch(s)) k->path.push_back(pointer);
    if (is_lift(s)) k->lift_time = s.time;
    if (contact == c.followed) check_followed(c, !is_lift(s));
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

// Tells the context's window that the pen is near or left, unless it was told so last.
void tell_proximity(HCTX handle, bool near) {
    wintab_context* c = context_from(handle);
    if (!c || c->told_near == near) return;
    c->told_near = near;
    SendMessageA(c->owner, WT_PROXIMITY, reinterpret_cast<WPARAM>(handle), MAKELPARAM(near ? 1 : 0, 1));
}

// Tells every context's window that the pen entered or left proximity. A window may close a
// context while it is told.
void send_proximity(bool entering) {
    g_in_proximity = entering;
    std::vector<HCTX> targets;
    for (const auto& c : contexts()) targets.push_back(reinterpret_cast<HCTX>(c.get()));
    for (HCTX handle : targets) tell_proximity(handle, entering);
}

// Whether a contact queued on a context still waits for its press, or its press for its release.
bool contact_waits() {
    return std::any_of(contexts().begin(), contexts().end(), [](const auto& c) {
        const bool waits = std::any_of(c->contacts.begin(), c->contacts.end(),
                                       [&c](const contact_record& k) { return waits_for_press(*c, k); });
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

// The pen left: a contact whose lift never came to its window (a form opened while it touched)
// ended by then; and a press whose release came before, when a contact was touched since it, has
// its own queued by then, or none (the leaving of the contact before it tells nothing).
void end_contacts_left_open() {
    const DWORD now = timeGetTime();
    for (const auto& c : contexts()) {
        c->press.pen_left_since = c->press.release_time && c->contacts_queued > c->press.contacts_before;
        contact_record* k = c->touching ? record_of(*c, c->contacts_queued) : nullptr;
        c->touching = false;
        if (!k) continue;
        k->lift_time = now;
        if (k->number == c->followed) check_followed(*c, false);
    }
}

// A press of the left button on a menu, or its release: it reaches no window, and the press goes
// down for no contact. Qt hands an event on to the widgets under it in turn: it counts once.
void button_on_a_menu(QObject* receiver, const QMouseEvent& event) {
    static std::pair<ulong, QPointF> last;
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    if (!widget || widget->window()->windowType() != Qt::Popup || event.button() != Qt::LeftButton) return;
    if (std::exchange(last, std::pair{event.timestamp(), event.screenPos()}) == std::pair{event.timestamp(), event.screenPos()}) return;
    const DWORD time = kv_event_time(event);
    if (event.type() == QEvent::MouseButtonRelease) {
        g_last_release = time;
        return;
    }
    const QPoint global = event.globalPos();
    for (const auto& c : contexts())
        if (c->enabled) pressed_elsewhere(*c, time, POINT{global.x(), global.y()});
}

// Proximity events go to the application, not to a widget, and so do presses on a menu.
class proximity_filter final : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            button_on_a_menu(receiver, *static_cast<QMouseEvent*>(event));
        if (event->type() == QEvent::TabletEnterProximity) {
            g_leaving = false;
            if (!g_in_proximity) send_proximity(true);
        }
        if (event->type() == QEvent::TabletLeaveProximity) end_contacts_left_open();
        if (event->type() == QEvent::TabletLeaveProximity && g_in_proximity) {
            g_pen_left_at = timeGetTime();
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

// Keeps the pen's sample on a window no context is open on, for the first opened there: the most
// a queue keeps waiting, the newest.
void keep_before_context(sample_before_context k) {
    g_samples_before_context.push_back(std::move(k));
    while (g_samples_before_context.size() > kMostWaiting) g_samples_before_context.pop_front();
}

void take_what_came_before(wintab_context& c);

HCTX open(HWND window, LOGCONTEXTA* context, BOOL enable) {
    if (!window || !context) return nullptr;
    auto c = std::make_unique<wintab_context>();
    c->owner = window;
    c->context = *context;
    c->enabled = enable != FALSE;
    const HCTX handle = reinterpret_cast<HCTX>(c.get());
    contexts().push_back(std::move(c));
    watch_proximity();
    if (enable) take_what_came_before(*context_from(handle));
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
        const bool finishing = c->finishing != 0 && it->contact == c->finishing;
        const bool for_read = finishing || is_for_read(*c, button_down, rest_of_contact, *it);
        held_back = held_back || (for_read && !finishing && timed && !happened_by_message(it->sample));
        const bool given = n < max_packets && for_read && !held_back;
        it->left = !given && for_read && !held_back;
        it->waiting = !given && !it->left;
        if (!given) {
            ++it;
            continue;
        }
        if (out) out += write_packet(*c, it->sample, out);
        contact_record* k = it->contact != 0 ? record_of(*c, it->contact) : nullptr;
        if (k) k->read = true;
        if (k && finishing && is_lift(it->sample)) {
            k->for_none = true;
            c->finishing = 0;
        }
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
    watch_proximity();
    if (!g_in_proximity) send_proximity(true);  // platforms that report no proximity events
    std::vector<wintab_context*> targets;
    for (const auto& c : contexts())
        if (c->owner == window && c->enabled) targets.push_back(c.get());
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
    if (targets.empty()) return keep_before_context({window, s, event.globalPosF(), pointer, takes_presses});
    for (wintab_context* c : targets) {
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

// Whether the pen is near, or left a moment ago: its route may bring its coming back late. A
// moment is less than a hand takes to lay the pen down and take the mouse, while the pen of quick
// strokes lifted out of reach between two comes back within it: a mouse drag a while after the
// pen left is the mouse's, and its release is never held back for the pen.
bool pen_about() {
    constexpr int32_t kPenAboutMs = 1000;
    return g_in_proximity || (g_pen_left_at && ms_after(timeGetTime(), *g_pen_left_at) < kPenAboutMs);
}

// A press on the context's window: the contact the latest press followed is done with, but for
// the rest of one whose release never came (a form took it), which the reads after hand out
// first, through its lift however timed; the new press looks for its own.
void pressed(wintab_context& c, DWORD time, POINT at) {
    if (contact_record* k = record_of(c, c.finishing)) k->for_none = true;
    c.finishing = 0;
    if (contact_record* k = record_of(c, c.followed)) {
        if (c.held)
            c.finishing = k->number;
        else
            k->for_none = true;
    }
    c.followed = 0;
    forget_contacts_for_none(c);
    c.press = press_record{c.press.number + 1, time, at, {at}, std::nullopt, false, c.contacts_queued, g_last_release,
                           pen_about()};
    c.held = true;
    c.released_at.reset();
    find_contact_of_press(c);
}

// A pointer message on any window: the contacts lifted before it that still wait will have no
// press, and a press held after its contact's lift whose release never came is let go once the
// button is seen up.
void pointer_passed(wintab_context& c, DWORD time, bool left_held) {
    no_press_after(c, time);
    const contact_record* k = record_of(c, c.followed);
    const bool lifted_before_now = !k || lifted_before(*k, time);
    if (c.held && !c.press.release_time && !left_held && c.press.number != 0 && lifted_before_now) let_go(c);
}

void pointer_message(wintab_context& c, UINT message, POINT at, bool left_held) {
    const DWORD time = static_cast<DWORD>(GetMessageTime());
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        no_press_after(c, time);
        return pressed(c, time, at);
    }
    if (message == WM_LBUTTONUP) return let_go(c);
    if (c.held && !c.press.release_time) c.press.path.push_back(at);
    pointer_passed(c, time, left_held);
}

bool owned_by(const wintab_context& c, HWND window) { return c.owner == window && c.enabled; }

// Whether the latest press's release waits for the pen: for its contact's lift, or, for a press
// no contact went down for yet that the pointer dragged while the pen was about, for its contact
// (the pen's route behind a whole stroke) until the pen's leaving after it shows none comes.
bool release_waits(const wintab_context& c) {
    if (!c.held || !c.press.release_time) return false;
    if (const contact_record* k = record_of(c, c.followed)) return !k->lift_time;
    return (c.press.pen_about || g_in_proximity) && !c.press.pen_left_since && dragged(c.press);
}

// The press of the left button on a window no context is open on, kept while its button is held,
// with where the pointer went, for a context opened there meanwhile.
void note_press_before_context(HWND window, UINT message, POINT at, bool left_held) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        const bool has_context = std::any_of(contexts().begin(), contexts().end(), [window](const auto& c) { return owned_by(*c, window); });
        g_press_before_context.reset();
        if (!has_context) g_press_before_context = press_before_context{window, static_cast<DWORD>(GetMessageTime()), {at}};
        return;
    }
    if (!g_press_before_context) return;
    if (message == WM_LBUTTONUP || !left_held) return g_press_before_context.reset();
    if (g_press_before_context->window == window) g_press_before_context->path.push_back(at);
}

// The pen's samples its window got before the context opened, in turn.
void take_samples_before(wintab_context& c) {
    for (auto it = g_samples_before_context.begin(); it != g_samples_before_context.end();) {
        if (it->window != c.owner) {
            ++it;
            continue;
        }
        kvplatform::wintab_sample s = it->sample;
        map_position(c.context, it->global, &s.x, &s.y);
        queue_sample(reinterpret_cast<HCTX>(&c), s, it->pointer, it->takes_presses);
        it = g_samples_before_context.erase(it);
    }
}

// The press whose button is still held on the context's window, with the pointer's path since.
void take_press_before(wintab_context& c) {
    if (!g_press_before_context || g_press_before_context->window != c.owner) return;
    const press_before_context p = *std::exchange(g_press_before_context, std::nullopt);
    no_press_after(c, p.time);
    pressed(c, p.time, p.path.front());
    c.press.path = p.path;
    check_followed(c, false);
}

// A context just opened takes what its window got before, as though it had been open all along:
// the pen's samples, then the press whose button is still held there. Its window is told that the
// pen is near when it is, or when a contact it took waits for its press (the pen left before the
// window could be told: it is told gone once that contact is done with).
void take_what_came_before(wintab_context& c) {
    take_samples_before(c);
    take_press_before(c);
    if (!g_in_proximity && !contact_waits()) return;
    if (!g_in_proximity) g_in_proximity = g_leaving = true;
    tell_proximity(reinterpret_cast<HCTX>(&c), true);
}

}  // namespace

void kv_wintab_pointer_message(HWND window, UINT message, POINT at, bool left_held) {
    note_press_before_context(window, message, at, left_held);
    for (const auto& c : contexts()) {
        if (!c->enabled) continue;
        const DWORD time = static_cast<DWORD>(GetMessageTime());
        if (c->owner == window)
            pointer_message(*c, message, at, left_held);
        else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
            pressed_elsewhere(*c, time, at);
        else
            pointer_passed(*c, time, left_held);
    }
    if (message == WM_LBUTTONUP) g_last_release = static_cast<DWORD>(GetMessageTime());
    if (message != WM_LBUTTONUP) leave_when_done();
}

void kv_wintab_release_handled() { leave_when_done(); }

void kv_wintab_release_came(HWND window, POINT at, DWORD time) {
    for (const auto& c : contexts()) {
        if (!owned_by(*c, window) || !c->held || c->press.release_time) continue;
        c->press.path.push_back(at);
        c->press.release_time = time;
        check_followed(*c, false);
    }
}

bool kv_wintab_release_waits(HWND window) {
    return std::any_of(contexts().begin(), contexts().end(),
                       [window](const auto& c) { return owned_by(*c, window) && release_waits(*c); });
}
