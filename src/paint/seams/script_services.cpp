/*
 * Keeps one plain function pointer, null at start, and calls it when a script should go on.
 */
#include "paint/seams/script_services.h"

namespace {
script_resumer installed = nullptr;
}  // namespace

void resume_script()
{
    if (installed)
        installed();
}

script_resumer set_script_resumer(script_resumer resumer)
{
    const script_resumer previous = installed;
    installed = resumer;
    return previous;
}
