#pragma once
// The process-wide pool of worker threads for pixel work that splits into independent tasks.
// The GUI thread is the only producer: it queues a batch with add_task, then run_all works on
// the batch itself alongside the workers and returns once every task is done. No task outlives
// its batch. The same manager serialises the bitmap allocator while a batch runs.
//
// Worker threads exist only here, one pool for the process. Its list lock spins (it is held for a
// few pointer moves). Each sleeping worker waits on an event of its own: the producer wakes one,
// and every worker woken wakes two more before it works, so that the system calls that wake
// them (tens of microseconds each on a virtual machine) are shared out instead of all made by
// the producer while its batch waits. ./scripts/test --tsan runs the multi-threaded tests under
// ThreadSanitizer.
#include "paint/base/ptrvector.h"
#include "platform/win32_threads.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <thread>

namespace paint {

// One unit of work of a batch.
class c_task {
public:
    static constexpr int32_t dead_value = 15263;

    c_task() = default;
    c_task(const c_task&) = delete;
    c_task& operator=(const c_task&) = delete;
    // Marks the task dead, so that a task destroyed while still queued is caught.
    virtual ~c_task();
    virtual void run() {}

    uint8_t started = 0;  // set just before the task runs
    uint8_t keep = 0;     // 1: the producer owns the task; 0: the manager deletes it after the batch
    int32_t dead_mark = 0;
    std::atomic<uint8_t> done{0};  // set, with release, once the task has run
    int32_t generation = 0;        // the manager's generation when the task was queued
};

class c_task_mgr;

// A lock for critical sections of a few instructions: waiters spin, offering the processor to
// other threads now and then, and never sleep in the kernel.
class spin_lock {
public:
    void lock();
    void unlock() { held_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> held_{false};
};

// Owns one Win32 event handle: auto reset, initially not signalled.
class c_mt_event {
public:
    c_mt_event();
    ~c_mt_event();
    c_mt_event(const c_mt_event&) = delete;
    c_mt_event& operator=(const c_mt_event&) = delete;

    HANDLE handle;
};

// One worker thread. The thread is started on the first batch and never stopped or joined.
class c_thread {
public:
    explicit c_thread(c_task_mgr* manager) : manager(manager) {}

    c_task_mgr* manager;  // not owned
    HANDLE handle = nullptr;
    DWORD thread_id = 0;
    bool stop = false;  // nothing sets it: workers run until the process ends
    // The worker's own wake-up, set by whoever takes asleep from true to false, so that each
    // sleeper is woken once and by one thread.
    c_mt_event wake;
    std::atomic<bool> asleep{false};
};

class c_task_mgr {
public:
    // A manager with its worker threads prepared but not started. It is never destroyed: its
    // workers wait on it for the rest of the process.
    explicit c_task_mgr(int worker_count);
    ~c_task_mgr() = delete;
    c_task_mgr(const c_task_mgr&) = delete;
    c_task_mgr& operator=(const c_task_mgr&) = delete;

    // Queues a task into the current batch (the producer sets keep first).
    void add_task(c_task* task);

    // Runs the batch and returns when every task is done; tasks with keep 0 are deleted. Throws
    // "error" when called from inside a task's run (whichever thread runs it), while a batch runs
    // that the calling thread did not begin, or when the lists are inconsistent. An exception thrown by a task does not stop
    // the batch: the first one is rethrown here once the batch is over, and the manager stays
    // usable.
    void run_all();

    // Starts the batch before all of its tasks are queued: the workers take each task as
    // add_task queues it, and run_all, called by the same thread, finishes the batch. Throws
    // "error" while a batch runs. A producer that begins a batch must reach run_all, also when
    // it fails, before its tasks go.
    void begin_batch();

    // Runs the newest task still queued in the batch the calling thread began, on the calling
    // thread; false when none was queued. A producer that prepares tasks faster than the workers
    // take them (or whose workers wait for a processor) works on them itself meanwhile.
    bool run_one_queued();
    // Tasks queued and not yet taken.
    int queued() const { return todo_count_.load(std::memory_order_acquire); }

    // Spins until every task of the batch has its done flag.
    void wait_all();

