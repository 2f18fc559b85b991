/*
 * Keeps one receiver function and passes tips to it. Installing hands the old receiver back, so a
 * caller can restore it later.
 */
#include "paint/seams/engine_tip_source.h"

#include <utility>

namespace {

engine_tip_receiver& receiver() {
    static engine_tip_receiver installed;
    return installed;
}

}  // namespace

engine_tip_receiver set_engine_tip_receiver(engine_tip_receiver next) {
    return std::exchange(receiver(), std::move(next));
}

bool brush_engine_exists() { return static_cast<bool>(receiver()); }

void engine_set_tip_source(paint::BrushBitmap* tip) {
    if (receiver()) receiver()(tip);
}
