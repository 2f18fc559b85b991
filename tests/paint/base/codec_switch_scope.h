#pragma once
// Sets one of the engine's process-wide codec switches (use_wide_packbits, use_wide_tile_codec)
// for a scope and puts the previous setting back after it, also when a failed assertion leaves
// the test early.
#include "paint/base/c_stream.h"

template <bool (*use_wide)(bool)>
class codec_switch_scope {
public:
    explicit codec_switch_scope(bool wide) : before_(use_wide(wide)) {}
    ~codec_switch_scope() { use_wide(before_); }
    codec_switch_scope(const codec_switch_scope&) = delete;
    codec_switch_scope& operator=(const codec_switch_scope&) = delete;

private:
    bool before_;
};

// Scans 64 bytes a step for runs (where the processor has AVX-512) or eight.
using wide_packbits_scope = codec_switch_scope<use_wide_packbits>;
