/*
 * Holds the process-wide state that connects picture views to the code above them: the follower
 * list, the transform hook, the pixel source and the pointer to the eyedropper mode. A transform
 * change passes through on_view_transform_changed, which serves the followers first, then the
 * hook, then the linked view. No lock guards this state, so calls belong on one thread.
 */
#include "paint/view/view_services.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <utility>
#include <vector>

#include "paint/view/pic_view.h"

namespace paint {

namespace {

screen_pixel_source& pixel_source() {
    static screen_pixel_source source;
    return source;
}

int32_t g_own_eyedropper_mode = 1;
// Never null: set_eyedropper_mode_source turns null back into the built-in value, so the accessors
// dereference it unchecked. An installed integer must outlive its use here.
int32_t* g_eyedropper_mode = &g_own_eyedropper_mode;
bool g_copying = false;
void (*g_view_transform_hook)(PicView*) = nullptr;

// Built on first use, so a registration made during another file's static initialisation finds the
// list ready.
std::vector<view_frame_follower*>& followers() {
    static std::vector<view_frame_follower*> list;
    return list;
}

}  // namespace

void register_view_frame_follower(view_frame_follower* follower) {
    if (std::find(followers().begin(), followers().end(), follower) == followers().end())
        followers().push_back(follower);
}

void unregister_view_frame_follower(view_frame_follower* follower) {
    auto& list = followers();
    list.erase(std::remove(list.begin(), list.end(), follower), list.end());
}

void view_frame_followed_view_closed(PicView* view) {
    // A follower may unregister itself meanwhile: walk a copy.
    const std::vector<view_frame_follower*> list = followers();
    for (view_frame_follower* f : list)
        if (f->followed_view() == view) f->followed_view_closed();
}

void set_view_transform_hook(void (*hook)(PicView* view)) { g_view_transform_hook = hook; }

void on_view_transform_changed(PicView* view) {
    if (!view) return;
    const std::vector<view_frame_follower*> list = followers();
    for (view_frame_follower* f : list) {
        if (f->followed_view() != view) continue;
        f->erase_view_frame();
        f->draw_view_frame();
    }
    if (g_view_transform_hook) g_view_transform_hook(view);
    // linked_view is read after the hook, which may drop it. The flag ends the recursion when the
    // copy reports its own change: two views linked to each other would otherwise copy back and
    // forth. The nested call still serves its followers and the hook.
    if (!view->linked_view || g_copying) return;
    g_copying = true;
    copy_view_transform(view, view->linked_view);
    g_copying = false;
}

void copy_view_transform(PicView* view, PicView* other) {
    if (!view || !other) return;
    // Stays 1 when a view has no area, which avoids dividing by zero. From 400 x 300 to 200 x 100
    // the ratios are 0.5 and 0.333, so zoom 1.5 becomes 0.5.
    double ratio = 1;
    if (view->width > 0 && view->height > 0 && other->width > 0 && other->height > 0)
        ratio = std::min(double(other->width) / view->width, double(other->height) / view->height);
    other->set_mirror_x(!view->mirror_x);
    other->set_view(view->centre_x, view->centre_y, view->zoom * ratio, view->angle, true);
}

void grab_screen_pixel(int x, int y, uint8_t rgb[3]) {
    // Black is the answer for each early return below.
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (pixel_source()) return pixel_source()(x, y, rgb);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen) return;
    // grabWindow counts from the screen's own corner: on a screen starting at x = 1920, desktop x
    // 2000 becomes 80.
    const QPoint origin = screen->geometry().topLeft();
    const QImage image = screen->grabWindow(0, x - origin.x(), y - origin.y(), 1, 1).toImage();
    if (image.isNull()) return;
    const QRgb pixel = image.pixel(0, 0);
    rgb[0] = static_cast<uint8_t>(qRed(pixel));
    rgb[1] = static_cast<uint8_t>(qGreen(pixel));
    rgb[2] = static_cast<uint8_t>(qBlue(pixel));
}

screen_pixel_source set_screen_pixel_source(screen_pixel_source source) {
    // After the swap the parameter holds the former source, which the caller can install again
    // later.
    std::swap(pixel_source(), source);
    return source;
}

int32_t eyedropper_mode() { return *g_eyedropper_mode; }
void set_eyedropper_mode(int32_t mode) { *g_eyedropper_mode = mode; }
void set_eyedropper_mode_source(int32_t* mode) { g_eyedropper_mode = mode ? mode : &g_own_eyedropper_mode; }

}  // namespace paint
