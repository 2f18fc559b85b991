// Saving from the application: the save commands with the dialog runners answering, the
// remembered folders, the toolkit's save dialog, auto-save under a test clock, the vector-stroke
// commands and the temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/commands/save_commands.h"
#include "app/core/auto_save.h"
#include "app/commands/dress_up_export.h"
#include "app/forms/save_dialogs.h"
#include "app/app_fixture.h"
#include "app/forms/picture_size_forms.h"
#include "app/form_answers.h"
#include "common/fake_clock.h"
#include "paint/base/memory_stream.h"
#include "paint/canvas/canvas_view.h"
#include "paint/formats/nv_file.h"
#include "paint/formats/safe_save.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/undo/temp_file.h"
#include "platform/test_hooks.h"
#include "platform/win32_dialogs.h"
#include "platform/win32_input.h"

namespace {

using namespace paint;

const std::string kSaveFailed = "ファイルの保存に失敗しました";

// The one message of a failed save of the file (a system path), with any reason after it.
testing::AssertionResult one_save_failure(const std::vector<std::string>& messages, const QString& file)
{
    // Only the start of the message is compared, since the system's reason may follow. A search
    // from position 0 with rfind matches at the very beginning or not at all.
    const std::string head = kSaveFailed + "\r\n" + file.toStdString();
    if (messages.size() == 1 && messages[0].rfind(head, 0) == 0)
        return testing::AssertionSuccess();
    // On a mismatch all messages are listed in brackets, so a wrong count can be told from a wrong
    // text.
    std::string all;
    for (const std::string& m : messages)
        all += "[" + m + "]";
    return testing::AssertionFailure() << "expected one message starting " << head << ", got " << all;
}

// Stands in for the person at the file dialogs: each request is recorded and answered from a
// queue, so a test fills the answers, runs a command and then reads what the dialog was asked to
// show.
class SavingTest : public testing::Test {
protected:
    SavingTest()
    {
        fixture.start();
        // The runner holds this object's address, so the destructor has to put the previous one
        // back.
        previous_runner_ = set_qt_file_runner([this](const qt_file_request& request) -> std::optional<QString> {
            requests.push_back(request);
            // A dialog that no answer was prepared for is recorded and cancelled, so an unexpected
            // one shows up in the request count.
            if (answers.empty())
                return std::nullopt;
            QString answer = answers.front();
            answers.erase(answers.begin());
            if (answer.isEmpty())
                return std::nullopt;
            return answer;
        });
    }
    ~SavingTest() override { set_qt_file_runner(previous_runner_); }

    c_app0& app() { return *fixture.app; }

    // A one-layer PSD in the folder, opened; the picture.
    Pic* opened_psd(const std::string& tail)
    {
        // Built and saved as a separate picture, then opened through the application, so that the
        // result has a folder, a file name and no unsaved change.
        Pic pic(get_tile_mgr(), 40, 30);
        pic.new_layer(0);
        EXPECT_TRUE(save_picture_file(&pic, fixture.path(tail)));
        return app().open_picture(fixture.path(tail));
    }
    // The system's own form of a path, as Qt and the standard library take it. fixture.path gives
    // the same place in the form with backslashes that the program works with.
    QString native(const std::string& tail) const { return QString::fromStdString(fixture.native(tail)); }
    // Renaming a layer through the layer operations is the smallest change that makes a picture
    // count as modified.
    static void edit(Pic* pic) { pic_layer_ops(pic)->set_name(pic->current_layer(), "edited"); }

    AppFixture fixture;
    std::vector<qt_file_request> requests;
    std::vector<QString> answers;   // an empty answer cancels

private:
    qt_file_runner previous_runner_;
};

TEST_F(SavingTest, OpenedPictureSavesInPlaceAndANewOneGoesThroughSaveAsOnce)
{
    Pic* opened = opened_psd("a.psd");
    ASSERT_NE(opened, nullptr);
    edit(opened);
    // The picture already has a folder and a name, so it is written there without a dialog and
    // counts as unmodified again.
    EXPECT_TRUE(app().save_picture(opened));
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(pic_is_unmodified(opened));

    Pic* fresh = app().new_picture(20, 10, 72, "");
    std::filesystem::create_directory(fixture.native("art"));
    answers = {native("art/b")};   // typed without an extension: the filter's first one
    EXPECT_TRUE(app().save_picture(fresh));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "保存");
    EXPECT_EQ(requests[0].filter, "画像 (*.psd *.jpg *.png *.bmp)");
    EXPECT_TRUE(QFileInfo::exists(native("art/b.psd")));
    // The picture keeps its folder in the program's form with a closing backslash, while the
    // config entry holds the system path without one.
    EXPECT_EQ(fresh->folder, fixture.path("art") + "\\");
    EXPECT_EQ(fresh->file_name, "b.psd");
    EXPECT_EQ(config_get_string_by_id(30701, ""), fixture.native("art"));
    // The first save gave the picture its place, so the second asks nothing and the request count
    // stays 1.
    EXPECT_TRUE(app().save_picture(fresh));
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(fixture.messages.empty());
}

