#include "paint/base/task_mgr.h"

#include "paint/blend/blend_kernels.h"
#include "platform/test_hooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sched.h>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using paint::c_task;
using paint::c_task_mgr;

// Managers live for the whole process (their workers wait on them); one per worker count.
c_task_mgr& manager_with(int workers) {
    static auto* managers = new std::map<int, c_task_mgr*>;  // never destroyed, like the managers
    c_task_mgr*& m = (*managers)[workers];
    if (!m) m = new c_task_mgr(workers);
    return *m;
}

// Processor counts 1, 2 and 8: no manager (inline work), one worker, seven workers.
const int worker_counts[] = {0, 1, 7};

// Blends one row of a layer onto the composite, as compositing does.
class row_blend_task : public c_task {
public:
    row_blend_task(uint8_t* back, const uint8_t* src, const uint8_t* weights, uint32_t key)
        : back_(back), src_(src), weights_(weights), key_(key) {}
    void run() override { paint::blend_row_by_key(back_, src_, weights_, 4, 64, key_); }

private:
    uint8_t* back_;
    const uint8_t* src_;
    const uint8_t* weights_;
    uint32_t key_;
};

// Blends a 64 x 64 tile row by row, through the manager when there is one, else inline.
std::vector<uint8_t> blend_tile_rows(c_task_mgr* mgr, uint32_t key, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> back(16384), src(16384);
    for (uint8_t& v : back) v = static_cast<uint8_t>(gen());
    for (uint8_t& v : src) v = static_cast<uint8_t>(gen());
    std::deque<row_blend_task> tasks;  // a deque never moves its tasks
    for (size_t row = 0; row < 64; ++row)
        tasks.emplace_back(&back[row * 256], &src[row * 256], &src[row * 256 + 3], key);
    for (row_blend_task& t : tasks) {
        t.keep = 1;
        if (mgr) mgr->add_task(&t);
        else t.run();
    }
    if (mgr) mgr->run_all();
    return back;
}

// Records the order in which tasks ran.
class order_task : public c_task {
public:
    order_task(std::vector<int>& log, int id) : log_(log), id_(id) {}
    void run() override { log_.push_back(id_); }

private:
    std::vector<int>& log_;
    int id_;
};

// Counts destructions of heap tasks.
int g_destroyed = 0;
class counted_task : public c_task {
public:
    ~counted_task() override { ++g_destroyed; }
};

template <class F>
class lambda_task : public c_task {
public:
    explicit lambda_task(F f) : f_(f) { keep = 1; }
    void run() override { f_(); }

private:
    F f_;
};
template <class F>
lambda_task<F> make_task(F f) {
    return lambda_task<F>(f);
}

TEST(TaskMgr, SameBlendResultForEveryWorkerCount) {
    for (uint32_t key : {paint::blend_keys::normal, paint::blend_keys::multiply, paint::blend_keys::color}) {
        const std::vector<uint8_t> inline_result = blend_tile_rows(nullptr, key, 5);
        for (int workers : worker_counts)
            for (int batch = 0; batch < 20; ++batch)
                ASSERT_EQ(blend_tile_rows(&manager_with(workers), key, 5), inline_result)
                    << workers << " workers, batch " << batch;
    }
}

TEST(TaskMgr, EmptyBatchReturnsWithoutNewGeneration) {
    c_task_mgr& mgr = manager_with(1);
    const int32_t before = mgr.generation();
    mgr.run_all();
    EXPECT_EQ(mgr.generation(), before);
}

TEST(TaskMgr, KeptTaskRunsAndSurvivesTheBatch) {
    for (int workers : worker_counts) {
        c_task_mgr& mgr = manager_with(workers);
        const int32_t before = mgr.generation();
        int runs = 0;
        auto task = make_task([&] { ++runs; });
        mgr.add_task(&task);
        mgr.run_all();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(task.done.load(), 1);
        EXPECT_EQ(task.dead_mark, 0);
        EXPECT_EQ(task.generation, before);
        EXPECT_EQ(mgr.generation(), before + 1);
    }
}

TEST(TaskMgr, HeapTasksAreDeletedAfterTheBatch) {
    for (int workers : worker_counts) {
        g_destroyed = 0;
        c_task_mgr& mgr = manager_with(workers);
        for (int i = 0; i < 10; ++i) mgr.add_task(new counted_task);
        mgr.run_all();
        EXPECT_EQ(g_destroyed, 10) << workers << " workers";
    }
}

