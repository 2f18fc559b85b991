/*
 * Answers controller polls by filling a caller's state from an installed source or, when none is
 * installed, from Qt Gamepad. XInputGetState checks the arguments, clears the state and picks the
 * route through g_source, which set_gamepad_source swaps. On the Qt route the axes pass through
 * stick_value.
 */
#include "platform/win32_xinput.h"

#include <QGamepad>
#include <QGamepadManager>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace {

kvplatform::gamepad_source g_source;

// A Qt axis (-1 .. 1, down and right positive) as a stick value (-32768 .. 32767).
SHORT stick_value(double v) {
    if (!std::isfinite(v)) return 0;
    // The halves scale differently because a SHORT reaches one further below zero: -1 gives
    // -32768, 1 gives 32767, and 0.5 (16383.5) rounds to 16384.
    const double scaled = v < 0 ? v * 32768.0 : v * 32767.0;
    return static_cast<SHORT>(std::lround(std::max(-32768.0, std::min(32767.0, scaled))));
}

// The controllers Qt Gamepad reports, in its order; the user index counts them.
bool qt_gamepad_state(DWORD user_index, XINPUT_STATE* state) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QList<int> ids = QGamepadManager::instance()->connectedGamepads();
    if (static_cast<int>(user_index) >= ids.size()) return false;
    // Kept between calls, keyed by Qt's device id rather than the user index, so a pad keeps its
    // object when its place in the list shifts.
    static std::map<int, std::unique_ptr<QGamepad>> pads;
    const int id = ids[static_cast<int>(user_index)];
    std::unique_ptr<QGamepad>& pad = pads[id];
    if (!pad) pad = std::make_unique<QGamepad>(id);
    if (!pad->isConnected()) return false;
    XINPUT_GAMEPAD& g = state->Gamepad;
    g.sThumbLX = stick_value(pad->axisLeftX());
    // Qt's down-positive axis is negated: fully up, -1, becomes 32767.
    g.sThumbLY = stick_value(-pad->axisLeftY());
    g.sThumbRX = stick_value(pad->axisRightX());
    g.sThumbRY = stick_value(-pad->axisRightY());
    g.wButtons = static_cast<WORD>((pad->buttonUp() ? XINPUT_GAMEPAD_DPAD_UP : 0) |
                                   (pad->buttonDown() ? XINPUT_GAMEPAD_DPAD_DOWN : 0) |
                                   (pad->buttonLeft() ? XINPUT_GAMEPAD_DPAD_LEFT : 0) |
                                   (pad->buttonRight() ? XINPUT_GAMEPAD_DPAD_RIGHT : 0));
    return true;
}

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
    const bool connected = g_source ? g_source(user_index, state) : qt_gamepad_state(user_index, state);
    // Drops whatever a source wrote before answering false.
    if (!connected) *state = XINPUT_STATE{};
    return connected ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
}