TEST_F(SavingTest, FailingSaveAsSaysSoOnceAndKeepsFolderAndName)
{
    Pic* opened = opened_psd("a.psd");
    const std::string folder = opened->folder;
    // The folder does not exist, so the file cannot be created.
    answers = {native("missing/folder/c.psd")};
    EXPECT_FALSE(save_picture_as(app(), opened, ""));
    // The message names the file as the system writes its path, and the system's reason.
    EXPECT_EQ(fixture.messages, std::vector<std::string>{kSaveFailed + "\r\n" + fixture.native("missing/folder/c.psd") +
                                                         "\r\nNo such file or directory"});
    // The failed target must not stick: the picture still belongs to the file it was opened from.
    EXPECT_EQ(opened->folder, folder);
    EXPECT_EQ(opened->file_name, "a.psd");
    // The proposal was the picture's own path; cancelling changes nothing.
    EXPECT_EQ(requests[0].selection.toStdString(), kvplatform::cp932_to_utf8(folder + "a.psd"));
    answers = {""};
    EXPECT_FALSE(save_picture_as(app(), opened, ""));
    EXPECT_EQ(fixture.messages.size(), 1u);
}

TEST_F(SavingTest, SaveForWebProposesTheWebFolderAndRemembersItApart)
{
    Pic* opened = opened_psd("a.psd");
    // Entry 30701 holds the folder of ordinary saves and 30702 that of saves for the web. The text
    // \"normal\" is a marker that a web save must leave alone.
    config_set_string_by_id(30701, "normal");
    config_set_string_by_id(30702, fixture.native("web"));
    std::filesystem::create_directory(fixture.native("web"));
    std::filesystem::create_directory(fixture.native("web2"));
    bool ok = true;
    // The form reads ok by reference, so the same runner accepts at first and cancels once ok is
    // set to false.
    const scoped_dialog_runner runner(answer_form<c_save_web_form>([&](c_save_web_form& form) {
        form.width_edit->setText("20");
        form.height_edit->setText("15");
        return ok;
    }));
    answers = {native("web2/a.jpg")};
    EXPECT_TRUE(save_picture_for_web(app(), opened));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "保存");
    // The proposal is the web folder with the picture's name without its extension, since the
    // picture is a PSD and the filter offers JPG and PNG.
    EXPECT_EQ(requests[0].selection, native("web") + "/a");
    EXPECT_EQ(requests[0].filter, "画像 (*.jpg *.png)");
    EXPECT_EQ(config_get_string_by_id(30702, ""), fixture.native("web2"));
    EXPECT_EQ(config_get_string_by_id(30701, ""), "normal");
    EXPECT_TRUE(QFileInfo::exists(native("web2/a.jpg")));

    // A writer that fails is reported; a cancelled form asks no file at all.
    answers = {native("nowhere/x.jpg")};
    EXPECT_FALSE(save_picture_for_web(app(), opened));
    EXPECT_TRUE(one_save_failure(fixture.messages, native("nowhere/x.jpg")));
    ok = false;
    EXPECT_FALSE(save_picture_for_web(app(), opened));
    // The accepted save and the failed one each asked for a file; the cancelled form added no
    // request.
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(SavingTest, FirstSaveForWebProposesThePicturesFolder)
{
    Pic* opened = opened_psd("a.psd");
    Pic* fresh = app().new_picture(20, 10, 72, "");
    // Entry 30702 is not set, so the folder comes from elsewhere: the opened picture uses its own,
    // and the new one, having none, takes this last folder of ordinary saves.
    config_set_string_by_id(30701, fixture.native("last"));
    const scoped_dialog_runner runner(answer_form<c_save_web_form>([](c_save_web_form&) { return true; }));
    answers = {"", ""};
    EXPECT_FALSE(save_picture_for_web(app(), opened));
    EXPECT_FALSE(save_picture_for_web(app(), fresh));
    ASSERT_EQ(requests.size(), 2u);
    // The picture's folder is written with backslashes, so the separators are made equal before
    // comparing.
    EXPECT_EQ(requests[0].selection.replace('\\', '/'), native("a"));
    EXPECT_EQ(requests[1].selection, native("last") + "/");
}

