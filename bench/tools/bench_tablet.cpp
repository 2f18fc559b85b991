// The tablet's work per packet with 300 packets pending at the strongest level, beside the
// 5 ms between the packets of a 200 Hz pen: the counter "share_of_5ms" is the time of one
// packet as a part of that interval (the goal is below 0.05).
//   BM_correction_step: correction level 14, strength 8 (corner passes, seven position passes,
//                        pressure passes)
//   BM_plain_next_packet: plain level 14 (50 repetitions of the three-point smoothing)
// BM_view_correction_cycle/N: the tablet's share of a corrected mouse drag as the canvas view
// orders it, per event: the new point queued, then every (N + 1)th event collect_corrected and
// advance_corrected at the others (N is the view's correction interval; correction level 3 and
// strength 4 as the canvas stroke benchmark's brush has them, points 2.2 pixels apart on a
// circle). The advance re-runs the correction from the packet the last collect stopped at, so
// its cost grows with the events since then.
#include <benchmark/benchmark.h>

#include <cmath>

#include "paint/settings/config_params.h"
#include "paint/tools/tablet.h"

namespace {

class bench_tablet : public paint::c_tablet {
public:
    explicit bench_tablet(bool correction) : c_tablet(nullptr)
    {
        begin_stroke();
        pen_down = true;
        set_stroke_correction(14, 8, correction);
        // A wavy stroke of 301 samples, two to four pixels apart.
        for (int i = 0; i <= 300; ++i) {
            paint::c_packet* p = new_packet();
            *p = paint::c_packet();
            p->x = p->orig_x = 100 + 3 * i;
            p->y = p->orig_y = 300 + 40 * std::sin(i * 0.07);
            p->pressure = p->orig_pressure = 2000 + 1000 * std::sin(i * 0.03);
            packets.push_back(p);
        }
        read_index = 1;  // the first packet is out: 300 wait
    }
    void init_device() override {}
    void poll(int, int) override {}
};

void report(benchmark::State& state)
{
    state.counters["share_of_5ms"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.005,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_correction_step(benchmark::State& state)
{
    paint::params::tablet_correction = 15;
    bench_tablet t(true);
    for (auto _ : state) {
        t.read_index = 1;
        benchmark::DoNotOptimize(t.correction_step());
    }
    report(state);
}
BENCHMARK(BM_correction_step)->Unit(benchmark::kMicrosecond);

void BM_plain_next_packet(benchmark::State& state)
{
    paint::params::tablet_correction = 15;
    bench_tablet t(false);
    for (auto _ : state) {
        t.read_index = 1;
        benchmark::DoNotOptimize(t.next_packet());
    }
    report(state);
}
BENCHMARK(BM_plain_next_packet)->Unit(benchmark::kMicrosecond);

// The view's driving of a corrected stroke, on the tablet alone.
class cycle_tablet : public paint::c_tablet {
public:
    cycle_tablet() : c_tablet(nullptr) {}
    void init_device() override {}
    void poll(int, int) override {}
};

void BM_view_correction_cycle(benchmark::State& state)
{
    paint::params::tablet_correction = 15;
    const int interval = static_cast<int>(state.range(0));
    constexpr int kEvents = 2000;
    cycle_tablet t;
    for (auto _ : state) {
        t.begin_stroke();
        t.pen_down = true;
        t.set_stroke_correction(3, 4, true);
        int counter = 0;
        for (int i = 0; i < kEvents; ++i) {
            const double a = 2 * M_PI * i / kEvents;
            t.add_point(static_cast<int>(512 + 350 * std::cos(a)), static_cast<int>(512 + 350 * std::sin(a)), 4095);
            if (++counter > interval) {
                counter = 0;
                benchmark::DoNotOptimize(t.collect_corrected());
            } else {
                benchmark::DoNotOptimize(t.advance_corrected());
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_view_correction_cycle)->Arg(0)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
