#pragma once
// Processor count, threads, events, waiting and critical sections.
#include "platform/win32_types.h"

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
typedef SYSTEM_INFO* LPSYSTEM_INFO;

// Fills the page size and the number of processors this process may run on (replaceable in
// tests, platform/test_hooks.h); the other fields are 0.
void GetSystemInfo(LPSYSTEM_INFO info);

// The id of this process, which no other running process shares.
DWORD GetCurrentProcessId();

// The processor the calling thread runs on at this moment, counted from 0.
DWORD GetCurrentProcessorNumber();

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

// Starts the thread at once (creation flags are ignored). The handle becomes signalled when the
// thread has returned; closing it does not stop the thread.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creation_flags, LPDWORD thread_id);

// An unnamed event (the name is ignored). A manual-reset event stays signalled until reset and
// releases every waiter; an auto-reset event releases one waiter and resets itself.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manual_reset, BOOL initial_state, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Releases the threads waiting at this moment (all of them for a manual-reset event, one for
// an auto-reset event) and leaves the event not signalled; later waiters are not released.
BOOL PulseEvent(HANDLE event);

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Waits for an event or a thread, up to the time in milliseconds or INFINITE.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);

// A recursive lock: the owning thread may enter again and must leave as often.
struct CRITICAL_SECTION {
    void* lock;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
