// Opening and making pictures, and the views that show them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <filesystem>

#include "app/base/app_dirs.h"
#include "app/base/app_text.h"
#include "paint/seams/app_listener.h"
#include "app/window/window_manager.h"
#include "app/app_fixture.h"
#include "app/forms/picture_size_forms.h"
#include "app/form_answers.h"
#include "paint/formats/psd_builder.h"  // the format tests' hand-made PSD files
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/tcui.h"
#include "paint/formats/safe_save.h"
#include "paint/view/pic_view.h"
#include "paint/view/view_services.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/paint_kinds.h"
#include "paint/tools/tool_data.h"
#include "paint/seams/app_registry.h"
#include "paint/seams/paint_kinds.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tools/tool_data.h"
#include "platform/win32_dialogs.h"

namespace {

using namespace paint;

// Exercises the life of pictures and views in a started application: opening, creating, making
// current, closing and the deletion in a later idle step. The tests write files into the fixture's
// folder, open them through the application and compare its lists of open and closed pictures and
// views, its recent lists and the messages the fixture collected. Dialogs and message boxes are
// answered by handlers installed for the test. Closing only moves a view, and with its last view
// the picture, to a closed list; pointers to them stay valid until on_idle runs.
class PicturesTest : public testing::Test {
protected:
    PicturesTest() { fixture.start(); }

    // A two-layer PSD in the folder; its program path.
    std::string psd(const std::string& tail)
    {
        // The picture is built directly on the tile manager and never passes through the
        // application, so it appears in neither the open pictures nor the recent files.
        Pic pic(get_tile_mgr(), 70, 40);
        pic.new_layer(0);
        pic.new_layer(1);
        // A failed save marks the test as failed but still returns the path, so the caller's open
        // fails as well.
        EXPECT_TRUE(save_picture_file(&pic, fixture.path(tail)));
        return fixture.path(tail);
    }

    AppFixture fixture;
    c_app0& app() { return *fixture.app; }
};

// Registers itself with the running application on construction, so it sees only the changes made
// after that point. It records the order of the calls, including a null picture when no view is
// current.
class CountingListener : public QAppListener {
public:
    void on_picture_changed(Pic* pic) override { pictures.push_back(pic); }
    void on_tool_changed(int tool) override { tools.push_back(tool); }
    std::vector<Pic*> pictures;
    std::vector<int> tools;
};

TEST_F(PicturesTest, PsdByExtensionInLowerCaseKeepsFolderAndName)
{
    const std::string path = psd("a.PSD");
    Pic* pic = app().open_picture(path);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->width, 70);
    EXPECT_EQ(pic->folder, fixture.path("") );
    EXPECT_EQ(pic->file_name, "a.PSD");
    // Of the two layers saved, the lowest index is current after loading.
    EXPECT_EQ(pic->current_layer(), pic->layer_at(0));
    EXPECT_EQ(app().current_view()->picture, pic);
    EXPECT_EQ(get_current_pic(), pic);
    ASSERT_EQ(app().recent_files->items.size(), 1);
    EXPECT_EQ(*app().recent_files->items[0], path);
    EXPECT_TRUE(fixture.messages.empty());
}

TEST_F(PicturesTest, TheSamePathFindsTheOpenPictureAndLetterCaseDoesNot)
{
    const std::string path = psd("b.psd");
    Pic* pic = app().open_picture(path);
    const std::string cwd = std::filesystem::current_path().string();
    // The working directory moves into the folder so that relative names reach the same file. It
    // is process-wide, so it is put back before anything is checked.
    std::filesystem::current_path(fixture.native(""));
    Pic* again = app().open_picture("b.psd");
    Pic* again_dotted = app().open_picture(".\\b.psd");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(again, pic);
    // Both spellings resolve to the full path of the open picture, so neither opens a second view.
    EXPECT_EQ(again_dotted, pic);
    EXPECT_EQ(app().open_views.size(), 1);
    // Relies on a file system that tells letter case apart: B.psd is a file of its own and opens
    // as a second picture.
    std::filesystem::copy_file(fixture.native("b.psd"), fixture.native("B.psd"));
    Pic* copy = app().open_picture(fixture.path("B.psd"));
    EXPECT_NE(copy, pic);
    EXPECT_EQ(app().open_pictures.size(), 2);
}

