#pragma once
// A picture for the picture tests, and helpers that lay out folders in its list directly.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "paint/blend/blend_kernels.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"

// Builds a layer list from the top down: "F" an ordinary folder header, "P" a pass-through
// header, "E" an end marker, anything else a raster layer of that name.
inline void lay_out(paint::Pic& pic, std::initializer_list<const char*> top_down)
{
    for (const char* text : top_down) {
        const std::string name = text;
        paint::Layer* layer = pic.layers.insert_new_layer(0);
        layer->name = name;
        if (name[0] == 'F' || name[0] == 'P')
            layer->section_type = paint::SECTION_OPEN_FOLDER;
        if (name[0] == 'P') {
            layer->pass_through = 1;
            layer->blend_key = paint::blend_keys::pass;
        }
        if (name[0] == 'E')
            layer->section_type = paint::SECTION_FOLDER_END;
    }
}

class PicTest : public testing::Test {
protected:
    paint::Layer* named(const std::string& name) const
    {
        for (int i = 0; i < pic.layer_count(); ++i)
            if (pic.layer_at(i)->name == name)
                return pic.layer_at(i);
        return nullptr;
    }

    paint::Pic pic{get_tile_mgr(), 150, 100};
};
