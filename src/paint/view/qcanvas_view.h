#pragma once
// The display-only Qt canvas: a plain widget that shows a picture's composite at the view state
// set when the picture was attached (zoom 1, no rotation, no mirroring, centred), resampled into
// screen cells of 64 x 64 pixels once after every resize. It has no tools, ignores the mouse and
// does not follow later changes of the picture.
#include <QWidget>
#include <memory>
#include <vector>

#include "paint/picture/pic_listener.h"

class QPainter;

namespace paint {
class Pic;
}

namespace kv2 {

class RgbImage;

struct ViewCell {
    int rendered = 0;  // render level reached; 0 = not rendered
    int blitted = 0;   // the rendered level last copied to the back image
};

// The view's transform as the renderer reads it.
struct ViewTransform {
    double centre_x = 0, centre_y = 0;
    double angle = 0;
    double zoom = 1;
    bool mirror_x = false, mirror_y = false;
    int width = 0, height = 0;
};

// The state of a canvas view: a picture listener that ignores every notification.
class PicViewImpl : public paint::PicListener {
public:
    PicViewImpl() : paint::PicListener("kv2::PicViewImpl") {}

    paint::Pic* picture = nullptr;
    ViewTransform transform;
    double sin_a = 0, cos_a = 1;
    int cell_columns = 0, cell_rows = 0;
    std::vector<ViewCell> cells;
};

class PicView {
public:
    PicView();
    virtual ~PicView();
    PicView(const PicView&) = delete;
    PicView& operator=(const PicView&) = delete;

    virtual void on_resize(int /*width*/, int /*height*/) {}
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void request_update() = 0;
    virtual void repaint_now() = 0;
    virtual bool can_render() const = 0;

    void set_picture(paint::Pic* picture);
    void resize(int width, int height);
    void screen_to_picture(double x, double y, double out[2]);

    paint::Pic* picture() const { return impl_->picture; }
    ViewTransform transform() const { return impl_->transform; }
    int cell_columns() const { return impl_->cell_columns; }
    int cell_rows() const { return impl_->cell_rows; }
    // Null when either index lies outside the grid.
    ViewCell* cell(int column, int row) const;

private:
    std::unique_ptr<PicViewImpl> impl_;
};

class Renderer {
public:
    // Matches the images to the view at once.
    explicit Renderer(PicView* view);
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    virtual void match_images();
    virtual void on_view_resize() { match_images(); }
    virtual void render_cell(int column, int row, int level);

    void full_paint(QPainter& painter);
    void paint_area(int x, int y, int w, int h);
    void copy_block(double x, double y, int w, int h);

    const RgbImage* front() const { return front_.get(); }
    const RgbImage* back() const { return back_.get(); }

private:
    int image_width_ = 0, image_height_ = 0;
    std::unique_ptr<RgbImage> front_;
    std::unique_ptr<RgbImage> back_;
    PicView* view_;
};

class CanvasView : public PicView {
public:
    Renderer* renderer = nullptr;  // owned by the widget below
};

class QCanvasView : public QWidget, public CanvasView {
public:
    explicit QCanvasView(paint::Pic* picture);
    ~QCanvasView() override;

    void on_resize(int width, int height) override;
    int width() const override { return QWidget::width(); }
    int height() const override { return QWidget::height(); }
    void request_update() override { update(); }
    void repaint_now() override { repaint(); }
    bool can_render() const override { return true; }

protected:
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// Resamples the picture's composite into a block of the image at zoom and angle of the
// transform, starting at picture point (px, py) for the block's origin (x0, y0). Samples fall on
// pixel centres and read the picture's own pixels, at (X + 1, Y + 1) of the bordered composite;
// outside the picture is grey 127.
void resample_bilinear(const paint::Pic& picture, RgbImage& image, const ViewTransform& t, double px, double py,
                       int x0, int y0, int width, int height);

}  // namespace kv2
