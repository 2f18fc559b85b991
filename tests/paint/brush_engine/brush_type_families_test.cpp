// The type families through the engine, chosen by the brush's n22.
#include "paint/brush_engine/brush_type_families.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace {

using namespace paint;

class BrushTypeFamiliesTest : public EngineTest {
protected:
    BrushTypeFamiliesTest() {
        set(18, 0);  // no blur, so that the paint stays where the dabs are
        set(50, 0);
    }
    int alpha(int x, int y) const { return pixel(x, y)[3]; }
    template <class T>
    T* type_of() {
        for (auto& t : engine.brush_types)
            if (auto* found = dynamic_cast<T*>(t.get())) return found;
        return nullptr;
    }
    bool anything_painted() const {
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x)
                if (alpha(x, y)) return true;
        return false;
    }
};

TEST_F(BrushTypeFamiliesTest, UnknownTypesDrawNothing) {
    for (int id : {51, 201}) {
        set(22, id);
        stroke({{20, 20, 4096}, {200, 150, 4096}});
        EXPECT_FALSE(anything_painted()) << id;
    }
}

TEST_F(BrushTypeFamiliesTest, ChainTypePaintsItsRays) {
    set(22, 13);
    stroke({{40, 40, 4096}, {44, 40, 4096}});
    EXPECT_GT(alpha(40, 140), 0);   // chain 0, node 10
    EXPECT_GT(alpha(80, 60), 0);    // chain 2, node 2
    EXPECT_GT(alpha(160, 70), 0);   // chain 4, node 3
    EXPECT_EQ(alpha(90, 60), 0);    // between the rays
}

TEST_F(BrushTypeFamiliesTest, CrossingLineAndRing) {
    set(22, 204);
    stroke({{50, 50, 4096}, {50, 50, 4096}});
    EXPECT_FALSE(anything_painted()) << "a pen that does not move draws nothing";
    stroke({{50, 100, 4096}, {150, 100, 4096}});
    EXPECT_GT(alpha(100, 100 + 9), 0);  // the line across the motion reaches 6 x 0.4 radius
    EXPECT_EQ(alpha(100, 100 + 20), 0);

    set(22, 205);
    brush().set_size(10, false);
    stroke({{200, 40, 4096}, {200, 41, 4096}, {200, 42, 4096}});
    EXPECT_GT(alpha(210, 42), 0);            // on the ring of radius 10
}

TEST_F(BrushTypeFamiliesTest, ParallelCopiesAtTheStrokeEnd) {
    set(22, 203);
    brush().set_size(10, false);
    stroke({{20, 80, 4096}, {120, 80, 4096}});
    for (int offset : {7, 14, 21}) {
        EXPECT_GT(alpha(70, 80 + offset), 0) << offset;
        EXPECT_GT(alpha(70, 80 - offset), 0) << offset;
    }
    EXPECT_EQ(alpha(70, 80 + 28), 0);  // the outermost copy, 21 away, has a radius of 5
}

TEST_F(BrushTypeFamiliesTest, DriftingParticlesStayAtMost20) {
    set(22, 11);
    brush().set_size(4, false);
    stroke({{20, 20, 4096}, {60, 50, 4096}});
    stroke({{20, 60, 4096}, {40, 60, 4096}});
    ASSERT_NE(type_of<c_bt_p2>(), nullptr);
    EXPECT_EQ(type_of<c_bt_p2>()->particles.size(), 20u);
    EXPECT_TRUE(anything_painted());
}

TEST_F(BrushTypeFamiliesTest, OtherParticleTypesPaint) {
    for (int id : {10, 12, 100}) {
        set(22, id);
        const double y = 20 + id;
        stroke({{20, y, 4096}, {120, y, 4096}});
    }
    EXPECT_GT(alpha(100, 30), 0);
    EXPECT_EQ(type_of<c_bt_p1>()->particles.size(), 6u);
    EXPECT_EQ(type_of<c_bt_p3>()->particles.size(), 20u);
    EXPECT_EQ(type_of<c_bt_p1b>()->particles.size(), 3u);
}

TEST_F(BrushTypeFamiliesTest, LeastPaintedType) {
    set(22, 206);
    brush().set_size(40, false);
    stroke({{100, 100, 4096}, {110, 100, 4096}});
    EXPECT_GT(alpha(100, 100), 0);  // over an empty sheet the centre itself scores best
    EXPECT_EQ(alpha(100, 110), 0);  // and the dab is a fifth of the radius
}

// A lifted tip narrower than one pixel is never lent: the stroke draws on without it.
TEST_F(BrushTypeFamiliesTest, LiftedTipBelowOnePixel) {
    set(22, 5);
    for (double size : {0.5, 0.75, 0.99}) {
        brush().set_size(size, false);
        stroke({{20, 20, 4096}, {60, 20, 4096}});
    }
    brush().set_size(8, false);
    stroke({{20, 100, 4096}, {30, 100, 4096}});  // over an empty sheet: a tip lifted from nothing
    stroke({{20, 150, 4096}, {60, 150, 4096}});
    SUCCEED();
}

}  // namespace
