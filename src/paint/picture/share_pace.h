#pragma once
// The pieces of work a share of the thread's processor time (cpu_share) lets go, by what each is
// expected to cost.
#include <cstdint>

namespace paint {

class cpu_share;

// Before any piece is measured: as dear as a share can be, so a piece of an unknown cost goes
// only as a share's first.
constexpr uint64_t kv_share_unknown_cost_us = UINT32_MAX;

// The processor time a kind of piece of work takes, as measured: it rises at once to a dearer
// piece and falls an eighth of the way to a cheaper one, so that a run of cheap pieces does not
// hide the dear ones that a machine's memory gives now and then. Until a piece is measured it is
// the prior.
class cost_estimate {
public:
    explicit cost_estimate(uint64_t prior_us) : us_(prior_us) {}
    uint64_t us() const { return us_; }
    void measured(uint64_t us);

private:
    uint64_t us_;
    bool measured_ = false;
};

// The pieces of work of a share, each let go only where the share has room for its expected cost
// but the first, which goes whatever it costs, so that a starved thread's work goes on. Each
// piece's cost is measured by the reads of the thread's clock around it, one a piece; a whole
// share lets every piece go and reads no clock.
class share_pace {
public:
    explicit share_pace(const cpu_share& share) : share_(share) {}
    // Whether a piece expected to cost this much goes; done() then measures it, where its kind has
    // an estimate.
    bool room_for(uint64_t expected_us);
    void done(cost_estimate& cost);

private:
    const cpu_share& share_;
    uint64_t used_ = 0;      // the share's time spent at the last read
    bool read_now_ = false;  // used_ was read since the last piece ended
    bool worked_ = false;
};

}  // namespace paint
