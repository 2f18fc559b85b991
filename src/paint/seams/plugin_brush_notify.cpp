#include "paint/seams/plugin_brush_notify.h"

// No plug-in host is present in this build, so there is nobody to tell.
void plugin_notify_brush_param(paint::c_brush*, int) {}
