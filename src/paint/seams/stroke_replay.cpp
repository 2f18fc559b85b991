/*
 * Publishes one engine by pointer, without owning it.
 */
#include "paint/seams/stroke_replay.h"

namespace paint {

namespace {
CBrushEngine* g_replay_engine = nullptr;
}

CBrushEngine::~CBrushEngine()
{
    // Clears the pointer only if it is still this engine, so destroying a replaced engine leaves
    // its successor published.
    if (g_replay_engine == this)
        g_replay_engine = nullptr;
}

CBrushEngine* stroke_replay_engine()
{
    return g_replay_engine;
}

void set_stroke_replay_engine(CBrushEngine* engine)
{
    g_replay_engine = engine;
}

}  // namespace paint
