#pragma once
// The listener a tool gives the picture with its running command, and the controller's path
// commit: while a multi-click path is being built, the picture holds the curve command as its
// command listener, so that starting any other command first turns the pending path into a
// stroke, a fill, a selection or a vector object.
//
// Multi-click paths. A polyline or bezier press appends a node to the picture's work sub-path under
// command 36003 or 36007 with the controller's c_curve_command as the picture's listener,
// remembering the tool that started the path; Enter, a ctrl press, a tool object's finish or any
// other command starting on the picture commits it with that tool and its brush (pressures tapering
// to 0.01 at both ends), then drops the work path and ends the command. Curve, polygon and
// curve-ruler nodes are clicked into the same work sub-path under command 36004; smooth nodes take
// their handles from their neighbours (calc_smooth_handles), the hover bending the last segment
// toward the pointer. Releasing shift commits a curve ruler: a copy goes into the picture's ruler
// path (Pic::add_ruler_subpath), which the engine snaps to, and the work path is dropped. The image
// trace keeps the user's nodes in its own sub-path and shows a fitted copy as the work sub-path:
// each segment's first handle is moved to where 32 fixed-point samples of the composite are
// darkest; its commit subdivides the fitted path, gives each node a pressure from the darkness
// around it and strokes it. The stroke trace keeps the stroke it follows as a pointer it only
// compares, and checks that a layer still holds it before reading its points.
#include <cstdint>

#include "paint/seams/command_recorder.h"

namespace paint {

class CanvasView;
class Pic;
class SubPath;
class c_ctools;

// A command listener (the picture's CommandRecorder): told of every other command that starts.
class c_command : public CommandRecorder {
public:
    // Another command id starts; nothing in the base.
    virtual void on_command(int32_t /*id*/) {}
    void command_started(int32_t id, CommandRecorder* /*recorder*/) final { on_command(id); }
};

class c_curve_command : public c_command {
public:
    // Commits the pending path for every id but those under which paths are built: 36003
    // polyline, 36004 curve ruler and node editing, 36007 bezier and trace.
    void on_command(int32_t id) override;
    // Turns the picture's work sub-path into what the path's tool makes of it, then drops the
    // work path and ends the running command.
    void commit();
    // Remembers the tool (and the shape and vector-shape modes) of the press that starts the
    // work sub-path: every commit of that path uses them, whichever tool is current when it comes.
    void remember_path_tool(const SubPath* path, int32_t tool, int32_t shape_mode, int32_t vector_shape_mode);

    CanvasView* view = nullptr;
    Pic* pic = nullptr;
    uint8_t ruler_mode = 0;   // set by the curve-ruler tool while the path is a ruler
    c_ctools* owner = nullptr;
    // The path, its tool and modes; tool 0 while no path remembers one.
    const SubPath* path = nullptr;
    int32_t path_tool = 0;
    int32_t path_shape_mode = 0;
    int32_t path_vector_shape_mode = 0;

private:
    void stroke_path(int tool);
    void fill_or_select_path(int shape_mode);
    void add_vector_object();
    void end_commit();
};

}  // namespace paint
