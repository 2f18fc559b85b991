#include "paint/seams/ui_mgr_services.h"

namespace {
int32_t g_view_counter = 0;
}  // namespace

int32_t take_view_number() { return g_view_counter++; }

void attach_view_to_main_window(paint::c_view*) {}

void set_view_cursor(paint::c_view*, int) {}

void layer_view_set_target_view(paint::PicView*) {}