TEST_F(PicturesTest, ABareFileNameGetsTheFolderItWasFoundIn)
{
    psd("c.psd");
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(fixture.native(""));
    Pic* pic = app().open_picture("c.psd");
    std::filesystem::current_path(cwd);
    ASSERT_NE(pic, nullptr);
    // The caller gave no folder, so it is filled in from the working directory at the time of the
    // open; restoring that directory afterwards does not change it.
    EXPECT_EQ(pic->folder, fixture.path(""));
    EXPECT_EQ(pic->file_name, "c.psd");
}

// These names answer null without a message and without throwing, unlike the damaged files in the
// next test.
TEST_F(PicturesTest, WhatOpensNothing)
{
    fixture.write("x.kvi", "kvi");
    EXPECT_EQ(app().open_picture(fixture.path("x.kvi")), nullptr);
    EXPECT_EQ(app().open_picture(fixture.path("missing.psd")), nullptr);
    EXPECT_EQ(app().open_picture("debug_kv_devu"), nullptr);
    EXPECT_TRUE(app().open_pictures.empty());
    EXPECT_TRUE(fixture.messages.empty());
}

TEST_F(PicturesTest, ARejectedFileNamesItselfAndWhy)
{
    // The right signature gets the file as far as the reader, which then fails on the rest.
    fixture.write("broken.psd", "8BPS garbage");
    PsdBuilder masked;   // a layer mask with the extended fields, which the reader does not take
    PsdLayerSpec layer;
    // Top and left keep their defaults; with bottom 3 and right 4 the layer is 4 wide and 3 high,
    // matching the 4 by 3 planes below.
    layer.bottom = 3;
    layer.right = 4;
    for (int id : {0, 1, 2})
        layer.channels.push_back({id, channel_data(plane(4, 3, 'x'))});
    layer.mask = std::string(36, '\0');
    masked.layers.push_back(layer);
    masked.set_composite({'x', 'x', 'x'});
    fixture.write("masked.psd", masked.bytes());
    fixture.write("bad.png", "\x89PNG\r\n\x1a\nbroken");
    // open_picture passes the reader's error on as a thrown string; open_picture_reporting catches
    // it, shows a message and returns null. This direct call therefore adds nothing to the
    // messages counted below.
    EXPECT_THROW(app().open_picture(fixture.path("broken.psd")), const char*);
    EXPECT_EQ(open_picture_reporting(app(), fixture.path("broken.psd")), nullptr);
    EXPECT_EQ(open_picture_reporting(app(), fixture.path("masked.psd")), nullptr);
    EXPECT_EQ(open_picture_reporting(app(), fixture.path("bad.png")), nullptr);
    ASSERT_EQ(fixture.messages.size(), 3u);
    EXPECT_NE(fixture.messages[0].find("壊れています"), std::string::npos);
    EXPECT_NE(fixture.messages[0].find("broken.psd"), std::string::npos);
    EXPECT_NE(fixture.messages[1].find("対応していない"), std::string::npos);
    EXPECT_NE(fixture.messages[2].find("bad.png"), std::string::npos);
    // The message has to be longer than the path plus two characters, so it must hold a reason
    // besides the name.
    EXPECT_GT(fixture.messages[2].size(), fixture.path("bad.png").size() + 2);
    EXPECT_TRUE(app().open_pictures.empty());
    EXPECT_TRUE(app().open_views.empty());
}

