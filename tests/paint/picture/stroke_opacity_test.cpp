#include "paint/picture/stroke_opacity.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using paint::StrokeMix;
using Px = std::array<uint8_t, 4>;   // B, G, R, A

Px mixed(Px stroke, const Px* before, int32_t v, StrokeMix mix, bool protect)
{
    paint::apply_stroke_opacity(stroke.data(), before ? before->data() : nullptr, 1, v, mix, protect);
    return stroke;
}

const Px kRedPx{0, 0, 255, 255};
const Px kBluePx{255, 0, 0, 255};
const Px kBlueTranslucentPx{255, 0, 0, 200};
const Px kWhitePx{255, 255, 255, 255};
const Px kBlackPx{0, 0, 0, 255};
const Px kGreyish{40, 90, 200, 255};

TEST(StrokeOpacity, HalfStrengthOverContent)
{
    const struct {
        const char* name;
        Px stroke;
        const Px* before;
        StrokeMix mix;
        bool protect;
        Px want;
    } cases[] = {
        // Half of the stroke over an opaque tile; alpha stays opaque either way.
        {"opaque", kRedPx, &kBluePx, StrokeMix::normal, false, {128, 0, 127, 255}},
        {"opaque protected", kRedPx, &kBluePx, StrokeMix::normal, true, {128, 0, 127, 255}},
        // Over translucent content the alpha grows, unless transparency is protected.
        {"translucent", kRedPx, &kBlueTranslucentPx, StrokeMix::normal, false, {112, 0, 142, 227}},
        {"translucent protected", kRedPx, &kBlueTranslucentPx, StrokeMix::normal, true, {112, 0, 142, 200}},
        // Without content: alpha scaled, or cleared when protected.
        {"no content", kRedPx, nullptr, StrokeMix::normal, false, {0, 0, 255, 127}},
        {"no content protected", kRedPx, nullptr, StrokeMix::normal, true, {0, 0, 255, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mixed(c.stroke, c.before, 128, c.mix, c.protect), c.want) << c.name;
}

TEST(StrokeOpacity, MultiplyAndScreenAtFullStrengthKeepTheirNeutralContent)
{
    // Multiplying onto white and screening onto black leave the stroke as it is (the screen's
    // rounding is exact at 0 and 255); a tile without content counts as white.
    EXPECT_EQ(mixed(kGreyish, &kWhitePx, 256, StrokeMix::multiply, false), kGreyish);
    EXPECT_EQ(mixed(kGreyish, nullptr, 256, StrokeMix::multiply, false), kGreyish);
    EXPECT_EQ(mixed(kRedPx, &kBlackPx, 256, StrokeMix::screen, false), kRedPx);
    // Multiply onto black gives black; screen onto white gives white.
    EXPECT_EQ(mixed(kGreyish, &kBlackPx, 256, StrokeMix::multiply, false), kBlackPx);
    EXPECT_EQ(mixed(kGreyish, &kWhitePx, 256, StrokeMix::screen, false), kWhitePx);
}

TEST(StrokeOpacity, InvisibleStrokeOverNothingStaysAsItIs)
{
    const Px faint{10, 20, 30, 1};
    const Px empty{0, 0, 0, 0};
    EXPECT_EQ(mixed(faint, &empty, 128, StrokeMix::normal, false), faint);
    EXPECT_EQ(mixed(Px{10, 20, 30, 0}, &empty, 256, StrokeMix::multiply, false), (Px{10, 20, 30, 0}));
}

}  // namespace
