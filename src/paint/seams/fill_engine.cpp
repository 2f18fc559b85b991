/*
 * Keeps one engine pointer without owning it: replacing the engine never deletes the old one.
 */
#include "paint/seams/fill_engine.h"

namespace paint {

namespace {
c_fill_engine* g_engine = nullptr;
}

c_fill_engine* installed_fill_engine()
{
    return g_engine;
}

c_fill_engine* set_fill_engine(c_fill_engine* engine)
{
    c_fill_engine* old = g_engine;
    g_engine = engine;
    return old;
}

}  // namespace paint
