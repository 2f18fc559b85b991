// The forms as the commands open them: a new picture, the canvas size, growing the selection,
// the web export checked by ImageMagick, and the progress window of a PSD load, whose stored
// place a plain Python key=value reader finds in "layout.cfg".
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <cstring>
#include <memory>

#include "app/app_fixture.h"
#include "app/commands/save_commands.h"
#include "app/commands/command_dispatcher.h"
#include "app/form_answers.h"
#include "app/forms/progress_form.h"
#include "app/forms/picture_size_forms.h"
#include "app/forms/save_dialogs.h"
#include "common/program_output.h"
#include "paint/bitmap/bitmap.h"
#include "paint/formats/safe_save.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"

namespace {

using namespace paint;

// One pixel of a layer as BGRA, 0 where the layer is empty.
uint32_t bgra_of(Layer* layer, int x, int y)
{
    // Tiles are 64 by 64 pixels of 4 bytes. The quotient by 64 picks the tile and the remainder
    // the pixel in it, so (10, 5) lies in tile (0, 0) at byte (5 * 64 + 10) * 4 = 1320.
    c_tile_rgba_read view(layer->base_tile(x / 64, y / 64));
    if (view.empty())
        return 0;
    uint32_t p = 0;
    // Copied rather than read through a cast pointer, so alignment does not matter. On a
    // little-endian machine the alpha byte lands in the top 8 bits, which is why callers shift by
    // 24 to get it.
    std::memcpy(&p, view.pixels() + ((y % 64) * 64 + x % 64) * 4, 4);
    return p;
}

// Writes straight into the tile with no undo record or repaint. The coordinates must lie inside
// the layer, since nothing is checked here.
void set_bgra(Pic& pic, Layer* layer, int x, int y, uint32_t bgra)
{
    Tile* tile = layer->base_tile(x / 64, y / 64);
    // A tile may have no buffer yet. A new one is cleared first, so that the pixels around the one
    // written read as transparent instead of whatever the memory held.
    if (!tile->has_data()) {
        pic.tile_mgr->alloc_tile_buffer(tile);
        std::memset(tile->data, 0, Tile::kFullBytes);
    }
    std::memcpy(tile->data + ((y % 64) * 64 + x % 64) * 4, &bgra, 4);
}

class FormCommandsTest : public testing::Test {
protected:
    FormCommandsTest() { fixture.start(); }
    // The runners are global and may hold lambdas that refer to a test's locals. This body runs
    // before the fixture member is destroyed, so no runner is left when the application goes down.
    ~FormCommandsTest() override
    {
        set_dialog_runner(nullptr);
        set_qt_file_runner(nullptr);
    }
    c_app0& app() { return *fixture.app; }

    AppFixture fixture;
};

TEST_F(FormCommandsTest, NewCommandMakesThePictureTyped)
{
    // The runner stands in for the user: it fills the form while the command waits for it, and
    // returning true presses OK. That is why modal_dialog_open() must be true in here.
    const scoped_dialog_runner runner(answer_form<c_new_image_dialog>([](c_new_image_dialog& f) {
        EXPECT_TRUE(modal_dialog_open());
        f.width_edit->setText("640");
        f.height_edit->setText("480");
        f.resolution_edit->setText("300");
        return true;
    }));
    dispatch_command(0x8201);
    Pic* pic = get_current_pic();
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->width, 640);
    EXPECT_EQ(pic->height, 480);
    EXPECT_EQ(pic->dpi(), 300);
    // The typed values are also kept in the parameters, apart from the picture itself.
    EXPECT_EQ(params::new_pic_width, 640);
    EXPECT_EQ(params::new_pic_height, 480);
    EXPECT_EQ(params::new_pic_resolution, 300.0);
}

TEST_F(FormCommandsTest, CanvasSizeMovesTheOldPixelsByTheLeftMargin)
{
    Pic* pic = app().new_picture(100, 80, 72, "");
    Layer* layer = pic->current_layer();
    // Opaque blue at the left edge, in the very column that the new margin has to push inwards.
    set_bgra(*pic, layer, 0, 5, 0xff0000ffu);
    const scoped_dialog_runner runner(answer_form<c_canvas_size_form>([](c_canvas_size_form& f) {
        f.left_edit->setText("10");
        return true;
    }));
    // The other three margins stay 0, so the width becomes 100 + 10 = 110 and the height stays 80.
    // The pixel at (0, 5) moves to (10, 5), and the uncovered column must have alpha 0.
    app().change_canvas_size(pic);
    EXPECT_EQ(pic->width, 110);
    EXPECT_EQ(pic->height, 80);
    EXPECT_EQ(bgra_of(layer, 10, 5), 0xff0000ffu);
    EXPECT_EQ(bgra_of(layer, 0, 5) >> 24, 0u);
}