// The person's home folder for as long as the test runs.
class scoped_home {
public:
    // The old value is read in the initializer, before the body overwrites the variable. The
    // parent of the folder must exist, as only one level is created.
    explicit scoped_home(const std::string& folder) : before_(qgetenv("HOME"))
    {
        std::filesystem::create_directory(folder);
        qputenv("HOME", QByteArray::fromStdString(folder));
    }
    ~scoped_home() { qputenv("HOME", before_); }

private:
    QByteArray before_;
};

// On a fresh install no folder is known: the save dialogs of a picture never saved open at the
// person's home folder, not at the root of the file system.
TEST_F(SavingTest, WithNoFolderKnownTheSaveDialogsOpenAtHome)
{
    const scoped_home home(fixture.native("home"));
    Pic* fresh = app().new_picture(20, 10, 72, "");
    fresh->current_layer()->name = "Lines";
    const scoped_dialog_runner runner(answer_form<c_save_web_form>([](c_save_web_form&) { return true; }));
    // One cancel for each of the four dialogs, so every call below returns false.
    answers = {"", "", "", ""};
    EXPECT_FALSE(save_picture_as(app(), fresh, ""));
    EXPECT_FALSE(save_picture_for_web(app(), fresh));
    EXPECT_FALSE(export_layer_png(app(), fresh, fresh->current_layer()));
    EXPECT_FALSE(save_layer_strokes(app(), fresh, fresh->current_layer()));
    ASSERT_EQ(requests.size(), 4u);
    const QString folder = native("home");
    // The commands join folder and name in different ways, so the closing separator is a slash in
    // some requests and a backslash in others; both are checked as they are.
    EXPECT_EQ(requests[0].directory, folder + "/") << "save as";
    EXPECT_EQ(requests[0].selection, folder + "\\");
    EXPECT_EQ(requests[1].directory, folder + "/") << "save for web";
    EXPECT_EQ(requests[1].selection, folder + "/");
    EXPECT_EQ(requests[2].directory, folder + "\\") << "layer as PNG";
    EXPECT_EQ(requests[3].selection, folder + "\\_Lines") << "layer strokes";
    EXPECT_EQ(config_get_string_by_id(30701, ""), "") << "cancelled: nothing remembered";
}

// The Qt save dialogs themselves for the scope: each one, once it shows, is read (its folder and
// the text of its name field) and cancelled, so that nothing waits for a person.
class real_dialog_watch {
public:
    struct shown_dialog {
        QString folder;
        QString name;
        bool operator==(const shown_dialog& other) const { return folder == other.folder && name == other.name; }
    };

    // Removing the runner makes the real Qt dialogs appear. They run their own event loop while
    // the save call waits, so the timer still fires there and can close them.
    real_dialog_watch() : previous_(set_qt_file_runner(nullptr))
    {
        // The timer is a member, and its connection ends with it, so the lambda cannot be called
        // after this object is gone.
        QObject::connect(&timer_, &QTimer::timeout, [this] { read_and_cancel(); });
        timer_.start(10);
    }
    // Puts back the runner that was active before, so a test can go on with prepared answers after
    // the scope.
    ~real_dialog_watch() { set_qt_file_runner(previous_); }
    // The timer's lambda holds this object's address, and a copy would put the runner back a
    // second time.
    real_dialog_watch(const real_dialog_watch&) = delete;
    real_dialog_watch& operator=(const real_dialog_watch&) = delete;

