#include "paint/fill/fill_stroke.h"

#include <exception>

#include "paint/picture/pic.h"

namespace paint {

namespace {

class picture_bracket : public c_fill_engine {
public:
    void begin_stroke(CPicture* picture, void* view, int tool) override
    {
        picture->begin_paint(view, tool);
        picture_ = picture;
    }
    void end_stroke() override
    {
        // The pointer is cleared before end_paint, so a failure there leaves no picture behind for
        // a later refresh or end.
        CPicture* picture = picture_;
        picture_ = nullptr;
        if (!picture)
            return;
        picture->end_paint();
        picture->recomposite_all();
    }
    void refresh_picture() override
    {
        if (picture_)
            picture_->recomposite_all();
    }
    void fill_with_mask(const c_bitmap_shift<unsigned char>&, int, int, int, int, int, fill_kernel) override
    {
        throw "nop";
    }
    void fill_with_mask_textured(const c_bitmap_shift<unsigned char>&, int, int, int, int, int,
                                 const c_bitmap<unsigned char>&, fill_kernel) override
    {
        throw "nop";
    }
    const c_bitmap<unsigned char>* stroke_texture() override { return nullptr; }
    bool colours_from_texture() override { return false; }
    void draw_bezier_segment(pos2d, pos2d, pos2d, pos2d, double, double) override { throw "nop"; }

private:
    CPicture* picture_ = nullptr;
};

}  // namespace

c_fill_engine& fill_engine()
{
    static picture_bracket stand_in;
    c_fill_engine* engine = installed_fill_engine();
    return engine ? *engine : stand_in;
}

fill_stroke_scope::fill_stroke_scope(Pic* picture, void* view, int tool)
    : engine(fill_engine()), unwinding_(std::uncaught_exceptions())
{
    engine.begin_stroke(picture, view, tool);
}

fill_stroke_scope::~fill_stroke_scope() noexcept(false)
{
    // A count no higher than at the start means the scope is left normally, and a failure of
    // end_stroke may reach the caller. A higher count means unwinding, where a second exception
    // leaving the destructor would end the program.
    if (std::uncaught_exceptions() <= unwinding_) {
        engine.end_stroke();
        return;
    }
    try {
        engine.end_stroke();
    } catch (...) {
        // The failure already leaving is the one to report.
    }
}

}  // namespace paint
