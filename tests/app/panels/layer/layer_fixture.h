#pragma once
// A running application with one picture of a bottom layer "a", a folder "f" holding "b", and
// "c" on top, and the program's event filter on the application so that QTest's modifiers
// reach the panels as a person's keys do.
#include <QApplication>
#include <gtest/gtest.h>

#include "app/keys/key_state_sync.h"
#include "app/start/event_filter.h"
#include "app/window/window_manager.h"
#include "app/app_fixture.h"
#include "app/drag_to.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/tiles/tiles.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_views.h"

class LayerPanelTest : public testing::Test {
protected:
    LayerPanelTest()
    {
        fixture.start();
        fixture.app->ui_mgr->new_main_form(-1);
        qApp->installEventFilter(&key_filter);
        pic = fixture.app->new_picture(400, 100, 72, "");
        a = pic->layer_at(0);
        a->name = "a";
        pic->new_folder(1);           // end marker at 1, header at 2
        folder = pic->layer_at(2);
        folder->name = "f";
        b = pic->new_layer(2);        // inside the folder
        b->name = "b";
        c = pic->new_layer(4);
        c->name = "c";
        pic->set_current_layer(c);
        pic->clear_undo();
    }
    ~LayerPanelTest() override
    {
        qApp->removeEventFilter(&key_filter);
        // A click with modifiers leaves them held in the platform's key state: the next test
        // would see them.
        release_held_keys();
    }

    // The layer's pixels on tile (0, 0): every pixel of the rectangle gets the alpha.
    static void paint_alpha(paint::Pic* picture, paint::Layer* layer, int x0, int y0, int x1, int y1, uint8_t alpha)
    {
        {
            layer->image->base->alloc_tile(0, 0);
            paint::c_tile_rgba_view view(layer->image->base->tile(0, 0));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    uint8_t* p = view.pixels() + (y * 64 + x) * 4;
                    p[0] = p[1] = 0;
                    p[2] = 200;
                    p[3] = alpha;
                }
        }
        picture->invalidate_layer_tile(layer, 0, 0);
    }

    AppFixture fixture;
    paint::EventFilter key_filter;
    paint::Pic* pic = nullptr;
    paint::Layer* a = nullptr;
    paint::Layer* folder = nullptr;
    paint::Layer* b = nullptr;
    paint::Layer* c = nullptr;
};
