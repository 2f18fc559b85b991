// The tablet's work per packet with 300 packets pending at the strongest level, beside the
// 5 ms between the packets of a 200 Hz pen: the counter "share_of_5ms" is the time of one
// packet as a part of that interval (the goal is below 0.05).
//   BM_correction_step: correction level 14, strength 8 (corner passes, seven position passes,
//                        pressure passes)
//   BM_plain_next_packet: plain level 14 (50 repetitions of the three-point smoothing)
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

}  // namespace
