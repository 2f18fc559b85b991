#pragma once
// The one-shot interaction modes of a canvas view that set the brush symmetry with the mouse:
// the centre of rotational symmetry and the mirror axis. An armed mode takes the view's mouse
// before anything else and ends itself after its release or right release.
#include <string>

namespace paint {

class CanvasView;

class c_ui_mode {
public:
    virtual ~c_ui_mode() = default;
    virtual void press(int /*x*/, int /*y*/, int /*flags*/) {}
    virtual void drag(int /*x*/, int /*y*/, int /*flags*/) {}
    virtual void release(int /*x*/, int /*y*/, int /*flags*/) {}
    virtual void right_press(int /*x*/, int /*y*/, int /*flags*/) {}
    virtual void right_drag(int /*x*/, int /*y*/, int /*flags*/) {}
    virtual void right_release(int /*x*/, int /*y*/, int /*flags*/) {}
    // The hint shown while the mode is armed.
    virtual std::string prompt_text() const { return {}; }

    CanvasView* view = nullptr;
};

// Sets the view's rotational-symmetry centre: it follows the pressed button; a right click puts
// it back in the middle of the picture.
class c_ui_mode_set_rot_center : public c_ui_mode {
public:
    void press(int x, int y, int flags) override;
    void drag(int x, int y, int flags) override;
    void release(int x, int y, int flags) override;
    void right_release(int x, int y, int flags) override;
    std::string prompt_text() const override;
};

// Sets the mirror axis: the press places its anchor, the release its direction (a click keeps
// the direction); a right click puts it back down the middle of the picture.
class c_ui_mode_set_mirror : public c_ui_mode {
public:
    void press(int x, int y, int flags) override;
    void release(int x, int y, int flags) override;
    void right_release(int x, int y, int flags) override;
    std::string prompt_text() const override;
    // Anchor at (picture width / 2, 0), straight down.
    void reset(int picture_width);

    double axis_anchor[2] = {0, 0};  // picture coordinates
    double axis_second[2] = {0, 0};  // the release point of the last drag
    double axis_angle = 0;           // radians; 0 runs straight down the picture
};

}  // namespace paint