// Sound files in colour modes the program does not hold, as ImageMagick writes them (CMYK and
// indexed): the reader's own box says why, and the open adds no second box calling them damaged.
// A damaged file still gets that message.
TEST_F(PicturesTest, AnUnsupportedColourModeIsToldOnceAndADamagedFileAsDamaged)
{
    const QString convert = "/usr/bin/convert";   // Debian's ImageMagick
    if (!QFileInfo::exists(convert))
        GTEST_SKIP() << "ImageMagick is not installed";
    // Writes through the native path, which the external tool understands, and returns the
    // program's own path to the same file.
    const auto magick = [&](const QStringList& arguments, const std::string& tail) {
        EXPECT_EQ(QProcess::execute(convert, arguments + QStringList{QString::fromStdString(fixture.native(tail))}), 0);
        return fixture.path(tail);
    };
    const std::string cmyk = magick({"-size", "8x8", "xc:red", "-colorspace", "CMYK", "-depth", "8"}, "cmyk.psd");
    const std::string indexed = magick({"-size", "8x8", "xc:red", "-type", "Palette"}, "indexed.psd");
    const std::string rgb = magick({"-size", "8x8", "xc:red", "-depth", "8"}, "rgb.psd");
    // The first 60 bytes of a valid file keep the signature but lose the picture data, which makes
    // it damaged and not unsupported.
    fixture.write("cut.psd", fixture.read("rgb.psd").substr(0, 60));
    const std::string cut = fixture.path("cut.psd");
    std::vector<std::string> boxes;   // caption: text
    // Captures the boxes list by reference, so the previous handler must be back before that list
    // goes out of scope. Texts arrive in code page 932 and are converted for comparison.
    const kvplatform::message_box_handler previous =
        kvplatform::set_message_box_handler([&](HWND, const char* text, const char* caption, UINT) {
            boxes.push_back(kvplatform::cp932_to_utf8(caption) + ": " + kvplatform::cp932_to_utf8(text));
            return IDOK;
        });
    const std::string unsupported = "ファイルオープンエラー: 対応していないモード";
    const struct {
        // Only a reference: the path strings above have to outlive the table.
        const std::string& path;
        std::vector<std::string> told;
    } cases[] = {
        {cmyk, {unsupported}},
        {indexed, {unsupported}},
        {cut, {"Kovral: ファイルが壊れています: " + kvplatform::shown_path(cut)}},
    };
    for (const auto& c : cases) {
        boxes.clear();
        EXPECT_EQ(open_picture_reporting(app(), c.path), nullptr) << c.path;
        // Compares the whole list, so a second box for the same file fails the test just as a
        // missing one does.
        EXPECT_EQ(boxes, c.told) << c.path;
    }
    kvplatform::set_message_box_handler(previous);
    // Shows that the refusals come from the colour mode, not from files this tool writes in
    // general.
    EXPECT_NE(app().open_picture(rgb), nullptr) << "the same picture in RGB opens";
}

TEST_F(PicturesTest, NewPictures)
{
    Pic* pic = app().new_picture(800, 800, 72, "");
    ASSERT_NE(pic, nullptr);
    // Resolutions are stored as fixed-point numbers with 16 fraction bits: 72 becomes 4718592.
    EXPECT_EQ(pic->resolution[0], 72 * 65536);
    EXPECT_EQ(pic->resolution[3], 72 * 65536);
    EXPECT_EQ(pic->layer_count(), 1);
    EXPECT_EQ(pic->current_layer()->name, ui_text("レイヤー1", "layer1"));
    EXPECT_EQ(pic->id, 1);
    EXPECT_EQ(pic->folder, "");
    // 30000 is the largest side accepted; one more is refused, for the width as for the height.
    EXPECT_NE(app().new_picture(10, 30000, 72, ""), nullptr);
    EXPECT_EQ(app().new_picture(10, 30001, 72, ""), nullptr);
    EXPECT_EQ(app().new_picture(30001, 10, 72, ""), nullptr);
    EXPECT_EQ(app().new_picture(-1, 10, 72, ""), nullptr);
    // Sizes that are negative or too large are refused silently; only a zero side produces a
    // message.
    EXPECT_TRUE(fixture.messages.empty());
    EXPECT_EQ(app().new_picture(0, 10, 72, ""), nullptr);
    EXPECT_EQ(app().new_picture(10, 0, 72, ""), nullptr);
    EXPECT_EQ(fixture.messages, (std::vector<std::string>{"幅が0です", "高さが0です"}));
    EXPECT_EQ(app().open_pictures.size(), 2);
    // The refused attempts used up no id: the second picture that was really made has id 2.
    EXPECT_EQ(app().open_pictures[1]->id, 2);
}

