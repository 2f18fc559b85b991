#pragma once
// Takes every pooled full-size buffer out of a manager's pool for the scope, so that the next
// buffer a test's subject needs comes from the (failing) allocator.
#include <memory>
#include <vector>

#include "paint/tiles/tile.h"

template <class Mgr>
class DrainedPool {
public:
    explicit DrainedPool(Mgr* mgr) : mgr_(mgr)
    {
        while (mgr_->free_count(paint::TILE_FULL) > 0) {
            held_.push_back(std::make_unique<typename Mgr::tile_type>());
            mgr_->attach(held_.back().get());
        }
    }
    ~DrainedPool()
    {
        for (auto& tile : held_)
            mgr_->detach(tile.get());
    }

private:
    Mgr* mgr_;
    std::vector<std::unique_ptr<typename Mgr::tile_type>> held_;
};