    std::vector<shown_dialog> shown;

private:
    void read_and_cancel()
    {
        // The list is a copy, so closing a dialog inside the loop does not disturb it.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            // A dialog that was already rejected is hidden but may still exist, and it must not be
            // recorded again.
            if (!dialog || !dialog->isVisible())
                continue;
            // This is the object name of the field in Qt's own dialog. If it is not found, a fixed
            // text is recorded, so the comparison fails with a readable reason instead of using a
            // null pointer.
            const auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
            shown.push_back({dialog->directory().absolutePath(), field ? field->text() : "no name field"});
            dialog->reject();
        }
    }

    qt_file_runner previous_;
    QTimer timer_;
};

// GoogleTest finds this function through the argument's type and uses it to print a mismatch as
// folder and name instead of raw bytes.
void PrintTo(const real_dialog_watch::shown_dialog& shown, std::ostream* out)
{
    *out << "{" << shown.folder.toStdString() << ", \"" << shown.name.toStdString() << "\"}";
}

// A picture never saved: Save As, Save for web, the layer's PNG and the layer's strokes open the
// real dialog in the home folder of a fresh install, and after a first save in the folder it
// remembers, with nothing but the proposed name in the name field; saving into a recent folder
// opens that folder. A name typed there lands in the folder, not in the one above it.
TEST_F(SavingTest, TheRealDialogsOfANewPictureOpenInTheFolderWithAnEmptyName)
{
    const scoped_home home(fixture.native("home"));
    std::filesystem::create_directory(fixture.native("home/art"));
    const scoped_dialog_runner runner(answer_form<c_save_web_form>([](c_save_web_form&) { return true; }));
    // Each call makes a new picture, so no folder or name comes from the picture itself and only
    // the remembered folders can make a difference.
    const auto shown_for_a_new_picture = [&] {
        Pic* fresh = app().new_picture(20, 10, 72, "");
        Layer* layer = fresh->current_layer();
        layer->name = "Lines";
        // Lives to the end of the lambda; its list is copied into the result before the destructor
        // puts the fixture's runner back.
        const real_dialog_watch watch;
        EXPECT_FALSE(save_picture_as(app(), fresh, ""));
        EXPECT_FALSE(save_picture_for_web(app(), fresh));
        EXPECT_FALSE(export_layer_png(app(), fresh, layer));
        EXPECT_FALSE(save_layer_strokes(app(), fresh, layer));
        // This call is given its folder, so it opens there whatever was remembered.
        EXPECT_FALSE(save_picture_to_folder(app(), fresh, fixture.native("home/art")));
        return watch.shown;
    };
    using shown = std::vector<real_dialog_watch::shown_dialog>;
    const QString home_folder = native("home");
    const QString art = native("home/art");
    // Only the strokes have a name to propose: the picture's name is empty, so \"_\" and the
    // layer's name remain.
    EXPECT_EQ(shown_for_a_new_picture(), (shown{{home_folder, ""}, {home_folder, ""}, {home_folder, ""},
                                                {home_folder, "_Lines"}, {art, ""}}));

    // The first saves, through the runner: the folders they remember.
    answers = {native("home/art/first.psd"), native("home/art/web.jpg")};
    EXPECT_TRUE(save_picture_as(app(), app().new_picture(20, 10, 72, ""), ""));
    EXPECT_TRUE(save_picture_for_web(app(), app().new_picture(20, 10, 72, "")));
    // The dialogs that opened at home before now open in the folder of the first saves; the fifth
    // is unchanged.
    EXPECT_EQ(shown_for_a_new_picture(), (shown{{art, ""}, {art, ""}, {art, ""}, {art, "_Lines"}, {art, ""}}));
}

TEST_F(SavingTest, StrokeSaveProposesThePictureNameAndTheLayerName)
{
    Pic* opened = opened_psd("a.psd");
    Layer* layer = opened->current_layer();
    layer->name = "Lines";
    answers = {""};
    EXPECT_FALSE(save_layer_strokes(app(), opened, layer));
    // The proposal joins the picture's name without its extension, an underscore and the layer's
    // name: a.psd and Lines give a_Lines.
    EXPECT_EQ(requests.back().selection.toStdString(), kvplatform::cp932_to_utf8(opened->folder + "a_Lines"));
    EXPECT_EQ(requests.back().filter, "画像 (*.nv)");

    Pic* fresh = app().new_picture(20, 10, 72, "");
    fresh->current_layer()->name = "Lines";
    // The stored folder has no closing separator, so one must be added before the name.
    config_set_string_by_id(30701, "last");
    answers = {native("s.nv")};
    EXPECT_TRUE(save_layer_strokes(app(), fresh, fresh->current_layer()));
    EXPECT_EQ(requests.back().selection, "last\\_Lines");
    // Nothing was drawn on the layer, yet a complete file of 20 bytes is written.
    EXPECT_EQ(fixture.read("s.nv").size(), 20u);

    // A file that cannot be made is reported, not taken for written.
    answers = {native("missing/s.nv")};
    EXPECT_FALSE(save_layer_strokes(app(), fresh, fresh->current_layer()));
    EXPECT_TRUE(one_save_failure(fixture.messages, native("missing/s.nv")));
}

