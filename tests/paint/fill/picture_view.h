#pragma once
// The fill drivers take the canvas view they act for and reach its picture through the
// canvas-view services, which the canvas views answer. Below the views a test stands in: the
// object's address serves as the view, and the services answer the picture it was made for.
#include "paint/seams/canvas_view_services.h"

class picture_view {
public:
    explicit picture_view(paint::Pic* pic) : previous_(canvas_view_hooks().picture)
    {
        shown = pic;
        canvas_view_hooks().picture = [](paint::CanvasView*) { return shown; };
    }
    ~picture_view()
    {
        canvas_view_hooks().picture = previous_;
        shown = nullptr;
    }
    picture_view(const picture_view&) = delete;
    picture_view& operator=(const picture_view&) = delete;

    // The stand-in view: never dereferenced as a view.
    paint::CanvasView* view() { return reinterpret_cast<paint::CanvasView*>(this); }

private:
    static inline paint::Pic* shown = nullptr;
    paint::Pic* (*previous_)(paint::CanvasView*);
};
