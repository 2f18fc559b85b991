#include "platform/win32_xinput.h"

#include <utility>

namespace {
kvplatform::gamepad_source g_source;
}  // namespace

namespace kvplatform {
gamepad_source set_gamepad_source(gamepad_source source) {
    std::swap(g_source, source);
    return source;
}
}  // namespace kvplatform

DWORD XInputGetState(DWORD user_index, XINPUT_STATE* state) {
    if (!state || user_index > 3) return ERROR_DEVICE_NOT_CONNECTED;
    *state = XINPUT_STATE{};
    return g_source && g_source(user_index, state) ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
}