TEST_F(SavingTest, LoadingStrokesAddsALayerOnlyForAGoodFile)
{
    Pic* pic = app().new_picture(40, 30, 72, "");
    const int layers = pic->layer_count();
    fixture.write("bad.nv", "nvec\1\0\0\0\0\0\0\0");
    // The length is given because the text contains zero bytes; a string made from the bare
    // literal would end after the fifth byte.
    fixture.write("newer.nv", std::string("nvec\2\0\0\0", 8));
    // A damaged file, one of a newer version and one that does not exist: each gives one message,
    // and none may leave a layer behind.
    answers = {native("bad.nv"), native("newer.nv"), native("missing.nv")};
    for (int i = 0; i < 3; ++i)
        load_layer_strokes(app(), pic);
    EXPECT_EQ(pic->layer_count(), layers);
    ASSERT_EQ(fixture.messages.size(), 3u);
    EXPECT_EQ(fixture.messages[1], "ファイルを読み込めません。新しいバージョンにバージョンアップしてください。");

    // The good file comes from a separate picture, so the one under test gains its layer from
    // loading alone.
    Pic source(get_tile_mgr(), 40, 30);
    Layer* empty = source.layers.insert_new_layer(0);
    ASSERT_TRUE(write_nv_file(fixture.path("good.nv"), &source, empty));
    answers = {native("good.nv")};
    load_layer_strokes(app(), pic);
    ASSERT_EQ(pic->layer_count(), layers + 1);
    // The loaded layer must be marked as a vector layer, even though the file holds no strokes.
    EXPECT_TRUE(pic->current_layer()->vector_flags[0]);
    EXPECT_EQ(requests.back().kind, qt_file_request::open_file);
    EXPECT_EQ(requests.back().title, "開く");
}

TEST(SaveFileName, FolderTextRulesAndTheFiltersExtension)
{
    std::vector<qt_file_request> seen;
    // Answers each request with a name that has no extension, so whatever follows it in the
    // results was added by get_save_file_name.
    const qt_file_runner previous = set_qt_file_runner([&](const qt_file_request& request) -> std::optional<QString> {
        seen.push_back(request);
        return QString("/x/typed");
    });
    // Two closing separators become one, and the filter's first extension is appended.
    EXPECT_EQ(get_save_file_name("t", "D:\\art\\\\", "a.psd", "Images (*.psd *.png)"), "/x/typed.psd");
    EXPECT_EQ(get_save_file_name("t", "/home/art", "a.psd", "Images (*.png)"), "/x/typed.png");
    // The filter names no extension here, so the typed name comes back unchanged.
    EXPECT_EQ(get_save_file_name("t", "/home/art//", "", "x"), "/x/typed");
    // Put back before the ASSERT below, which would leave the test early and keep a runner that
    // refers to dead locals.
    set_qt_file_runner(previous);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].directory, "D:\\art\\");
    EXPECT_EQ(seen[0].selection, "D:\\art\\a.psd");
    EXPECT_EQ(seen[1].directory, "/home/art/");
    EXPECT_EQ(seen[2].directory, "/home/art/");
    // An extension that was typed stays, even one the filter does not list.
    EXPECT_EQ(with_filter_extension("/a.b/name.jpg", "Images (*.png)"), "/a.b/name.jpg");
}

TEST(ModalScope, OneFlagNotCounted)
{
    EXPECT_FALSE(modal_dialog_open());
    {
        const c_modal_topmost outer;
        {
            const c_modal_topmost inner;
            EXPECT_TRUE(modal_dialog_open());
        }
        // The end of the inner scope clears the flag although the outer one is still alive; with a
        // counter this would still be true.
        EXPECT_FALSE(modal_dialog_open());
    }
    EXPECT_FALSE(modal_dialog_open());
}

