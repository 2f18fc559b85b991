#pragma once
// A brush manager published for a test or benchmark.
#include "paint/brush/brush_mgr.h"

// Runs a manager's life as the application does: published before init, deleted (which writes
// its files) before the pointer is cleared.
class PublishedBrushMgr {
public:
    PublishedBrushMgr() : mgr_(new paint::c_brush_mgr) {
        set_brush_mgr(mgr_);
        mgr_->init();
    }
    ~PublishedBrushMgr() { close(); }
    PublishedBrushMgr(const PublishedBrushMgr&) = delete;
    PublishedBrushMgr& operator=(const PublishedBrushMgr&) = delete;

    void close() {
        delete mgr_;
        mgr_ = nullptr;
        set_brush_mgr(nullptr);
    }
    paint::c_brush_mgr& operator*() const { return *mgr_; }
    paint::c_brush_mgr* operator->() const { return mgr_; }

private:
    paint::c_brush_mgr* mgr_;
};