TEST(TaskMgr, DestroyedTaskCarriesDeadMark) {
    alignas(c_task) unsigned char storage[sizeof(c_task)];
    c_task* task = new (storage) c_task;
    EXPECT_EQ(task->dead_mark, 0);
    task->~c_task();
    EXPECT_EQ(*static_cast<volatile int32_t*>(&task->dead_mark), c_task::dead_value);
}

TEST(TaskMgr, CallingThreadTakesNewestTaskFirst) {
    c_task_mgr& mgr = manager_with(0);
    std::vector<int> log;
    order_task first(log, 1), second(log, 2), third(log, 3);
    for (order_task* t : {&first, &second, &third}) {
        t->keep = 1;
        mgr.add_task(t);
    }
    mgr.run_all();
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
}

TEST(TaskMgr, NestedBatchIsRefused) {
    for (int workers : worker_counts) {
        c_task_mgr& mgr = manager_with(workers);
        std::atomic<int> refused{0};
        auto nested = make_task([&] {
            try {
                mgr.run_all();
            } catch (const char* e) {
                if (std::string(e) == "error") ++refused;
            }
        });
        mgr.add_task(&nested);
        mgr.run_all();
        EXPECT_EQ(refused.load(), 1) << workers << " workers";

        // Left uncaught, the refusal reaches the producer after the batch.
        auto uncaught = make_task([&] { mgr.run_all(); });
        mgr.add_task(&uncaught);
        EXPECT_THROW(mgr.run_all(), const char*);
        EXPECT_FALSE(mgr.running());
    }
}

TEST(TaskMgr, ThrowingTaskIsReportedAndNextBatchRuns) {
    for (int workers : worker_counts) {
        c_task_mgr& mgr = manager_with(workers);
        std::vector<uint8_t> ran(64, 0);
        std::deque<lambda_task<std::function<void()>>> tasks;
        for (size_t i = 0; i < 64; ++i)
            tasks.emplace_back([&ran, i] {
                ran[i] = 1;
                if (i % 2 == 0) throw std::runtime_error("task failed");
            });
        for (auto& t : tasks) mgr.add_task(&t);
        const int32_t before = mgr.generation();
        EXPECT_THROW(mgr.run_all(), std::runtime_error) << workers << " workers";
        EXPECT_EQ(ran, std::vector<uint8_t>(64, 1)) << "every task still ran";
        EXPECT_EQ(mgr.generation(), before + 1);

        int runs = 0;
        auto next = make_task([&] { ++runs; });
        mgr.add_task(&next);
        EXPECT_NO_THROW(mgr.run_all());
        EXPECT_EQ(runs, 1);
    }
}

TEST(TaskMgrStress, ManySmallBatchesWithBitmapAllocation) {
    c_task_mgr& mgr = manager_with(7);
    std::mt19937 gen(3);
    std::vector<int> results(16);
    for (int batch = 0; batch < 3000; ++batch) {
        const int n = 1 + static_cast<int>(gen() % 16);
        std::deque<lambda_task<std::function<void()>>> tasks;
        for (int i = 0; i < n; ++i)
            tasks.emplace_back([&results, i, batch] {
                auto* p = static_cast<int*>(paint::locked_malloc(64 * sizeof(int)));
                p[0] = batch + i;
                results[static_cast<size_t>(i)] = p[0];
                paint::locked_free(p);
            });
        for (auto& t : tasks) mgr.add_task(&t);
        mgr.run_all();
        for (int i = 0; i < n; ++i) ASSERT_EQ(results[static_cast<size_t>(i)], batch + i) << "batch " << batch;
    }
}

// Workers woken ahead of a batch, lingering between batches, or back waiting on the event
// after lingering: every task of every batch runs exactly once, whichever finds it.
TEST(TaskMgrStress, BatchesAfterAnEarlyWakeRunEveryTaskOnce) {
    for (int workers : worker_counts) {
        c_task_mgr& mgr = manager_with(workers);
        std::mt19937 gen(11);
        for (int batch = 0; batch < 300; ++batch) {
            const int pause = static_cast<int>(gen() % 3);  // none, within the linger, past it
            if (gen() % 2) mgr.wake_workers();
            if (pause > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(pause == 1 ? 50 : 2 * c_task_mgr::kLingerMicros));
            const size_t n = 1 + gen() % 40;
            std::vector<std::atomic<int>> runs(n);
            std::deque<lambda_task<std::function<void()>>> tasks;
            for (size_t i = 0; i < n; ++i) tasks.emplace_back([&runs, i] { runs[i].fetch_add(1); });
            for (auto& t : tasks) mgr.add_task(&t);
            mgr.run_all();
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ(runs[i].load(), 1) << workers << " workers, batch " << batch << ", task " << i;
        }
    }
}

