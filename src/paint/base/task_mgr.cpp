#include "paint/base/task_mgr.h"

#include "platform/win32_trace.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace paint {

namespace {

// Holds a critical section for one scope.
class section_lock {
public:
    explicit section_lock(CRITICAL_SECTION* section) : section_(section) { EnterCriticalSection(section_); }
    ~section_lock() { LeaveCriticalSection(section_); }
    section_lock(const section_lock&) = delete;
    section_lock& operator=(const section_lock&) = delete;

private:
    CRITICAL_SECTION* section_;
};

// Holds the list lock for one scope.
class list_guard {
public:
    explicit list_guard(spin_lock& lock) : lock_(lock) { lock_.lock(); }
    ~list_guard() { lock_.unlock(); }
    list_guard(const list_guard&) = delete;
    list_guard& operator=(const list_guard&) = delete;

private:
    spin_lock& lock_;
};

// The process-wide manager; atomic because tasks of any manager may allocate bitmap memory.
std::atomic<c_task_mgr*> g_task_mgr{nullptr};

// Whether the calling thread is inside a task's run: a run_all there could only wait for itself.
thread_local bool t_in_task = false;

// Marks the calling thread as running a task for one scope.
class in_task_scope {
public:
    in_task_scope() : outer_(t_in_task) { t_in_task = true; }
    ~in_task_scope() { t_in_task = outer_; }
    in_task_scope(const in_task_scope&) = delete;
    in_task_scope& operator=(const in_task_scope&) = delete;

private:
    bool outer_;
};

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void spin_lock::lock() {
    for (int spins = 0;; ++spins) {
        if (!held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire)) return;
        cpu_relax();
        // A holder that lost its processor is given the chance to finish.
        if (spins % 256 == 255) std::this_thread::yield();
    }
}

c_task::~c_task() {
    // Through a volatile store, so that the mark is written although the object is ending.
    *static_cast<volatile int32_t*>(&dead_mark) = dead_value;
}