TEST_F(PicturesTest, NewPictureFormAndQuickNew)
{
    QString shown_width, shown_resolution;
    bool ok = true;
    // The runner fills in the form each time the dialog opens and returns ok, which is captured by
    // reference, so changing the variable later turns the same runner into a cancel.
    const scoped_dialog_runner runner(answer_form<c_new_image_dialog>([&](c_new_image_dialog& form) {
        shown_width = form.width_edit->text();
        shown_resolution = form.resolution_edit->text();
        form.width_edit->setText("120");
        form.height_edit->setText("90");
        form.resolution_edit->setText("150");
        return ok;
    }));
    Pic* pic = app().new_picture_dialog();
    EXPECT_EQ(shown_width, "800");
    EXPECT_EQ(shown_resolution, "72");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->width, 120);
    EXPECT_EQ(pic->resolution[0], 150 * 65536);
    // An accepted form stores its size in the settings, which the quick command reads next.
    EXPECT_EQ(params::new_pic_height, 90);
    Pic* quick = app().new_picture_quick();
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->width, 120);
    EXPECT_EQ(quick->height, 90);
    // Quick creation takes over the stored 120 by 90 but not the 150 typed for the resolution; it
    // stays at 72.
    EXPECT_EQ(quick->resolution[0], 72 * 65536);
    ok = false;
    // A cancelled form makes no picture.
    EXPECT_EQ(app().new_picture_dialog(), nullptr);
    EXPECT_EQ(params::new_pic_width, 120);
    EXPECT_TRUE(fixture.messages.empty());
}

TEST_F(PicturesTest, PluginNewPictureTakesTheFolder)
{
    const new_picture_description description{"D:\\art", "n.psd", 300};
    Pic* pic = new_picture_for_plugin(20, 20, &description);
    ASSERT_NE(pic, nullptr);
    // The folder is given without a trailing separator; one is added, as the other pictures'
    // folders have it and the file name can follow directly.
    EXPECT_EQ(pic->folder, "D:\\art\\");
    EXPECT_EQ(pic->file_name, "n.psd");
    EXPECT_EQ(pic->resolution[0], 300 * 65536);
    EXPECT_EQ(new_picture_for_plugin(0, 20, nullptr), nullptr);
}

TEST_F(PicturesTest, MakingTheCurrentViewCurrentAgainNotifiesOnly)
{
    CountingListener listener;
    Pic* a = app().new_picture(30, 30, 72, "");
    Pic* b = app().new_picture(30, 30, 72, "");
    c_view* view_b = app().current_view();
    ASSERT_EQ(view_b->picture, b);
    app().set_current_view(view_b);
    // Each new picture notifies once as its view becomes current; the repeated call notifies again
    // for b although nothing changed.
    EXPECT_EQ(listener.pictures, (std::vector<Pic*>{a, b, b}));
    EXPECT_EQ(app().open_views[1], view_b);
    app().set_current_view(app().open_views[0]);
    // The current view sits last in open_views: making the first one current moves a's view from
    // index 0 to 1 and b's to 0.
    EXPECT_EQ(app().open_views[1]->picture, a);
    app().set_current_view(nullptr);
    // With no current view the listeners are still told, with a null picture.
    EXPECT_EQ(listener.pictures.back(), nullptr);
    EXPECT_EQ(get_current_pic(), nullptr);
}

// The view made current is its picture's current view, the one that redraws the tiles a stroke
// changes; the other views of the picture are not, and a deleted view leaves none behind.
TEST_F(PicturesTest, TheCurrentViewIsItsPicturesCurrentViewUntilItGoes)
{
    Pic* pic = app().new_picture(30, 30, 72, "");
    c_view* first = app().current_view();
    EXPECT_EQ(pic_current_view(pic), first->canvas_view);
    // A second view of the same picture becomes current on opening and takes over as the picture's
    // current view.
    app().open_view(pic, 0);
    c_view* second = app().current_view();
    EXPECT_EQ(pic_current_view(pic), second->canvas_view);
    Pic* other = app().new_picture(30, 30, 72, "");
    EXPECT_EQ(pic_current_view(pic), second->canvas_view) << "another picture's view leaves it";
    EXPECT_EQ(pic_current_view(other), app().current_view()->canvas_view);
    app().set_current_view(first);
    EXPECT_EQ(pic_current_view(pic), first->canvas_view);
    // Only marks the view as closed; it is deleted by the on_idle call below, which must not
    // disturb the link to the second view.
    app().close_view(first);
    app().set_current_view(second);
    uint8_t done = 1;
    app().on_idle(&done);
    EXPECT_EQ(pic_current_view(pic), second->canvas_view);
    app().close_view(second);
    app().set_current_view(nullptr);
    app().on_idle(&done);
    EXPECT_EQ(pic_current_view(pic), nullptr);
}

