#pragma once
// The game-controller query: the controllers Qt Gamepad finds (sticks scaled to -32768 .. 32767,
// up positive; the four D-pad bits), unless a source is installed (tests inject one). Without a
// controller the query reports ERROR_DEVICE_NOT_CONNECTED.
#include <functional>

#include "platform/win32_window.h"

struct XINPUT_GAMEPAD {
    WORD wButtons;
    BYTE bLeftTrigger;
    BYTE bRightTrigger;
    SHORT sThumbLX;
    SHORT sThumbLY;
    SHORT sThumbRX;
    SHORT sThumbRY;
};
struct XINPUT_STATE {
    DWORD dwPacketNumber;
    XINPUT_GAMEPAD Gamepad;
};

constexpr WORD XINPUT_GAMEPAD_DPAD_UP = 0x0001;
constexpr WORD XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
constexpr WORD XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
constexpr WORD XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;

DWORD XInputGetState(DWORD user_index, XINPUT_STATE* state);

namespace kvplatform {

// Fills the state of controller user_index and answers true when it is connected.
using gamepad_source = std::function<bool(DWORD user_index, XINPUT_STATE* state)>;
// Installs a source (an empty one: Qt Gamepad) and returns the one it replaces.
gamepad_source set_gamepad_source(gamepad_source source);

}  // namespace kvplatform
