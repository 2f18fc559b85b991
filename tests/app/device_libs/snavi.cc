/* A 3D-mouse library for the tests: counts its init calls and notes the window. Built without
   "snavi_get_motion_data" when KV_WITHOUT_MOTION is defined. */
#define EXPORT __attribute__((visibility("default")))

// The program calls the entries through pointers of its own types: the window is its HWND.
struct HWND__;

extern "C" {

EXPORT int test_init_calls = 0;
EXPORT void* test_init_window = 0;

EXPORT void snavi_init(HWND__* window)
{
    ++test_init_calls;
    test_init_window = window;
}
EXPORT int snavi_event_filter(void* message, long* result)
{
    (void)message;
    (void)result;
    return 0;
}
EXPORT int snavi_get_event_type() { return 0; }
#ifndef KV_WITHOUT_MOTION
EXPORT int* snavi_get_motion_data(int* record) { return record; }
#endif
EXPORT int snavi_get_button_number() { return 0; }

}  // extern "C"
