#pragma once
// The tool objects: small objects of the controller to which the canvas view forwards press,
// drag, release, hover and finish for the stroke and shape tools that keep a current object
// across a gesture. Each runs operations of its controller; the base's operations do nothing.
// The canvas view sets the surface, view and owner each time it makes an object current.
#include <cstdint>

class TCanvas;

namespace paint {

class CanvasView;
class c_ctools;

class c_ctool {
public:
    c_ctool() = default;
    virtual ~c_ctool() = default;
    c_ctool(const c_ctool&) = delete;
    c_ctool& operator=(const c_ctool&) = delete;

    virtual void press(int /*x*/, int /*y*/, int /*flags*/) {}
    virtual void drag(int /*x*/, int /*y*/) {}
    virtual void release(int /*x*/, int /*y*/, int /*flags*/) {}
    virtual void hover(int /*x*/, int /*y*/, int /*flags*/) {}
    // Commits what is pending before the tool changes.
    virtual void finish() {}

    TCanvas* surface = nullptr;
    CanvasView* view = nullptr;
    c_ctools* owner = nullptr;
};

class c_freehand_tool : public c_ctool {
public:
    void press(int x, int y, int flags) override;
    void drag(int x, int y) override;
    void release(int x, int y, int flags) override;
};

class c_circle_tool : public c_ctool {
public:
    void press(int x, int y, int flags) override;
    void drag(int x, int y) override;
    void release(int x, int y, int flags) override;
};

class c_rect_tool : public c_ctool {
public:
    void press(int x, int y, int flags) override;
    void drag(int x, int y) override;
    void release(int x, int y, int flags) override;
};

class c_rect2_tool : public c_ctool {
public:
    void press(int x, int y, int flags) override;
    void hover(int x, int y, int flags) override;
};

class c_curve_tool : public c_ctool {
public:
    void press(int x, int y, int flags) override;
    void drag(int x, int y) override;
    void release(int x, int y, int flags) override;
    void finish() override;
};

class c_poly_tool : public c_ctool {
public:
    void press(int x, int y, int flags) override;
    void drag(int x, int y) override;
    void release(int x, int y, int flags) override;
    void finish() override;
};

class c_vec_curve_tool : public c_ctool {
public:
    void press(int x, int y, int flags) override;
};

class c_vec_freehand_tool : public c_ctool {
public:
    void press(int x, int y, int flags) override;
    void drag(int x, int y) override;
    void release(int x, int y, int flags) override;
};

class c_vec_brush_move : public c_ctool {
public:
    void press(int x, int y, int flags) override;
    void drag(int x, int y) override;
    void release(int x, int y, int flags) override;

    // 0: the press came with shift, 1: with ctrl.
    int32_t mode = 0;
};

class c_vec_trace_tool : public c_ctool {
public:
    void press(int x, int y, int flags) override;
    void drag(int x, int y) override;
    void release(int x, int y, int flags) override;
};

}  // namespace paint