c_mt_event::c_mt_event() : handle(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

c_mt_event::~c_mt_event() {
    if (handle) CloseHandle(handle);
}

DWORD WINAPI task_worker_proc(LPVOID parameter) {
    auto* thread = static_cast<c_thread*>(parameter);
    if (!thread || thread->stop) return 0;
    c_task_mgr* mgr = thread->manager;
    do {
        mgr->sleep_until_woken(thread);
        // On the producer's processor every task taken would come out of the producer's time:
        // the worker sleeps again, and the producer works alone for a while.
        if (mgr->on_producers_processor()) {
            mgr->note_crowded();
            continue;
        }
        // Passed on only while the batch the wake was for is still to come or running.
        if (mgr->woken_for_.load() == mgr->generation()) mgr->wake_sleepers(2);
        do {
            for (c_task* task = mgr->take_next(nullptr); task; task = mgr->take_next(task)) mgr->run_task(task);
        } while (mgr->linger_for_batch());
    } while (!thread->stop);
    return 0;
}

c_task_mgr::c_task_mgr(int worker_count) : worker_count_(worker_count) {
    InitializeCriticalSection(&memory_lock_);
    for (int i = 0; i < worker_count_; ++i) threads_.push_back(new c_thread(this));
}

void c_task_mgr::add_task(c_task* task) {
    list_guard lock(list_lock_);
    task->generation = generation();
    task_list_.push_back(task);
    todo_task_list_.push_back(task);
    todo_count_.store(todo_task_list_.size(), std::memory_order_release);
}

void c_task_mgr::wake_workers() {
    start_workers();
    pulse_workers();
}

bool c_task_mgr::linger_for_batch() const {
    // Between looks the processor is offered to other threads: on a busy machine a lingering
    // worker must not hold back the thread preparing the batch.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kLingerMicros);
    do {
        for (int i = 0; i < 64; ++i) {
            if (running() && todo_count_.load(std::memory_order_acquire) > 0) return true;
            cpu_relax();
        }
        if (on_producers_processor()) return false;
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

c_task* c_task_mgr::take_next(c_task* finished) {
    list_guard lock(list_lock_);
    if (finished) {
        finished->done.store(1, std::memory_order_release);
        done_task_list_.push_back(finished);
    }
    if (!running() || todo_task_list_.empty()) return nullptr;
    c_task* task = todo_task_list_.back();
    todo_task_list_.pop_back();
    todo_count_.store(todo_task_list_.size(), std::memory_order_release);
    return task;
}

bool c_task_mgr::run_one_queued() {
    c_task* task = take_next(nullptr);
    if (!task) return false;
    run_task(task);
    list_guard lock(list_lock_);
    task->done.store(1, std::memory_order_release);
    done_task_list_.push_back(task);
    return true;
}

void c_task_mgr::keep_failure(std::exception_ptr failure) {
    list_guard lock(list_lock_);
    if (!failure_) failure_ = failure;
}

void c_task_mgr::run_task(c_task* task) {
    // A task that ends its life while still queued is a broken producer; it must not run.
    if (task->dead_mark != 0) {
        keep_failure(std::make_exception_ptr("error"));
        return;
    }
    task->started = 1;
    const in_task_scope inside;
    try {
        task->run();
    } catch (...) {
        keep_failure(std::current_exception());
    }
}

void c_task_mgr::trace_lists() const {
    auto trace = [](const ptrvector<c_task>& list) {
        for (int i = 0; i < list.size(); ++i) {
            const std::string line = std::to_string(i) + (list[i]->done.load() ? " done\n" : " todo\n");
            OutputDebugStringA(line.c_str());
        }
    };
    trace(task_list_);
    OutputDebugStringA("@@@\n");
    trace(done_task_list_);
}

void c_task_mgr::start_workers() {
    for (int i = 0; i < threads_.size(); ++i) {
        c_thread* t = threads_[i];
        if (t->handle) continue;
        // A thread that cannot be started leaves its share of the work to the others.
        t->handle = CreateThread(nullptr, 0, task_worker_proc, t, 0, &t->thread_id);
    }
}

void c_task_mgr::pulse_workers() {
    // Workers still looking for a batch find it without being woken; the others are woken one
    // by another. One that is only about to wait sleeps through the batch, as a worker busy
    // elsewhere at a wake would.
    note_producers_processor();
    if (!workers_may_help()) return;
    const auto now = std::chrono::steady_clock::now();
    if (woken_for_.load() == generation() && now - last_pulse_ < std::chrono::microseconds(kLingerMicros)) return;
    last_pulse_ = now;
    woken_for_.store(generation());
    wake_sleepers(1);
}

void c_task_mgr::wake_sleepers(int count) {
    for (int i = 0; i < threads_.size() && count > 0; ++i) {
        c_thread* t = threads_[i];
        if (!t->asleep.load(std::memory_order_relaxed) || !t->asleep.exchange(false)) continue;
        SetEvent(t->wake.handle);
        --count;
    }
}

bool c_task_mgr::on_producers_processor() const {
    return GetCurrentProcessorNumber() == producer_processor_.load(std::memory_order_relaxed);
}

void c_task_mgr::note_producers_processor() {
    producer_processor_.store(GetCurrentProcessorNumber(), std::memory_order_relaxed);
}

void c_task_mgr::note_crowded() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCrowdedMillis);
    crowded_until_.store(until.time_since_epoch().count());
}

bool c_task_mgr::workers_may_help() const {
    return std::chrono::steady_clock::now().time_since_epoch().count() >= crowded_until_.load();
}

void c_task_mgr::sleep_until_woken(c_thread* thread) {
    thread->asleep.store(true);
    // A batch queued since the last look goes on without a wake: take part in it. Whoever took
    // asleep back to false first sets the event, and the wait below then returns at once.
    if (running() && todo_count_.load() > 0 && thread->asleep.exchange(false)) return;
    WaitForSingleObject(thread->wake.handle, INFINITE);
}

void c_task_mgr::wait_all() {
    // A worker still running a task may be waiting for this very processor: offer it now and then.
    for (int i = 0; i < task_list_.size(); ++i)
        for (int spins = 1; !task_list_[i]->done.load(std::memory_order_acquire); ++spins) {
            cpu_relax();
            if (spins % 256 == 0) std::this_thread::yield();
        }
}

void c_task_mgr::begin_batch() {
    {
        list_guard lock(list_lock_);
        check_idle();
        begun_by_ = std::this_thread::get_id();
        running_.store(true, std::memory_order_release);
    }
    start_workers();
    pulse_workers();
}

void c_task_mgr::check_idle() const {
    if (!done_task_list_.empty()) {
        trace_lists();
        throw "error";
    }
    if (running()) throw "error";
}

void c_task_mgr::run_all() {
    // Also when the task runs on the thread that began the batch (run_one_queued): the batch
    // cannot end before the task that would wait for it.
    if (t_in_task) throw "error";
    bool begun = false;
    {
        list_guard lock(list_lock_);
        begun = running() && begun_by_ == std::this_thread::get_id();
        if (!begun) {
            if (task_list_.empty()) return;
            check_idle();
            if (todo_task_list_.size() != task_list_.size())
                OutputDebugStringA("todo_task_list.size() != task_list.size()\n");
            running_.store(true, std::memory_order_release);
        }
        begun_by_ = std::thread::id();
    }
    if (!begun) {
        start_workers();
        pulse_workers();
    }
    for (c_task* task = take_next(nullptr); task; task = take_next(task)) run_task(task);
    wait_all();
    running_.store(false, std::memory_order_release);
    finish_batch();
}

void c_task_mgr::finish_batch() {
    std::exception_ptr failure;
    {
        list_guard lock(list_lock_);
        for (int i = 0; i < task_list_.size(); ++i) {
            c_task* task = task_list_[i];
            if (!task->done.load(std::memory_order_acquire)) throw "error";
            if (!task->keep) delete task;
        }
        task_list_.resize(0);
        done_task_list_.resize(0);
        todo_task_list_.resize(0);
        todo_count_.store(0, std::memory_order_release);
        generation_.fetch_add(1, std::memory_order_release);
        failure.swap(failure_);
    }
    if (failure) std::rethrow_exception(failure);
}

c_task_mgr* get_task_mgr(const char* name) {
    static const int processors = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return static_cast<int>(info.dwNumberOfProcessors);
    }();
    if (processors <= 1) return nullptr;
    if (name && std::strcmp(name, "update") == 0) return nullptr;
    if (!g_task_mgr.load()) g_task_mgr.store(new c_task_mgr(processors - 1));
    return g_task_mgr.load();
}

void* locked_malloc(size_t size) {
    c_task_mgr* mgr = g_task_mgr.load();
    if (!mgr || !mgr->running()) return std::malloc(size);
    section_lock lock(&mgr->memory_lock_);
    return std::malloc(size);
}

void* locked_calloc(size_t size) {
    c_task_mgr* mgr = g_task_mgr.load();
    if (!mgr || !mgr->running()) return std::calloc(size, 1);
    section_lock lock(&mgr->memory_lock_);
    return std::calloc(size, 1);
}

void locked_free(void* p) {
    c_task_mgr* mgr = g_task_mgr.load();
    if (!mgr || !mgr->running()) {
        std::free(p);
        return;
    }
    section_lock lock(&mgr->memory_lock_);
    std::free(p);
}

}  // namespace paint
