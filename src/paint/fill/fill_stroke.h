#pragma once
// The brush-engine operations of the fill tools: the installed engine, or a stand-in that only
// brackets the picture's paint operation (its painting operations throw "nop"), and a scope
// that closes the stroke also when the painting fails.
#include "paint/seams/fill_engine.h"

namespace paint {

class Pic;

c_fill_engine& fill_engine();

class fill_stroke_scope {
public:
    fill_stroke_scope(Pic* picture, void* view, int tool);
    ~fill_stroke_scope() noexcept(false);
    fill_stroke_scope(const fill_stroke_scope&) = delete;
    fill_stroke_scope& operator=(const fill_stroke_scope&) = delete;

    c_fill_engine& engine;

private:
    int unwinding_ = 0;   // exceptions already in flight when the scope began
};

}  // namespace paint
