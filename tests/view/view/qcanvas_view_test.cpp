#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <cstring>

#include "paint/bitmap/dib.h"
#include "paint/bitmap/rgb_image.h"
#include "paint/picture/pic.h"
#include "paint/view/qcanvas_view.h"
#include "view/view/view_fixture.h"

namespace kv2 {
namespace {

QColor back_pixel(const QCanvasView& view, int x, int y) {
    const unsigned char* p = view.renderer->back()->pixel_ptr(x, y);
    return QColor(p[0], p[1], p[2]);
}

void paint_now(QCanvasView& view) {
    QImage target(view.width(), view.height(), QImage::Format_RGB888);
    QPainter painter(&target);
    view.renderer->full_paint(painter);
}

// In a window larger than the picture, the picture shows centred at 100 %: every pixel of it,
// its first and last rows and columns included, with grey 127 around.
TEST(QCanvasViewTest, ShowsThePicturesOwnPixelsCentredWithGreyAround) {
    random_picture picture(100, 70, 4);
    QCanvasView view(&picture.pic);
    view.QWidget::resize(200, 150);
    view.PicView::resize(200, 150);
    paint_now(view);
    const paint::c_dib24* composite = picture.pic.composite_dib();
    const int left = 50, top = 40;  // 100 - 50 and 75 - 35
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x) {
            const unsigned char* p = composite->pixel_ptr(x + 1, y + 1);
            // White at full weight comes out as 253: every channel loses what 65025 / 65536 takes.
            const auto scaled = [](int v) { return (v * 65025) >> 16; };
            ASSERT_EQ(back_pixel(view, left + x, top + y), QColor(scaled(p[2]), scaled(p[1]), scaled(p[0]))) << x << "," << y;
        }
    for (const QPoint& outside : {QPoint(left - 1, top), QPoint(left + 100, top), QPoint(left, top - 1), QPoint(left, top + 70)})
        EXPECT_EQ(back_pixel(view, outside.x(), outside.y()), QColor(127, 127, 127));
    // The mouse changes nothing; a later change of the picture shows only after a resize.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(60, 60));
    std::memset(picture.pic.composite->pixel_ptr(1, 1), 0, 3);
    paint_now(view);
    EXPECT_NE(back_pixel(view, left, top), QColor(0, 0, 0));
}

TEST(QCanvasViewTest, WhiteIs253AndNoPictureIsGrey187) {
    random_picture picture(64, 64, 5);
    picture.pic.composite->fill_rgb(255, 255, 255);
    QCanvasView view(&picture.pic);
    view.QWidget::resize(64, 64);
    view.PicView::resize(64, 64);
    paint_now(view);
    EXPECT_EQ(back_pixel(view, 10, 10), QColor(253, 253, 253));
    QCanvasView empty(nullptr);
    empty.QWidget::resize(30, 20);
    empty.PicView::resize(30, 20);
    QImage target(30, 20, QImage::Format_RGB888);
    target.fill(Qt::black);
    QPainter painter(&target);
    empty.renderer->full_paint(painter);
    painter.end();
    EXPECT_EQ(target.pixelColor(29, 19), QColor(187, 187, 187));
    EXPECT_EQ(empty.renderer->back(), nullptr);
}

}  // namespace
}  // namespace kv2
