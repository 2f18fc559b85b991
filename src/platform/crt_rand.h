#pragma once
// The C runtime's pseudo-random generator, as the Microsoft C runtime computes it, so that
// random brush effects repeat exactly for the same seed on every machine.
namespace kvplatform {

// The generator's state when the process starts, as after crt_srand(1).
constexpr unsigned kCrtFirstState = 1;

// x = x * 214013 + 2531011 (mod 2^32); the result is bits 16..30 of x.
int crt_rand();
void crt_srand(unsigned seed);
// The generator's state: crt_srand of it continues the sequence from here.
unsigned crt_rand_state();

}  // namespace kvplatform

constexpr int KV_RAND_MAX = 0x7FFF;
