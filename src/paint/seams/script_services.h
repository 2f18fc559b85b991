#pragma once
// What the canvas views call of the script host: resuming the script that waits for a canvas
// click (read_mouse_input). Nothing runs scripts yet: the script host installs its resumer.

// Resumes the waiting script; nothing without an installed resumer.
void resume_script();
// Installs the resumer (null removes it); returns the one it replaces.
using script_resumer = void (*)();
script_resumer set_script_resumer(script_resumer resumer);
