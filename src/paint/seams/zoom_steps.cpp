/*
 * Steps a zoom factor up or down, asking the installed source first and otherwise searching a
 * fixed table that must stay in ascending order.
 */
#include "paint/seams/zoom_steps.h"

#include <iterator>

namespace {

const double kSteps[] = {0.0625, 0.125, 0.25, 0.3333, 0.5, 0.75, 1, 2, 4, 8, 16};

// Cutting to four decimals makes nearly equal factors match: 0.50004 gives 5000, the same as 0.5,
// so the next step up is 0.75.
int key(double z) { return static_cast<int>(z * 10000); }

zoom_step_source installed_zoom_steps;

}  // namespace

void set_zoom_step_source(const zoom_step_source& source) { installed_zoom_steps = source; }

double next_zoom_step(double z)
{
    if (installed_zoom_steps.next)
        return installed_zoom_steps.next(z);
    for (double step : kSteps)
        if (key(step) > key(z))
            return step;
    return z;
}

double prev_zoom_step(double z)
{
    if (installed_zoom_steps.prev)
        return installed_zoom_steps.prev(z);
    for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it)
        if (key(*it) < key(z))
            return *it;
    return z;
}

double max_zoom_step() { return installed_zoom_steps.max ? installed_zoom_steps.max() : kSteps[std::size(kSteps) - 1]; }

double min_zoom_step() { return installed_zoom_steps.min ? installed_zoom_steps.min() : kSteps[0]; }
