#pragma once

namespace kvplatform {

// Has the X server report a held key's repeats as presses alone. By default X sends a release
// before each repeated press, and Qt marks such a release as a repeat only when the press has
// already reached it, so a repeat could pass for the key's release. Nothing off X11.
void report_key_repeats_as_presses();

}  // namespace kvplatform