TEST_F(PicturesTest, ClosingTheLastViewOfAPictureClosesIt)
{
    Pic* pic = app().new_picture(30, 30, 72, "");
    app().open_view(pic, 0);
    ASSERT_EQ(app().count_views_of_picture(pic), 2);
    app().close_view(app().open_views[0]);
    // One view is left, so the picture stays open; closing that one moves the picture to the
    // closed list too.
    EXPECT_EQ(app().open_pictures.size(), 1);
    EXPECT_TRUE(app().closed_pictures.empty());
    app().close_view(app().open_views[0]);
    EXPECT_TRUE(app().open_pictures.empty());
    ASSERT_EQ(app().closed_pictures.size(), 1);
    EXPECT_EQ(app().closed_views.size(), 2);
    uint8_t done = 1;
    // Cleared first, so that nothing current points at a view the idle step is about to delete.
    app().set_current_view(nullptr);
    app().on_idle(&done);
    EXPECT_TRUE(app().closed_pictures.empty());
    EXPECT_TRUE(app().closed_views.empty());
}

TEST_F(PicturesTest, HandlesAreNeverReused)
{
    Pic* first = app().new_picture(10, 10, 72, "");
    Pic* second = app().new_picture(10, 10, 72, "");
    Pic* third = app().new_picture(10, 10, 72, "");
    EXPECT_EQ(first->handle, 0);
    EXPECT_EQ(second->handle, 1);
    EXPECT_EQ(third->handle, 2);
    app().close_view(app().open_views[1]);
    // After the close, index 1 holds the third picture's view; making it current keeps the view
    // being deleted from being the current one.
    app().set_current_view(app().open_views[1]);
    uint8_t done = 1;
    app().on_idle(&done);
    EXPECT_EQ(get_picture_by_handle(1), nullptr);
    // The record of a deleted picture stays in the table, marked invalid and with a size of 0 by
    // 0, so an old handle finds a defined answer instead of another picture.
    EXPECT_TRUE(a_pic::is_invalid(app().handles.picture_record(1)));
    EXPECT_EQ(app().handles.picture_record(1)->width(), 0);
    EXPECT_EQ(app().handles.picture_record(1)->height(), 0);
    EXPECT_EQ(app().handles.picture_record(2)->width(), 10);
    EXPECT_EQ(get_picture_by_handle(2), third);
    // The free number 1 is passed over: the next handle is 3, one past the highest given out.
    EXPECT_EQ(app().new_picture(10, 10, 72, "")->handle, 3);
    // The canvas views of the four views, the second deleted with its view.
    EXPECT_EQ(get_canvas_by_handle(1), nullptr);
    EXPECT_EQ(get_canvas_by_handle(3), app().current_view()->canvas_view);
    // Canvas handles follow the same rule: the four views got 0 to 3, and number 1 stays empty
    // after its view is gone.
    EXPECT_EQ(canvas_handle_of(app().current_view()->canvas_view), 3);
}

TEST_F(PicturesTest, SetToolTellsTheListeners)
{
    CountingListener listener;
    app().set_tool(3);
    EXPECT_EQ(listener.tools, std::vector<int>{3});
    EXPECT_EQ(get_current_tool(), 3);
    // The tool also chooses the cursor: tool 3 goes with cursor 5.
    EXPECT_EQ(app().cursor_id, 5);
}

