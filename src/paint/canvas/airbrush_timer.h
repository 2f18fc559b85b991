#pragma once
// The timer of a freehand stroke with an airbrush-type brush: made at the press, deleted at the
// release. Its tick goes to the brush engine's current brush type; the brush types have no
// airbrush step, so nothing drives it yet.
namespace paint {

class c_ctools;

// A timer of the application's timer list.
class c_timer {
public:
    virtual ~c_timer() = default;
    virtual void on_timer(int tick) = 0;
};

class c_airbrush_timer : public c_timer {
public:
    explicit c_airbrush_timer(c_ctools* owner_) : owner(owner_) {}
    // Nothing without a brush engine or brush type, and nothing yet with one: the types have no
    // airbrush step.
    void on_timer(int tick) override;

    c_ctools* owner;
};

}  // namespace paint