// A batch begun before its tasks are queued: each task runs exactly once whether a worker takes
// it as it is queued or run_all does, also when queuing pauses past the workers' linger; and
// with workers, tasks run before run_all is reached.
TEST(TaskMgrStress, BegunBatchesRunEachTaskOnceAsItIsQueued) {
    for (int workers : worker_counts) {
        c_task_mgr& mgr = manager_with(workers);
        std::mt19937 gen(5);
        int ran_early = 0;
        bool crowded = false;
        for (int batch = 0; batch < 200; ++batch) {
            crowded = crowded || !mgr.workers_may_help();
            const size_t n = 1 + gen() % 40;
            std::vector<std::atomic<int>> runs(n);
            std::deque<lambda_task<std::function<void()>>> tasks;
            mgr.begin_batch();
            for (size_t i = 0; i < n; ++i) {
                if (gen() % 16 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(gen() % 2 ? 50 : 2 * c_task_mgr::kLingerMicros));
                tasks.emplace_back([&runs, i] { runs[i].fetch_add(1); });
                mgr.add_task(&tasks.back());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            ran_early += runs[n - 1].load() + runs[0].load() > 0;
            mgr.run_all();
            EXPECT_FALSE(mgr.running());
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ(runs[i].load(), 1) << workers << " workers, batch " << batch << ", task " << i;
        }
        // A machine with no processor to spare for the workers promises nothing early.
        if (workers > 0 && !crowded && mgr.workers_may_help()) {
            EXPECT_GT(ran_early, 0) << workers << " workers";
        }
    }
}

// The producer of a begun batch runs queued tasks between queuing them, the newest first: each
// task runs once, and without workers in the order the producer took them.
TEST(TaskMgr, ProducerRunsQueuedTasksBetweenQueuingThem) {
    for (int workers : worker_counts) {
        c_task_mgr& mgr = manager_with(workers);
        std::vector<std::atomic<int>> runs(20);
        std::vector<int> order;
        std::deque<lambda_task<std::function<void()>>> tasks;
        mgr.begin_batch();
        for (int i = 0; i < 20; ++i) {
            tasks.emplace_back([&runs, &order, workers, i] {
                if (runs[i].fetch_add(1) == 0 && workers == 0) order.push_back(i);
            });
            mgr.add_task(&tasks.back());
            if (i % 2 == 1) mgr.run_one_queued();
        }
        mgr.run_all();
        EXPECT_FALSE(mgr.run_one_queued()) << "no batch runs";
        for (int i = 0; i < 20; ++i) ASSERT_EQ(runs[i].load(), 1) << workers << " workers, task " << i;
        if (workers == 0) {
            EXPECT_EQ(order, (std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0}));
        }
    }
}

// Only the thread that began a batch finishes it: a task's run_all and a second begin_batch
// are refused, also in a task that the producer runs itself before its run_all.
TEST(TaskMgr, BegunBatchIsFinishedOnlyByItsProducer) {
    for (int workers : worker_counts)
        for (bool producer_runs_it : {false, true}) {
            c_task_mgr& mgr = manager_with(workers);
            std::atomic<int> refused{0};
            auto nested = make_task([&] {
                for (auto call : {&c_task_mgr::run_all, &c_task_mgr::begin_batch}) {
                    try {
                        (mgr.*call)();
                    } catch (const char* e) {
                        if (std::string(e) == "error") ++refused;
                    }
                }
            });
            mgr.begin_batch();
            EXPECT_THROW(mgr.begin_batch(), const char*);
            mgr.add_task(&nested);
            if (producer_runs_it) mgr.run_one_queued();
            mgr.run_all();
            EXPECT_EQ(refused.load(), 2) << workers << " workers, " << producer_runs_it;
            EXPECT_FALSE(mgr.running());
        }
}