    // Wakes the workers ahead of a batch the caller is about to queue, so that they are running
    // when it starts instead of being woken then. A worker without a batch keeps looking for one
    // for kLingerMicros before it waits on the event again, so that the batches of one update,
    // queued in quick succession, find the workers running.
    void wake_workers();
    static constexpr int kLingerMicros = 500;

    // Whether waking the workers may help: not for kCrowdedMillis after a worker woken for a
    // batch found itself on the producer's processor (a machine with no processor to spare),
    // where every task it took would come out of the producer's own time. Meanwhile no batch
    // wakes anybody, and producers that can work inline do.
    bool workers_may_help() const;
    static constexpr int kCrowdedMillis = 100;

    int worker_count() const { return worker_count_; }
    int32_t generation() const { return generation_.load(std::memory_order_acquire); }
    bool running() const { return running_.load(std::memory_order_acquire); }

private:
    friend DWORD WINAPI task_worker_proc(LPVOID parameter);
    friend void* locked_malloc(size_t size);
    friend void* locked_calloc(size_t size);
    friend void locked_free(void* p);

    // Marks the finished task done (when there is one), then takes the newest queued task, if
    // a batch is running; all under the list lock.
    c_task* take_next(c_task* finished);
    // Looks for a batch with tasks to take for up to kLingerMicros; whether one came.
    bool linger_for_batch() const;
    // Runs one task, keeping the first exception of the batch for run_all.
    void run_task(c_task* task);
    void keep_failure(std::exception_ptr failure);
    void start_workers();
    // Wakes the sleeping workers for the batch of the current generation: the caller wakes one,
    // and each worker woken passes the wake on (wake_sleepers).
    void pulse_workers();
    // Wakes up to count sleeping workers.
    void wake_sleepers(int count);
    // Parks a worker on its event until it is woken, unless a batch with tasks to take is
    // already running.
    void sleep_until_woken(c_thread* thread);
    // Whether the calling worker runs on the producer's processor, where every task it took
    // would be taken from the producer's own time.
    bool on_producers_processor() const;
    void note_producers_processor();
    void note_crowded();
    void trace_lists() const;
    // Throws "error" unless no batch runs and none has left done tasks behind (under the lock).
    void check_idle() const;
    void finish_batch();

    std::atomic<bool> running_{false};
    // The generation the last wake was for: a worker passes a wake on only while its batch is
    // still to come or running.
    std::atomic<int32_t> woken_for_{-1};
    std::chrono::steady_clock::time_point last_pulse_;  // of the last wake, on the producer's thread
    std::atomic<DWORD> producer_processor_{~DWORD{0}};   // where the producer ran at its last wake
    std::atomic<int64_t> crowded_until_{0};              // steady clock count; see workers_may_help
    std::atomic<int> todo_count_{0};   // todo_task_list_'s size, read without the lock
    const int worker_count_;
    ptrvector<c_thread> threads_;
    ptrvector<c_task> task_list_;
    ptrvector<c_task> todo_task_list_;
    ptrvector<c_task> done_task_list_;
    // Guards the three lists, the done flags' setting and failure_. Held for a few pointer moves
    // only, so it spins instead of sleeping: a sleeping lock costs a system call to wake its
    // waiter, more than the work it guards.
    mutable spin_lock list_lock_;
    CRITICAL_SECTION memory_lock_;
    std::atomic<int32_t> generation_{0};
    std::exception_ptr failure_;  // first exception of the current batch, under the list lock
    std::thread::id begun_by_;    // the thread that began the running batch; none when run_all started it
};

// The process-wide manager, created on first use with one worker per processor beyond the first;
// none on a one-processor machine and none for the name "update" (whose callers work inline).
// Every caller must handle none by doing its work on the calling thread.
c_task_mgr* get_task_mgr(const char* name);

// The C allocator, serialised by the manager's memory lock while a batch runs. All bitmap memory
// that tasks may allocate or free goes through these two.
void* locked_malloc(size_t size);
// size zero bytes; a large block comes as fresh pages, taken from the system only where written.
void* locked_calloc(size_t size);
void locked_free(void* p);

}  // namespace paint
