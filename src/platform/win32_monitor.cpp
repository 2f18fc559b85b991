/*
 * Maps Qt's screens to monitor handles and answers geometry queries from them. MonitorFromPoint
 * picks a screen by distance and turns it into a handle through a table of known screens;
 * GetMonitorInfoA goes back through the same table. GetSystemMetrics reads the screens directly,
 * unless a rectangle set by set_virtual_screen replaces the desktop's bounds.
 */
#include "platform/win32_monitor.h"

#include "platform/test_hooks.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Screens in the order they were first handed out; a handle is its index plus one.
std::vector<QPointer<QScreen>>& known_screens() {
    static auto* screens = new std::vector<QPointer<QScreen>>;
    return *screens;
}

// Searches the table before adding, so a screen asked for twice gets the same handle. Entries are
// not removed, because erasing one would shift the index behind each later handle.
HMONITOR handle_of(QScreen* screen) {
    std::vector<QPointer<QScreen>>& known = known_screens();
    size_t i = 0;
    while (i < known.size() && known[i] != screen) ++i;
    if (i == known.size()) known.emplace_back(screen);
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(i + 1));
}

// Handle 0 and numbers past the table give null. So does a screen that has been destroyed, since
// its QPointer has cleared itself.
QScreen* screen_of(HMONITOR monitor) {
    const uintptr_t i = reinterpret_cast<uintptr_t>(monitor);
    const std::vector<QPointer<QScreen>>& known = known_screens();
    return i >= 1 && i <= known.size() ? known[i - 1].data() : nullptr;
}

// Squared distance from a point to a rectangle (0 inside).
int64_t distance2(const QRect& r, const QPoint& p) {
    // QRect's right() and bottom() are the last pixels inside. With right() at 1919, a point at x
    // 1925 has dx 6, and 36 as its squared distance when dy is 0.
    const int64_t dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
    const int64_t dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
    return dx * dx + dy * dy;
}

// A RECT ends one past its last pixel, so the edges are computed from width and height: left 0 and
// width 1920 give right 1920, where QRect::right() would give 1919.
RECT monitor_rect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    const QPoint p(point.x, point.y);
    QScreen* nearest = nullptr;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (QScreen* screen : QGuiApplication::screens()) {
        const int64_t d = distance2(screen->geometry(), p);
        // The strict comparison lets the first listed screen win a tie, for instance where
        // mirrored screens overlap.
        if (d < best) {
            best = d;
            nearest = screen;
        }
    }
    if (!nearest) return nullptr;
    // A distance of 0 means the point lies on a screen, and then the flag does not matter.
    if (best == 0 || flags == MONITOR_DEFAULTTONEAREST) return handle_of(nearest);
    if (flags == MONITOR_DEFAULTTOPRIMARY) return handle_of(QGuiApplication::primaryScreen());
    return nullptr;
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
    if (!info || info->cbSize != sizeof(MONITORINFO)) return FALSE;
    QScreen* screen = screen_of(monitor);
    if (!screen) return FALSE;
    info->rcMonitor = monitor_rect(screen->geometry());
    info->rcWork = monitor_rect(screen->availableGeometry());
    info->dwFlags = screen == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

namespace {
std::optional<RECT>& virtual_screen_override() {
    static std::optional<RECT> rect;
    return rect;
}
}  // namespace

namespace kvplatform {
std::optional<RECT> set_virtual_screen(std::optional<RECT> rect) {
    // The swap leaves the previous override in the parameter, which is returned so that a caller
    // can put it back later.
    std::swap(virtual_screen_override(), rect);
    return rect;
}
}  // namespace kvplatform

int GetSystemMetrics(int index) {
    if (const std::optional<RECT>& r = virtual_screen_override()) {
        switch (index) {
        case SM_XVIRTUALSCREEN: return r->left;
        case SM_YVIRTUALSCREEN: return r->top;
        case SM_CXVIRTUALSCREEN: return r->right - r->left;
        case SM_CYVIRTUALSCREEN: return r->bottom - r->top;
        // Other metrics, the primary screen's size among them, still come from Qt while an
        // override is set.
        default: break;
        }
    }
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    // Starts as a null rectangle, which adds nothing to a union, so the result bounds exactly the
    // screens.
    QRect all;
    for (QScreen* screen : QGuiApplication::screens()) all |= screen->geometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect main = primary ? primary->geometry() : QRect();
    switch (index) {
    case SM_CXSCREEN: return main.width();
    case SM_CYSCREEN: return main.height();
    case SM_XVIRTUALSCREEN: return all.x();
    case SM_YVIRTUALSCREEN: return all.y();
    case SM_CXVIRTUALSCREEN: return all.width();
    case SM_CYVIRTUALSCREEN: return all.height();
    default: return 0;
    }
}
