/* A pointer library for the tests: takes every pointer message and reports a pen at (5, 6)
   with pressure 512. Built without "get_pen_info" when KV_WITHOUT_PEN_INFO is defined. */
#define EXPORT __attribute__((visibility("default")))

// The program calls the entries through pointers of its own types: the window is its HWND and
// the pen record its paint::pen_info.
struct HWND__;
namespace paint {
struct pen_info {
    int x, y, pressure, reserved;
    HWND__* window;
};
}  // namespace paint

extern "C" {

EXPORT int test_init_calls = 0;
EXPORT void* test_init_window = 0;

EXPORT void tabletpc_init(HWND__* window)
{
    ++test_init_calls;
    test_init_window = window;
}
static int take(HWND__* window, unsigned message, unsigned long wparam, long lparam)
{
    (void)window;
    (void)message;
    (void)wparam;
    (void)lparam;
    return 1;
}
EXPORT int wm_pointerdown(HWND__* w, unsigned m, unsigned long wp, long lp) { return take(w, m, wp, lp); }
EXPORT int wm_pointerupdate(HWND__* w, unsigned m, unsigned long wp, long lp) { return take(w, m, wp, lp); }
EXPORT int wm_pointerup(HWND__* w, unsigned m, unsigned long wp, long lp) { return take(w, m, wp, lp); }
#ifndef KV_WITHOUT_PEN_INFO
EXPORT void get_pen_info(paint::pen_info* pen)
{
    pen->x = 5;
    pen->y = 6;
    pen->pressure = 512;
}
#endif

}  // extern "C"