TEST(ListenerTest, AListenerMadeBeforeTheApplicationIsNeverCalled)
{
    AppFixture fixture;
    // No application exists yet, so there is nothing to register with, and starting one later does
    // not pick the listener up.
    CountingListener early;
    fixture.start();
    CountingListener late;
    fixture.app->set_tool(3);
    EXPECT_TRUE(early.tools.empty());
    EXPECT_EQ(late.tools, std::vector<int>{3});
}

TEST(RecentFilesTest, ElevenPicturesLeaveTheNewestTenOldestFirst)
{
    AppFixture fixture;
    fixture.start();
    std::vector<std::string> paths;
    for (int i = 0; i < 11; ++i)
        paths.push_back(fixture.png("p" + std::to_string(i) + ".png"));
    for (const std::string& path : paths)
        ASSERT_NE(fixture.app->open_picture(path), nullptr);
    // The list is written during shutdown, so the file can be compared only after this call.
    fixture.stop();
    std::string expected;
    // Opening p0 to p10 pushes p0 out. The other ten are joined by line breaks, with none after
    // p10.
    for (int i = 1; i < 11; ++i)
        expected += paths[size_t(i)] + (i < 10 ? "\r\n" : "");
    EXPECT_EQ(fixture.read("config/recent_files.txt"), expected);
}

TEST(RecentFilesTest, AFolderThatCannotBeWrittenEndsTheShutdownQuietly)
{
    AppFixture fixture;
    fixture.start();
    fixture.app->add_recent_file("x.psd");
    // Writing a file below that name turns recent_files.txt into a folder, so the shutdown cannot
    // write its list there and must still finish without throwing.
    fixture.write("config/recent_files.txt/blocker", "");   // a folder where the file should go
    EXPECT_NO_THROW(fixture.stop());
    EXPECT_EQ(fixture.app, nullptr);
    EXPECT_NE(fixture.read("config/recent_folders.txt").size(), 1u);
}

}  // namespace

namespace {

using namespace paint;

TEST_F(PicturesTest, TheOpenDialogRemembersItsFolder)
{
    const std::string png = fixture.png("Shown.png");
    fixture.write("x.kvi", "kvi");
    std::vector<kvplatform::file_dialog_request> asked;
    std::string answer = fixture.path("x.kvi");
    // Returns whatever answer holds at the time, so the test can choose another file between the
    // two dialogs.
    auto previous = kvplatform::set_file_dialog_handler([&](const kvplatform::file_dialog_request& request) {
        asked.push_back(request);
        return std::optional<std::string>(answer);
    });
    // A file of this kind opens nothing, yet its folder is remembered: the second request,
    // recorded before the second answer is given, already starts there.
    EXPECT_EQ(app().open_picture_dialog(), nullptr);
    answer = png;
    Pic* pic = app().open_picture_dialog();
    kvplatform::set_file_dialog_handler(previous);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->file_name, "Shown.png");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, kvplatform::utf8_to_cp932("開く"));
    ASSERT_EQ(asked[0].filters.size(), 1u);
    EXPECT_EQ(asked[0].filters[0].second, "*.psd;*.kvi;*.jpg;*.png;*.bmp");
    // The folder as Qt reports it, as the save dialogs keep theirs.
    const std::string folder = kvplatform::utf8_to_cp932(fixture.native("").substr(0, fixture.native("").size() - 1));
    EXPECT_EQ(asked[1].initial_folder, folder);
    EXPECT_EQ(*app().recent_folders->items[app().recent_folders->items.size() - 1], folder);
    EXPECT_TRUE(fixture.messages.empty());
}

TEST(AppFolderTest, CapitalLettersAreKept)
{
    // Checked before the override below, while the folder is still that of the executable.
    EXPECT_EQ(get_app_dir(), QCoreApplication::applicationDirPath());
    AppFixture fixture;
    QDir().mkpath(QString::fromStdString(fixture.native("Program Folder")));
    // Has to come before the start so that the lists are read from and written to this folder.
    // With letter case changed, the path would miss the folder on a file system that tells case
    // apart.
    set_app_dir_string(fixture.path("Program Folder"));
    fixture.start();
    fixture.app->add_recent_file("x.psd");
    fixture.stop();
    EXPECT_EQ(fixture.read("Program Folder/config/recent_files.txt"), "x.psd");
    EXPECT_EQ(get_plugin_dir_string(), fixture.path("Program Folder") + "\\plugin");
}

}  // namespace

