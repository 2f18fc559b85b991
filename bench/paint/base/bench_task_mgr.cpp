// Worker task manager: the cost of a batch (queueing, waking the workers, waiting for the last
// task) against doing the same work inline, for empty tasks and for the rows of a blended tile.
#include "paint/base/task_mgr.h"
#include "paint/blend/blend_kernels.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <random>
#include <vector>

namespace {

class empty_task : public paint::c_task {
public:
    empty_task() { keep = 1; }
};

class row_task : public paint::c_task {
public:
    row_task(uint8_t* back, const uint8_t* src) : back_(back), src_(src) { keep = 1; }
    void run() override { paint::blend_row_by_key(back_, src_, src_ + 3, 4, 64, paint::blend_keys::multiply); }

private:
    uint8_t* back_;
    const uint8_t* src_;
};

void batch_of_empty_tasks(benchmark::State& state) {
    paint::c_task_mgr* mgr = paint::get_task_mgr("blend");
    if (!mgr) {
        state.SkipWithError("one processor: no manager");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::deque<empty_task> tasks(static_cast<size_t>(n));
        for (empty_task& t : tasks) mgr->add_task(&t);
        mgr->run_all();
    }
    state.counters["workers"] = mgr->worker_count();
}
BENCHMARK(batch_of_empty_tasks)->Arg(1)->Arg(8)->Arg(64);

struct tile_pair {
    tile_pair() : back(16384), src(16384) {
        std::mt19937 gen(1);
        for (uint8_t& v : back) v = static_cast<uint8_t>(gen());
        for (uint8_t& v : src) v = static_cast<uint8_t>(gen());
    }
    std::vector<uint8_t> back, src;
};

// One 64 x 64 tile blended as 64 row tasks, through the manager or inline.
void tile_rows(benchmark::State& state, bool threaded) {
    paint::c_task_mgr* mgr = threaded ? paint::get_task_mgr("blend") : nullptr;
    tile_pair tile;
    for (auto _ : state) {
        std::deque<row_task> tasks;
        for (size_t row = 0; row < 64; ++row) tasks.emplace_back(&tile.back[row * 256], &tile.src[row * 256]);
        for (row_task& t : tasks) {
            if (mgr) mgr->add_task(&t);
            else t.run();
        }
        if (mgr) mgr->run_all();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(tile_rows, inline, false);
BENCHMARK_CAPTURE(tile_rows, batch, true);

}  // namespace
