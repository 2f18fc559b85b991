/*
 * Paces work within a share of processor time: room_for() admits a piece, done() measures it, and
 * done()'s clock reading serves the next room_for() as well.
 */
#include "paint/picture/share_pace.h"

#include <algorithm>
#include <utility>

#include "paint/picture/pic_tiles.h"

namespace paint {

void cost_estimate::measured(uint64_t us)
{
    // The first measurement replaces the prior; later, 800 followed by 400 gives 800 - 50 = 750.
    us_ = !measured_ || us >= us_ ? us : us_ - (us_ - us) / 8;
    measured_ = true;
}

bool share_pace::room_for(uint64_t expected_us)
{
    if (share_.whole())
        return true;
    if (!std::exchange(read_now_, false))
        used_ = share_.used_us();
    // An expected cost of 0 counts as 1, so a used-up share admits no further piece.
    if (worked_ && used_ + std::max<uint64_t>(expected_us, 1) > share_.size_us())
        return false;
    worked_ = true;
    return true;
}

void share_pace::done(cost_estimate& cost)
{
    if (share_.whole())
        return;
    const uint64_t before = used_;
    used_ = share_.used_us();
    read_now_ = true;
    cost.measured(used_ - before);
}

}  // namespace paint