namespace {

using namespace paint;

// Collects the views announced as changed, in order, so a test can tell whether a linked view was
// told as well.
class ViewListener : public QAppListener {
public:
    void on_view_changed(PicView* view) override { views.push_back(view); }
    std::vector<PicView*> views;
};

TEST_F(PicturesTest, LinkedViewsLoseTheirLinkToAClosedView)
{
    Pic* pic = app().new_picture(64, 64, 72, "");
    app().open_view(pic, 0);
    app().open_view(pic, 0);
    // The three views stand in opening order, so a, b and c are indexes 0, 1 and 2 until the close
    // below.
    CanvasView* a = app().open_views[0]->canvas_view;
    CanvasView* b = app().open_views[1]->canvas_view;
    CanvasView* c = app().open_views[2]->canvas_view;
    ASSERT_TRUE(a && b && c);
    a->linked_view = b;
    app().close_view(app().open_views[1]);
    // Closing clears links that point at the view at once, without waiting for the idle step.
    EXPECT_EQ(a->linked_view, nullptr);
    ViewListener listener;
    b->linked_view = a;   // b is closed now
    // Links both ways by hand to a view that is closed but not yet deleted. No idle step has run
    // since the close, so b can still be used.
    a->linked_view = b;
    on_view_transform_changed(a);
    // Only a is announced; the link to the closed view is dropped instead of followed.
    EXPECT_EQ(listener.views, std::vector<PicView*>{a});
    EXPECT_EQ(a->linked_view, nullptr);
    c->linked_view = a;
    on_view_transform_changed(c);
    // A link to a view that is still open survives the same call.
    EXPECT_EQ(c->linked_view, a);
}

}  // namespace

namespace {

using namespace paint;

TEST_F(PicturesTest, AHiddenLayerShowsTheHandToPaintingTools)
{
    Pic* pic = app().new_picture(32, 32, 72, "");
    c_view* view = app().current_view();
    ASSERT_NE(view->window, nullptr);
    app().set_tool(TOOL_BRUSH);
    EXPECT_EQ(view->window->cursor_id, 4);
    // The application's picture listener follows the layer's visibility.
    pic_layer_ops(pic)->set_visible(pic->current_layer(), 0);
    // The window shows 3, the hand's cursor, in place of the brush's 4 while the current layer is
    // hidden.
    EXPECT_EQ(view->window->cursor_id, 3);
    // A global option, switched on just for this call. It decides when the cursor is set, so the
    // window keeps 4 after the option is off again.
    params::hidden_layer_keeps_cursor = true;
    app().set_cursor_id(4);
    params::hidden_layer_keeps_cursor = false;
    EXPECT_EQ(view->window->cursor_id, 4);
    app().set_tool(TOOL_HAND);
    EXPECT_EQ(view->window->cursor_id, 3);
    app().set_tool(TOOL_MOVE);   // moving pixels edits the layer too
    EXPECT_EQ(view->window->cursor_id, 3);
    // The application keeps the tool's own cursor, 10, while the window shows the replacement, so
    // the right one can return later.
    EXPECT_EQ(app().cursor_id, 10);
    // Set directly on the layer, past the layer operations, so no listener hears of it; the window
    // changes only with the set_cursor_id call that follows.
    pic->current_layer()->visible = 1;
    app().set_cursor_id(10);
    EXPECT_EQ(view->window->cursor_id, 10);
    // A cursor file that is missing answers a null cursor; an id without a file the arrow.
    EXPECT_EQ(app().get_cursor(4), nullptr);
    EXPECT_NE(app().get_cursor(99), nullptr);
}

TEST_F(PicturesTest, HidingTheSelectionRedrawsAndStoresTheOption)
{
    app().new_picture(32, 32, 72, "");
    app().set_selection_visible(false);
    // The stored option follows each call, and ending with true leaves the global setting switched
    // on.
    EXPECT_FALSE(params::view_option_30403);
    app().set_selection_visible(true);
    EXPECT_TRUE(params::view_option_30403);
}

}  // namespace