TEST(SaveDialog, StripsTheExtensionInDoubleByteNames)
{
    // Only the last extension goes, so a.b.psd keeps a.b.
    EXPECT_EQ(strip_extension_mb("a.b.psd"), "a.b");
    EXPECT_EQ(strip_extension_mb("noext"), "noext");
    EXPECT_EQ(strip_extension_mb("\x83\x2e"), "\x83\x2e");   // a dot as the trail byte counts not
    // After the two-byte character has been stepped over as a whole, the real dot behind it must
    // still be found.
    EXPECT_EQ(strip_extension_mb("\x83\x2e.psd"), "\x83\x2e");
}

TEST_F(SavingTest, ToolkitSaveDialogRemembersItsFolderAcrossARestart)
{
    std::vector<kvplatform::file_dialog_request> seen;
    // One reply for each of the three dialogs, the last of them after the restart. The handler
    // takes the front without a test, so a further dialog would read from an empty list.
    std::vector<std::optional<std::string>> replies = {fixture.path("sets\\base.jpg"), std::nullopt, std::nullopt};
    const auto previous = kvplatform::set_file_dialog_handler([&](const kvplatform::file_dialog_request& request) {
        seen.push_back(request);
        std::optional<std::string> reply = replies.front();
        replies.erase(replies.begin());
        return reply;
    });
    {
        // The scope ends the dialog object before the fixture is stopped, so nothing of it lives
        // on into the restart.
        c_kv_save_dialog dialog("file_dialog");
        EXPECT_TRUE(dialog.execute("a.b.psd"));
        EXPECT_EQ(dialog.file_name(), fixture.path("sets\\base.jpg"));
        EXPECT_FALSE(dialog.execute("D:\\art\\a.psd"));
    }
    // The name is proposed without its extension, and with no folder remembered yet the dialog
    // starts in the application's folder.
    EXPECT_EQ(seen[0].file_name, "a.b");
    EXPECT_EQ(seen[0].initial_folder, get_app_dir_string());
    // When a full path is passed, the name field stays empty and the path's own folder is ignored
    // in favour of the last one used.
    EXPECT_EQ(seen[1].file_name, "");
    EXPECT_EQ(seen[1].initial_folder, fixture.path("sets\\"));
    // Stopping and starting the fixture stands for a restart: the new dialog object shares only
    // its key with the first, so the folder must come from stored settings.
    fixture.stop();
    fixture.start();
    c_kv_save_dialog again("file_dialog");
    EXPECT_FALSE(again.execute("x"));
    EXPECT_EQ(seen[2].initial_folder, fixture.path("sets\\"));
    kvplatform::set_file_dialog_handler(previous);
}

// Adds a clock that stands still unless a test moves it, so the intervals can be checked to the
// millisecond.
class AutoSaveTest : public SavingTest {
protected:
    AutoSaveTest()
    {
        previous_clock_ = kvplatform::set_time_source(fake_clock);
        fake_clock_now = 1000;
        fake_clock_step = 0;
        // Five minutes are 300000 ms, the number the tests below count with.
        params::auto_save_minutes = 5;
    }
    ~AutoSaveTest() override
    {
        // The parameters are globals; a timer left on would go on saving in later tests.
        params::auto_save_minutes = 0;
        params::auto_diff_save = false;
        params::auto_diff_save_interval = 60;
        kvplatform::set_time_source(previous_clock_);
    }
    // Sets the clock and runs one idle pass, the place where the application looks whether a copy
    // is due.
    void at(DWORD ms)
    {
        fake_clock_now = ms;
        uint8_t done = 1;
        app().on_idle(&done);
    }
    bool copied(const std::string& name) const { return QFileInfo::exists(native("auto_save/" + name)); }

private:
    kvplatform::time_source previous_clock_;
};