TEST_F(FormCommandsTest, GrowCommandGrowsTheSelectionByTheAmount)
{
    Pic* pic = app().new_picture(60, 50, 72, "");
    // The twin gets the same 10 by 10 selection and is grown by a direct call, which gives the
    // expected mask for the command.
    Pic* twin = app().new_picture(60, 50, 72, "");
    for (Pic* p : {pic, twin}) {
        for (int y = 20; y < 30; ++y)
            std::memset(p->selection_mask()->row(y) + 20, 255, 10);
        // The mask bytes were written directly, so the flag that a selection exists has to be set
        // by hand.
        p->has_selection = 1;
    }
    // The command is sent without a picture, so the one to grow must be made current; the twin was
    // created after it.
    set_current_pic(pic);
    const scoped_dialog_runner runner(answer_form<c_select_expand_form>([](c_select_expand_form& f) {
        f.edit->setText("3");
        return true;
    }));
    dispatch_command(0x8610);
    twin->expand_selection(3);
    for (int y = 0; y < 50; ++y)
        ASSERT_EQ(std::memcmp(pic->selection_mask()->row(y), twin->selection_mask()->row(y), 60), 0) << y;
    // A check that does not lean on the twin: the square starts at row 20, so growing by 3 reaches
    // row 17 and leaves row 16 clear. It would fail if neither picture had grown.
    EXPECT_NE(pic->selection_mask()->row(17)[25], 0);
    EXPECT_EQ(pic->selection_mask()->row(16)[25], 0);
}

TEST_F(FormCommandsTest, WebExportAtHalfScaleWritesAHalfSizeJpeg)
{
    Pic* pic = app().new_picture(1000, 600, 72, "");
    const QString target = QString::fromStdString(fixture.native("web.jpg"));
    // Answers the file dialog with the target path. The lambda refers to a local, and the
    // fixture's destructor takes it out again.
    set_qt_file_runner([&](const qt_file_request&) -> std::optional<QString> { return target; });
    const scoped_dialog_runner runner(answer_form<c_save_web_form>([](c_save_web_form& f) {
        // findText gives -1 when the list has no such entry, which would leave no scale picked.
        f.scale_box->setCurrentIndex(f.scale_box->findText("50"));
        return true;
    }));
    ASSERT_TRUE(save_picture_for_web(app(), pic));
    // Half of 1000 by 600. The channels are merged so that an error from identify appears in the
    // failed comparison.
    EXPECT_EQ(program_output("identify", {"-format", "%m %w x %h", target}, QProcess::MergedChannels), "JPEG 500 x 300");
}

// Forwards to the application's progress window and notes what its label shows.
class WatchedPsdWindow : public PsdFormWindow {
public:
    // Takes over the real window, but only refers to the list, which must outlive it.
    WatchedPsdWindow(std::unique_ptr<PsdFormWindow> shown, QStringList& labels) : shown_(std::move(shown)), labels_(labels) {}
    // The text is forwarded first, so the label read afterwards is what the user would see and not
    // merely the string passed in. A hidden form adds nothing to the list.
    void show_text(const std::string& text) override
    {
        shown_->show_text(text);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<CPsdForm*>(widget); form && form->isVisible())
                labels_ << form->label->text();
    }
    void show_range(int minimum, int maximum) override { shown_->show_range(minimum, maximum); }
    void show_value(int value) override { shown_->show_value(value); }

private:
    std::unique_ptr<PsdFormWindow> shown_;
    QStringList& labels_;
};

TEST_F(FormCommandsTest, PsdLoadShowsEachLayerAndTheWindowKeepsItsPlace)
{
    {
        // The source picture lives in its own scope and is gone before the file is loaded again.
        Pic source(get_tile_mgr(), 32, 32);
        for (int i = 0; i < 30; ++i)
            source.new_layer(i)->name = "L" + std::to_string(i);
        ASSERT_TRUE(save_picture_file(&source, fixture.path("thirty.psd")));
    }
    QStringList labels;
    // Setting a maker returns the previous one. It is taken out here to be wrapped, and put back
    // after the load.
    psd_form_window_maker application_window = set_psd_form_window_maker(nullptr);
    ASSERT_TRUE(application_window);
    set_psd_form_window_maker([&] { return std::make_unique<WatchedPsdWindow>(application_window(), labels); });
    Pic* opened = app().open_picture(fixture.path("thirty.psd"));
    // Put back before the next ASSERT: a failing one returns from the test, and the wrapping maker
    // refers to locals that would then be gone.
    set_psd_form_window_maker(application_window);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->layer_count(), 30);
    // Exactly 30 entries together with the 30 different names below mean that each layer is shown
    // once. The order in which they load is left open.
    ASSERT_EQ(labels.size(), 30);
    labels.sort();
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(labels.contains(QString("L%1").arg(i))) << i;
    // The window must be destroyed with the end of the load, not just hidden.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<CPsdForm*>(widget), nullptr);

    fixture.stop();   // writes "layout.cfg"
    // Splits at the first '=' and prints '-' for a missing key, so a lost value shows up in its
    // position. Latin-1 accepts any byte, whatever other entries hold.
    const char* reader =
        "import sys\n"
        "pairs = dict(line.rstrip('\\r\\n').split('=', 1) for line in open(sys.argv[1], encoding='latin-1')\n"
        "             if '=' in line and not line.startswith('#'))\n"
        "print(' '.join(pairs.get('psd_form.' + k, '-') for k in ('left', 'top', 'width', 'height')))\n";
    EXPECT_EQ(program_output("python3", {"-c", reader, QString::fromStdString(fixture.native("config/layout.cfg"))},
                             QProcess::MergedChannels),
              "100 100 230 60");
}

}  // namespace
