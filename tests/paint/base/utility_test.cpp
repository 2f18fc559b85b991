/*
 * Pins down the edge cases of small free functions: number and text conversion, case and trimming,
 * tracing, message boxes, memory figures, colour widening and level mixing. Most checks are plain
 * calls with expected values. Where a function reaches the platform, the test installs a handler
 * or source of its own, makes the call, and then puts the previous one back, because that hook
 * outlives the test.
 */
#include "paint/base/utility.h"
#include "paint/blend/alpha_mix.h"

#include "platform/test_hooks.h"
#include "platform/win32_msgbox.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

// A comparison with NaN is false, so a choice like `a > b ? a : b` falls through to the second
// argument: (nan, 1.0) gives 1.0 and (1.0, nan) gives NaN. Swapping the operands inside these
// functions would change the results.
TEST(Utility, MinMaxWithNaNGiveTheSecond) {
    EXPECT_EQ(max_int(-3, 2), 2);
    EXPECT_EQ(min_int(-3, 2), -3);
    EXPECT_EQ(max_uint(0xFFFFFFFFu, 1u), 0xFFFFFFFFu);
    EXPECT_EQ(min_uint(0xFFFFFFFFu, 1u), 1u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(max_double(nan, 1.0), 1.0);
    EXPECT_TRUE(std::isnan(max_double(1.0, nan)));
    EXPECT_EQ(min_double(nan, 1.0), 1.0);
    EXPECT_TRUE(std::isnan(min_double(1.0, nan)));
    EXPECT_EQ(max_double(2.5, 1.0), 2.5);
}

TEST(Utility, NumbersToText) {
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(int_to_string(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(int_to_string(1234567), "1234567");
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.10000000000000001"},
        {400.0, "400"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {1e300, "1.0000000000000001e+300"},
    };
    for (const Case& c : cases) EXPECT_EQ(double_to_string(c.value), c.text);
    // Seventeen significant digits are enough to get the same double back; the last value is the
    // smallest denormal, where a lost digit could give zero.
    for (double v : {0.1, 1.0 / 3.0, 6.02214076e23, -4.9e-324})
        EXPECT_EQ(string_to_double(double_to_string(v)), v);
}

TEST(Utility, TextToNumbersTakesTheWholeText) {
    EXPECT_EQ(string_to_int("+12"), 12);
    EXPECT_EQ(string_to_int("-0"), 0);
    EXPECT_EQ(string_to_int("-2147483648"), -2147483647 - 1);
    // The whole text must be a decimal number in range: 2147483648 is one above the largest int,
    // and a lone sign has no digits.
    for (const char* bad : {" 1", "1 ", "1.0", "", "2147483648", "0x10", "-"})
        EXPECT_THROW(string_to_int(bad), boost::bad_lexical_cast) << bad;
    EXPECT_EQ(string_to_double("-1.5e3"), -1500.0);
    EXPECT_TRUE(std::isnan(string_to_double("nan")));
    EXPECT_TRUE(std::isinf(string_to_double("inf")));
    for (const char* bad : {"", "1.5x", " 2", "e5"})
        EXPECT_THROW(string_to_double(bad), boost::bad_lexical_cast) << bad;
}

TEST(Utility, CaseAndTrim) {
    EXPECT_EQ(to_upper("f1"), "F1");
    EXPECT_EQ(to_lower("AbC.PNG"), "abc.png");
    // The trail bytes 0x61 and 0x41 are also the codes of "a" and "A". Changing case byte by byte
    // would turn the first character into the second, so a lead byte must protect the byte after
    // it.
    const std::string sjis = "\x83\x61\x83\x41\x95\x5C";  // lead bytes followed by ASCII-range trail bytes
    EXPECT_EQ(to_upper(sjis), sjis);
    // Bytes above 0x7F stay as they are too; Latin-1 rules would turn 0xC0 into 0xE0.
    EXPECT_EQ(to_lower("\x82\xA0\xC0\xE9"), "\x82\xA0\xC0\xE9");
    EXPECT_EQ(trim("\t a=b \r\n"), "a=b");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim("\va\v"), "\va\v");  // only tab, LF, CR and space
}

TEST(Utility, DebugTrace) {
    kvplatform::clear_trace_buffer();
    debug_print("a");
    debug_print_line("b");
    debug_print_int(-5);
    EXPECT_EQ(kvplatform::trace_buffer(), "ab\n-5\n");
}

TEST(Utility, NativeMessageBoxGoesThroughTheHandler) {
    std::string seen;
    // The handler holds a reference to `seen`, so it must be replaced before this test returns.
    auto previous = kvplatform::set_message_box_handler([&](HWND owner, const char* text, const char* caption, UINT type) {
        EXPECT_EQ(owner, nullptr);
        seen = std::string(caption) + ":" + text + ":" + std::to_string(type);
        return IDCANCEL;
    });
    EXPECT_EQ(native_message_box("text", "cap", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(seen, "cap:text:1");
    kvplatform::set_message_box_handler(previous);
}

TEST(Utility, MemoryStatusKeepsTheLow32Bits) {
    auto previous = kvplatform::set_memory_status_source([](MEMORYSTATUS* s) {
        s->dwMemoryLoad = 42;
        // Only the low half survives: 2^32 + 5 becomes 5. The fields are signed, so 0xFFFFFFFF
        // below reads back as -1.
        s->dwTotalPhys = (SIZE_T(1) << 32) + 5;
        s->dwAvailPhys = 3;
        s->dwTotalPageFile = 4;
        s->dwAvailPageFile = 0xFFFFFFFFu;
        s->dwTotalVirtual = 6;
        s->dwAvailVirtual = 7;
    });
    memory_status m;
    EXPECT_EQ(get_memory_status(m), 7);
    EXPECT_EQ(m.memory_load, 42);
    EXPECT_EQ(m.total_phys, 5);
    EXPECT_EQ(m.avail_phys, 3);
    EXPECT_EQ(m.total_page_file, 4);
    EXPECT_EQ(m.avail_page_file, -1);
    EXPECT_EQ(m.total_virtual, 6);
    kvplatform::set_memory_status_source(previous);
}

TEST(Utility, WidenRgb) {
    const uint8_t rgb[3] = {255, 128, 0};
    uint16_t out[3];
    widen_rgb_to_u16(rgb, out);
    // Each channel is multiplied by 256, so 255 gives 65280 and not 65535.
    EXPECT_EQ(out[0], 65280);
    EXPECT_EQ(out[1], 32768);
    EXPECT_EQ(out[2], 0);
}

TEST(Utility, AlphaMixUpdate) {
    alpha_mix m{300, 3, 1000, 0, 0};
    alpha_mix_update(m);
    // The average 300 / 3 = 100 gets weight 5 and the old level weight 26, out of 32: (26000 +
    // 500) / 32 = 828. Sum and count then start again from zero.
    EXPECT_EQ(m.level, 828);
    EXPECT_EQ(m.sum, 0);
    EXPECT_EQ(m.count, 0);
    // A count of zero leaves no average to take, so the sum and the level stay untouched.
    alpha_mix idle{300, 0, 1000, 2, 3};
    alpha_mix_update(idle);
    EXPECT_EQ(idle.sum, 300);
    EXPECT_EQ(idle.level, 1000);
    alpha_mix truncates{-7, 2, -10, 3, 1};  // every division truncates toward zero
    alpha_mix_update(truncates);
    // -7 / 2 gives -3, not -4, and -272 / 32 gives -8, not -9; shifts in place of divisions would
    // round down instead.
    EXPECT_EQ(truncates.level, (-260 + 3 + -3 * 5) / 32);
}

TEST(Utility, OwnedObjectsAndIdentity) {
    struct counted {
        explicit counted(int& alive) : alive(alive) { ++alive; }
        virtual ~counted() { --alive; }
        int& alive;
    };
    int alive = 0;
    counted* owner = new counted(alive);
    delete_owned_object(&owner);
    EXPECT_EQ(alive, 0);
    // The pointer now dangles: a caller must not use it or delete through it again.
    EXPECT_NE(owner, nullptr);  // left as it was
    counted* none = nullptr;
    delete_owned_object(&none);
    int x = 0;
    EXPECT_EQ(return_argument(&x), &x);
}
