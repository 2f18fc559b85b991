#include "platform/crt_rand.h"

#include <cstdint>

namespace kvplatform {
namespace {
// One generator for the process, like the C runtime's (the program draws only on the GUI thread).
uint32_t g_state = kCrtFirstState;
}  // namespace

int crt_rand() {
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

void crt_srand(unsigned seed) { g_state = seed; }

unsigned crt_rand_state() { return g_state; }

}  // namespace kvplatform