TEST_F(AutoSaveTest, EditedPictureIsCopiedEveryIntervalAfterItWasLastUnmodified)
{
    Pic* pic = opened_psd("a.psd");
    at(2000);   // unmodified: the stamp follows
    edit(pic);
    // Exactly 300000 ms have passed since the stamp, which is not enough; the copy comes one
    // millisecond later, once the interval has been exceeded.
    at(2000 + 300000);
    EXPECT_FALSE(copied("auto_save_a.psd"));
    at(2001 + 300000);
    EXPECT_TRUE(copied("auto_save_a.psd"));
    // Removed so that the next copy can be recognised by the file being there again.
    std::filesystem::remove(fixture.native("auto_save/auto_save_a.psd"));
    // The first copy was made at 302001, so at 602001 again exactly 300000 ms have passed and
    // nothing may happen until 602002.
    at(2001 + 600000);
    EXPECT_FALSE(copied("auto_save_a.psd"));
    at(2002 + 600000);
    EXPECT_TRUE(copied("auto_save_a.psd"));
    // A copy is not a save: the picture must still count as modified.
    EXPECT_FALSE(pic_is_unmodified(pic));
    EXPECT_NE(kvplatform::trace_buffer().find("saved"), std::string::npos);
}

TEST_F(AutoSaveTest, NamesOfUntitledAndPngPictures)
{
    Pic* fresh = app().new_picture(20, 10, 72, "");
    // A picture without a name gets the bare file name; one with a name has it appended, as the
    // next check shows.
    EXPECT_EQ(auto_save_path(*fresh), fixture.path("auto_save\\auto_save.psd"));
    Pic* png = app().open_picture(fixture.png("a.png"));
    ASSERT_NE(png, nullptr);
    // With a second layer the copy has to keep more than a flat image. It is therefore a PSD, and
    // its name keeps the old extension: a.png becomes auto_save_a.png.psd.
    png->new_layer(png->layer_count());
    edit(png);
    at(1000 + 300001);
    ASSERT_TRUE(copied("auto_save_a.png.psd"));
    Pic* reopened = app().open_picture(fixture.path("auto_save\\auto_save_a.png.psd"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->layer_count(), png->layer_count());
    // An independent reader counts the layers too, but only on a machine that has Python with
    // psd_tools; elsewhere this part is skipped.
    if (std::system("/usr/bin/python3 -c 'import psd_tools' > /dev/null 2>&1") == 0) {
        const std::string command = "/usr/bin/python3 -c 'import sys; from psd_tools import PSDImage; print(len(list(PSDImage.open(sys.argv[1]))))' " +
                                    fixture.native("auto_save/auto_save_a.png.psd");
        FILE* pipe = popen(command.c_str(), "r");
        // Zeroed, and read with one byte less than its size, so the text always ends with a zero
        // for atoi.
        char out[32] = {};
        fread(out, 1, sizeof out - 1, pipe);
        pclose(pipe);
        EXPECT_EQ(std::atoi(out), png->layer_count());
    }
}

TEST_F(AutoSaveTest, NoCopyDuringAStrokeOrABusyViewOneOnTheFirstTickAfter)
{
    Pic* pic = opened_psd("a.psd");
    at(1000);
    edit(pic);
    CanvasView* view = get_current_canvas_view();
    ASSERT_NE(view, nullptr);
    // Stands for a pointer button held on the view, during which no copy may be made even though
    // the interval is over.
    view->left_held = true;
    at(1000 + 300001);
    EXPECT_FALSE(copied("auto_save_a.psd"));
    view->left_held = false;
    // Only one millisecond later the copy is there, so the refused tick must not have restarted
    // the interval.
    at(1000 + 300002);
    EXPECT_TRUE(copied("auto_save_a.psd"));
}

TEST_F(AutoSaveTest, SecondTimerMakesTheFolderAfterItsInterval)
{
    // The first timer is switched off, so the folder can only come from the second. Its interval
    // is in seconds: 60 gives 60000 ms, and the folder appears at 60001.
    params::auto_save_minutes = 0;
    params::auto_diff_save = true;
    params::auto_diff_save_interval = 60;
    Pic* pic = opened_psd("a.psd");
    at(1000);
    edit(pic);
    at(1000 + 60000);
    EXPECT_FALSE(std::filesystem::exists(fixture.native("auto_save")));
    at(1000 + 60001);
    EXPECT_TRUE(std::filesystem::is_directory(fixture.native("auto_save")));
}

TEST_F(AutoSaveTest, AFailedWriteAtAnyPointKeepsThePreviousCopy)
{
    Pic* pic = opened_psd("a.psd");
    at(1000);
    edit(pic);
    at(1000 + 300001);
    const std::string good = fixture.read("auto_save/auto_save_a.psd");
    ASSERT_FALSE(good.empty());
    // The added layer makes the next file longer than the old one, so even the last limit, the old
    // file's full size, cuts it short.
    pic->new_layer(pic->layer_count());
    DWORD now = 1000 + 300001;
    // The limits let the write fail at the first byte, just after it, early, halfway and near the
    // end; each time the old copy must be intact byte for byte.
    for (int64_t limit : {int64_t{0}, int64_t{1}, int64_t{100}, int64_t(good.size() / 2), int64_t(good.size())}) {
        set_auto_save_opener([limit](const std::string&) {
            auto* raw = new memory_stream;
            raw->write_limit = limit;
            return raw;
        });
        // Emptied in each round, so the failure found below belongs to this round and not to an
        // earlier one.
        kvplatform::clear_trace_buffer();
        now += 300001;
        at(now);
        EXPECT_EQ(fixture.read("auto_save/auto_save_a.psd"), good) << limit;
        EXPECT_NE(kvplatform::trace_buffer().find("auto save failed"), std::string::npos);
    }
    set_auto_save_opener(nullptr);
    // The file written beside the target must not remain after the failures.
    EXPECT_FALSE(QFileInfo::exists(native("auto_save/auto_save_a.psd.kvtmp")));
}

TEST_F(SavingTest, StoredTempFolderTakesTheSpillFilesWhenItCanBeWritten)
{
    std::filesystem::create_directory(fixture.native("spill"));
    answers = {native("spill")};
    choose_temp_folder();
    EXPECT_EQ(requests.back().kind, qt_file_request::folder);
    EXPECT_EQ(requests.back().title, "temp dir");
    // The folder was only chosen, so the restart shows that it was stored and is applied at the
    // start.
    fixture.stop();
    fixture.start();
    // Searching from position 0 tests that the name begins with the chosen folder, with whatever
    // follows \"kv\" left open.
    EXPECT_EQ(spill_file_name(3).rfind(fixture.path("spill") + "\\kv", 0), 0u);
    // This folder was never created, so spill files must go back to the application's folder.
    get_main_config()->set_string("temp_dir", fixture.path("gone"));
    apply_temp_dir_setting();
    EXPECT_EQ(spill_file_name(3).rfind(get_app_dir_string() + "\\kv", 0), 0u);
    // The spill folder is global, and the fixture's own folder should not stay in use for later
    // tests.
    set_spill_folder("");
}

TEST_F(SavingTest, DressUpCommandScalesByTheViewWhileShiftIsHeldAndReportsAFailedImage)
{
    Pic* pic = app().new_picture(40, 20, 72, "");
    std::filesystem::create_directory(fixture.native("set"));
    std::vector<std::optional<std::string>> replies = {fixture.path("set\\base.jpg"), fixture.path("set\\b2.jpg"),
                                                       std::nullopt};
    const auto previous = kvplatform::set_file_dialog_handler([&](const kvplatform::file_dialog_request&) {
        std::optional<std::string> reply = replies.front();
        replies.erase(replies.begin());
        return reply;
    });
    // With Shift held, the view's zoom scales the image: 40 by 20 at 0.5 gives 20 by 10.
    get_current_canvas_view()->zoom = 0.5;
    kvplatform::set_key_down(VK_SHIFT, true);
    export_kisekae(pic);
    // Released at once, since the key state is shared and would otherwise affect the exports that
    // follow.
    kvplatform::set_key_down(VK_SHIFT, false);
    EXPECT_EQ(QImage(native("set/base.jpg")).size(), QSize(20, 10));
    // A folder with the image's name stands in the way, so writing the file has to fail.
    std::filesystem::create_directory(fixture.native("set/b2.jpg"));
    export_kisekae(pic);
    EXPECT_TRUE(one_save_failure(fixture.messages, native("set/b2.jpg")));
    export_kisekae(pic);   // cancelled: nothing more
    EXPECT_EQ(fixture.messages.size(), 1u);
    // The handler refers to the local list of replies and must be removed before that list is
    // gone; the scale is a global as well.
    kvplatform::set_file_dialog_handler(previous);
    params::dressup_scale = 1.0;
}

}  // namespace