// Pins the calling thread to the first processor it may run on, for its lifetime.
class pinned_to_one {
public:
    pinned_to_one() {
        sched_getaffinity(0, sizeof(before_), &before_);
        int first = 0;
        while (first < CPU_SETSIZE - 1 && !CPU_ISSET(first, &before_)) ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        sched_setaffinity(0, sizeof(one), &one);
    }
    ~pinned_to_one() { sched_setaffinity(0, sizeof(before_), &before_); }

private:
    cpu_set_t before_{};
};

// A batch whose tasks each wait (for at most two seconds) until every worker has come: the
// workers asleep since the last batch are all woken by it, one waking the next, unless the
// manager finds that it has no processor to spare for them.
TEST(TaskMgr, OneBatchWakesEverySleepingWorker) {
    c_task_mgr& mgr = manager_with(7);
    auto start = make_task([] {});  // the workers start with a first batch
    mgr.add_task(&start);
    mgr.run_all();
    std::this_thread::sleep_for(std::chrono::microseconds(4 * c_task_mgr::kLingerMicros));
    std::mutex lock;
    std::set<std::thread::id> seen;
    std::atomic<bool> crowded{false};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    auto all_came = [&] {
        std::lock_guard<std::mutex> hold(lock);
        return seen.size() == 8;
    };
    std::deque<lambda_task<std::function<void()>>> tasks;
    for (int i = 0; i < 64; ++i)
        tasks.emplace_back([&] {
            {
                std::lock_guard<std::mutex> hold(lock);
                seen.insert(std::this_thread::get_id());
            }
            while (!all_came() && std::chrono::steady_clock::now() < until) {
                if (!mgr.workers_may_help()) crowded = true;
                if (crowded) return;
                std::this_thread::yield();
            }
        });
    for (auto& t : tasks) mgr.add_task(&t);
    mgr.run_all();
    if (!crowded) {
        EXPECT_EQ(seen.size(), 8u);
    }
}

// Workers that can only run on the producer's processor take nothing from it: the first one
// woken goes back to sleep, and from then on batches wake nobody and run on the producer.
TEST(TaskMgr, WorkersOnTheProducersProcessorLeaveItTheBatch) {
    const pinned_to_one pinned;
    static c_task_mgr* mgr = new c_task_mgr(3);  // its workers share this processor; never destroyed
    std::set<std::thread::id> ran_on;
    std::mutex lock;
    auto batch = [&] {
        std::deque<lambda_task<std::function<void()>>> tasks;
        for (int i = 0; i < 8; ++i)
            tasks.emplace_back([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                std::lock_guard<std::mutex> hold(lock);
                ran_on.insert(std::this_thread::get_id());
            });
        for (auto& t : tasks) mgr->add_task(&t);
        mgr->run_all();
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mgr->workers_may_help() && std::chrono::steady_clock::now() < until) batch();
    ASSERT_FALSE(mgr->workers_may_help());
    std::this_thread::sleep_for(std::chrono::microseconds(4 * c_task_mgr::kLingerMicros));
    ran_on.clear();
    batch();
    EXPECT_EQ(ran_on, std::set<std::thread::id>{std::this_thread::get_id()});
}

// Runs in a fresh process: the processor count is read once per process.
bool process_wide_manager_is_right(int processors) {
    kvplatform::set_processor_count(processors);
    bool ok = paint::get_task_mgr("update") == nullptr;
    c_task_mgr* mgr = paint::get_task_mgr("blend");
    if (processors == 1) {
        ok = ok && mgr == nullptr && paint::get_task_mgr("fill") == nullptr;
    } else {
        ok = ok && mgr && mgr->worker_count() == processors - 1 && paint::get_task_mgr("view_update2") == mgr &&
             paint::get_task_mgr("update") == nullptr;
    }
    const std::vector<uint8_t> want = blend_tile_rows(nullptr, paint::blend_keys::screen, 9);
    for (int batch = 0; batch < 10; ++batch)
        ok = ok && blend_tile_rows(mgr, paint::blend_keys::screen, 9) == want;
    if (!ok) std::fprintf(stderr, "process-wide manager wrong for %d processors\n", processors);
    return ok;
}

TEST(TaskMgrProcessWide, ProcessorCountDecidesManagerAndWorkers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int processors : {1, 2, 8})
        EXPECT_EXIT(std::_Exit(process_wide_manager_is_right(processors) ? 0 : 1), testing::ExitedWithCode(0), "")
            << processors << " processors";
}

}  // namespace
