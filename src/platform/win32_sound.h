#pragma once
// PlaySoundA for sound files: the file is played asynchronously through Qt Multimedia; a missing
// file, a missing audio device or any other failure stays silent. Tests install a handler that
// receives every call in place of the player.
#include <functional>

#include "platform/win32_types.h"
#include "platform/win32_window.h"

constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_FILENAME = 0x00020000;

// Only SND_FILENAME with a program path ("\" or "/" separators, code page 932) plays; the module
// is ignored. TRUE when the sound was started (or the handler said so).
BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);

namespace kvplatform {

using sound_handler = std::function<BOOL(const char* sound, DWORD flags)>;
// Installs the handler (empty: the player); returns the one it replaces.
sound_handler set_sound_handler(sound_handler handler);

}  // namespace kvplatform
