// Time, trace, memory and message boxes: the small services and their test seams.
#include "platform/test_hooks.h"
#include "platform/win32_memory.h"
#include "platform/win32_msgbox.h"
#include "platform/win32_time.h"
#include "platform/win32_trace.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

TEST(Win32Time, ClockIsMonotonicAndReplaceable) {
    // The declarators are initialised left to right, so a is read before b. With a = 0xFFFFFFFE
    // and b = 3, b - a is 5, while a step back of one would give 0xFFFFFFFF and fail.
    DWORD a = timeGetTime(), b = timeGetTime();
    EXPECT_LT(b - a, 0x80000000u);  // never goes back (unsigned difference, right across the wrap)
    auto previous = kvplatform::set_time_source([]() -> DWORD { return 0xFFFFFFF0u; });
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    // The source serves every later timeGetTime call in the process, so leaving the constant in
    // place would freeze the clock for the tests that follow.
    kvplatform::set_time_source(previous);
    EXPECT_NE(timeGetTime(), 0xFFFFFFF0u);
}

TEST(Win32Trace, DebugTextReachesTheBuffer) {
    kvplatform::clear_trace_buffer();
    OutputDebugStringA("load brush error\n");
    OutputDebugStringA(nullptr);
    OutputDebugStringA("x");
    // The null call adds nothing, and calls are joined without a separator: the only line break is
    // the one in the first text.
    EXPECT_EQ(kvplatform::trace_buffer(), "load brush error\nx");
    kvplatform::clear_trace_buffer();
    EXPECT_EQ(kvplatform::trace_buffer(), "");
}

TEST(Win32Memory, SystemStatusIsConsistent) {
    MEMORYSTATUS s;
    GlobalMemoryStatus(&s);
    EXPECT_EQ(s.dwLength, sizeof(s));
    EXPECT_GT(s.dwTotalPhys, 0u);
    EXPECT_LE(s.dwAvailPhys, s.dwTotalPhys);
    EXPECT_LE(s.dwMemoryLoad, 100u);
    EXPECT_GE(s.dwTotalPageFile, s.dwTotalPhys);
    EXPECT_LE(s.dwAvailVirtual, s.dwTotalVirtual);
}

TEST(Win32Memory, StatusSourceCanBeReplaced) {
    // This source fills two fields only. The checks below show that a field it leaves out reads as
    // zero, although s is uninitialised, and that dwLength is set without its help.
    auto previous = kvplatform::set_memory_status_source([](MEMORYSTATUS* s) {
        s->dwMemoryLoad = 90;
        s->dwTotalPhys = 1000;
    });
    MEMORYSTATUS s;
    GlobalMemoryStatus(&s);
    EXPECT_EQ(s.dwMemoryLoad, 90u);
    EXPECT_EQ(s.dwTotalPhys, 1000u);
    EXPECT_EQ(s.dwAvailPhys, 0u);
    EXPECT_EQ(s.dwLength, sizeof(s));
    kvplatform::set_memory_status_source(previous);
}

TEST(Win32Memory, GlobalBlocks) {
    // GHND combines GMEM_MOVEABLE and GMEM_ZEROINIT, which is why the block must be locked to get
    // an address and why its 44 bytes are expected to be zero.
    HGLOBAL h = GlobalAlloc(GHND, 44);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 44u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(p, p + 44), std::vector<unsigned char>(44, 0));
    // The second lock gives the same address and raises the lock count to 2. The unlocks below
    // take it to 1 (TRUE), then to 0 (FALSE), and the third finds it at 0 already.
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_FALSE(GlobalUnlock(h));  // was not locked
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_MAX), nullptr);
}

TEST(Win32MessageBox, HandlerSeesTheCallAndChoosesTheAnswer) {
    struct call {
        std::string text, caption;
        UINT type;
    };
    std::vector<call> calls;
    auto previous = kvplatform::set_message_box_handler([&](HWND, const char* text, const char* caption, UINT type) {
        calls.push_back({text, caption, type});
        return IDNO;
    });
    // Yes is the default button of MB_YESNO, so IDNO can only have come from the handler.
    EXPECT_EQ(MessageBoxA(nullptr, "question", "Kovral", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "question");
    EXPECT_EQ(calls[0].caption, "Kovral");
    EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION);
    kvplatform::set_message_box_handler(previous);
}

TEST(Win32MessageBox, WithoutAHandlerTheDefaultButtonAnswers) {
    auto previous = kvplatform::set_message_box_handler(nullptr);
    struct Case {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_ICONERROR, IDYES},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first
    };
    // MB_DEFBUTTON2 on Abort, Retry, Ignore picks the second button, so IDRETRY is expected. The
    // icon flag in the error case must not disturb the choice. The type is printed because all
    // cases share this line.
    for (const Case& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.answer) << c.type;
    kvplatform::set_message_box_handler(previous);
}
