// The window manager and the document tabs, offscreen with real views and the idle step:
// window indices, closing tabs and windows, the save question and its answers, tab titles and
// drawing, the settings file and the window's keys, wheel and timers.
#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <deque>
#include <gtest/gtest.h>

#include "app/core/app_object.h"
#include "app/scripts/script_host.h"
#include "app/scripts/script_window.h"
#include "app/window/main_window.h"
#include "app/window/document_tabs.h"
#include "app/forms/save_dialogs.h"
#include "app/keys/key_dispatch.h"
#include "app/commands/command_dispatcher.h"
#include "app/panels/layer/layer_list.h"
#include "app/window/window_manager.h"
#include "app/plugin_host/host_ops.h"
#include "app/app_fixture.h"
#include "core/vcvcl/twinhost.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/view_commands.h"
#include "paint/view/qcanvas_view.h"
#include "paint/seams/app_picture_services.h"
#include "paint/color/color_mgr.h"
#include "paint/formats/psd_loader.h"
#include "paint/formats/safe_save.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/form_title.h"
#include "paint/settings/config_params.h"
#include "paint/formats/psd_pixels.h"
#include "platform/test_hooks.h"
#include "platform/win32_dialogs.h"
#include "platform/win32_input.h"

namespace {

using namespace paint;

class WmTest : public testing::Test {
protected:
    WmTest()
    {
        fixture.start();
        mgr = fixture.app->ui_mgr.get();
        kvplatform::set_message_box_handler([this](HWND, const char* text, const char*, UINT type) {
            Question q{kvplatform::cp932_to_utf8(text), nullptr, type, modal_dialog_open()};
            if (fixture.app->current_view())
                q.active = fixture.app->current_view()->picture;
            questions.push_back(q);
            if (answers.empty())
                return IDCANCEL;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~WmTest() override { params::navigator_option_30580 = true; }

    // A new untitled picture with a view in the current window.
    Pic* picture() { return fixture.app->new_picture(64, 64, 72, ""); }
    // A picture saved as a PSD file in the folder, then changed (its pixels red and a rename).
    Pic* changed_file(const std::string& name)
    {
        Pic* pic = picture();
        EXPECT_TRUE(save_picture_file(pic, fixture.path(name)));
        pic->folder = fixture.path("");
        pic->file_name = name;
        change(pic);
        return pic;
    }
    static void change(Pic* pic)
    {
        fill_layer_rect(*pic, pic->layer_at(0), 0, 0, 64, 64, 0xFFFF0000);
        pic_layer_ops(pic)->set_name(pic->layer_at(0), "changed");
    }
    void idle()
    {
        uint8_t done = 1;
        fixture.app->on_idle(&done);
    }
    static TKVTab* page_of(TKovralForm* form, Pic* pic) { return form->find_page_by_picture(pic); }

    struct Question {
        std::string text;
        Pic* active;
        UINT type;
        bool modal;
    };
    AppFixture fixture;
    c_ui_mgr* mgr = nullptr;
    std::vector<Question> questions;
    std::deque<int> answers;
};

TEST_F(WmTest, WindowsTakeTheLowestFreeIndex)
{
    TKovralForm* forms[3];
    for (int i = 0; i < 3; ++i) {
        forms[i] = mgr->new_main_form(-1);
        EXPECT_EQ(forms[i]->window_index, i);
        EXPECT_EQ(forms[i]->windowTitle(), "Kovral");
    }
    EXPECT_EQ(mgr->current_form, forms[2]);
    mgr->close_form(forms[1]);
    EXPECT_EQ(mgr->new_main_form(-1)->window_index, 1);
    EXPECT_FALSE(current_form_has_page(36224));
    EXPECT_TRUE(has_current_main_form());
    set_current_form_title(kvplatform::utf8_to_cp932("題 title"));
    EXPECT_EQ(mgr->current_form->windowTitle(), QString::fromUtf8("題 title"));
}

TEST_F(WmTest, ViewsTakeTheManagersSerialsAndALinkedViewFollows)
{
    const int32_t serial = mgr->view_counter;
    Pic* pic = picture();
    fixture.app->open_view(pic, 0);
    ASSERT_EQ(fixture.app->open_views.size(), 2);
    EXPECT_EQ(fixture.app->open_views[0]->view_number, serial);
    EXPECT_EQ(fixture.app->open_views[1]->view_number, serial + 1);
    EXPECT_EQ(count_pages_of_picture(pic), 2);
    CanvasView* a = fixture.app->open_views[0]->canvas_view;
    CanvasView* b = fixture.app->open_views[1]->canvas_view;
    a->set_zoom(2.0);
    link_view(a, b);
    EXPECT_EQ(a->linked_view, b);
    EXPECT_GT(b->zoom, 1.0);
}

TEST_F(WmTest, TheMirrorViewCommandOpensALinkedMirroredViewInANewWindow)
{
    Pic* pic = picture();
    const int forms = mgr->main_form_count();
    CanvasView* a = get_current_canvas_view();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(is_view_command_enabled(a, 0x8B23));
    a->set_zoom(2.0);
    run_view_command(a, 0x8B02);
    EXPECT_EQ(mgr->main_form_count(), forms + 1);
    ASSERT_EQ(fixture.app->open_views.size(), 2);
    CanvasView* b = fixture.app->open_views[1]->canvas_view;
    EXPECT_EQ(b->pic, pic);
    EXPECT_EQ(a->linked_view, b);
    EXPECT_NE(b->mirror_x, a->mirror_x);
    EXPECT_TRUE(is_view_command_enabled(b, 0x8B23));
    // A Qt view of the picture in the current window.
    run_view_command(b, 0x8B05);
    ASSERT_EQ(fixture.app->open_views.size(), 3);
    EXPECT_EQ(fixture.app->open_views[2]->canvas_view, nullptr);
    EXPECT_NE(fixture.app->open_views[2]->qt_view, nullptr);
}

TEST_F(WmTest, TheLastTabOfAWindowRetiresItExceptWindowZeroInTheMainWindowMode)
{
    Pic* first = picture();
    TKovralForm* zero = mgr->current_form;
    TKovralForm* one = mgr->new_main_form(-1);
    Pic* second = picture();
    ASSERT_NE(page_of(one, second), nullptr);
    QPointer<TKovralForm> watched(one);
    mgr->close_view(page_of(one, second)->view);
    EXPECT_TRUE(one->isHidden());
    EXPECT_EQ(mgr->find_form(1), nullptr);
    idle();
    EXPECT_TRUE(watched.isNull()) << "deleted by the next idle step";
    EXPECT_EQ(mgr->current_form, zero) << "the remaining window took over";

    mgr->close_view(page_of(zero, first)->view);
    EXPECT_EQ(mgr->find_form(0), zero) << "window 0 stays open and empty";
    EXPECT_FALSE(zero->isHidden());
    EXPECT_TRUE(zero->pages->pages.empty());

    params::navigator_option_30580 = false;
    Pic* third = picture();
    mgr->close_view(page_of(zero, third)->view);
    EXPECT_EQ(mgr->find_form(0), nullptr) << "retired with the mode off";
}

// A second main window of the picture's view, closed by its own close ten times: each time the
// remaining window is current at once, with no focus event, its view the application's, the view
// commands enabled and the layer panel showing the picture's layers.
TEST_F(WmTest, ClosingASecondWindowMakesTheRemainingOneCurrentAtOnce)
{
    Pic* pic = picture();
    TKovralForm* zero = mgr->current_form;
    LayerCtrls layers;
    for (int i = 0; i < 10; ++i) {
        paint::run_command(0x8B01);
        TKovralForm* one = mgr->current_form;
        ASSERT_TRUE(one && one != zero) << "a second window, " << i;
        ASSERT_EQ(page_of(one, pic)->view, fixture.app->current_view());
        ASSERT_TRUE(one->close());
        for (int step = 0; step < 2; ++step) {
            EXPECT_EQ(mgr->current_form, zero) << i;
            EXPECT_EQ(fixture.app->current_view(), page_of(zero, pic)->view) << i;
            EXPECT_TRUE(is_command_enabled(0x8B12)) << "zoom in, " << i;
            ASSERT_NE(layers.rows.size(), 0);
            EXPECT_EQ(layers.rows[0]->layer, pic->layer_at(0)) << i;
            EXPECT_TRUE(layers.rows[0]->isVisibleTo(&layers)) << i;
            idle();  // and still so once the closed window and view are gone
            QApplication::processEvents();
        }
    }
}

// Windows of the picture's view closed while another one is current: two more windows, each
// current when made with no focus event, the older closed first, then the newer; and a second
// window closed after the first took the focus back. Each time a remaining window is current
// with its view the application's, the view commands enabled and the layer panel showing the
// picture's layers.
TEST_F(WmTest, ClosingAWindowThatIsNotCurrentKeepsAWindowCurrent)
{
    Pic* pic = picture();
    TKovralForm* zero = mgr->current_form;
    LayerCtrls layers;
    auto close = [&](TKovralForm* form, const std::string& what) {
        ASSERT_TRUE(form->close()) << what;
        ASSERT_NE(mgr->current_form, nullptr) << what;
        EXPECT_EQ(fixture.app->current_view(), mgr->current_form->pages->current_view) << what;
        EXPECT_TRUE(is_command_enabled(0x8B12)) << "zoom in, " << what;
        ASSERT_NE(layers.rows.size(), 0) << what;
        EXPECT_EQ(layers.rows[0]->layer, pic->layer_at(0)) << what;
        idle();
        QApplication::processEvents();
    };
    for (int i = 0; i < 3; ++i) {
        paint::run_command(0x8B01);
        TKovralForm* older = mgr->current_form;
        paint::run_command(0x8B01);
        TKovralForm* newer = mgr->current_form;
        ASSERT_TRUE(older != zero && newer != zero && newer != older) << i;
        close(older, "the older, " + std::to_string(i));
        EXPECT_EQ(mgr->current_form, newer) << i;
        close(newer, "the newer, " + std::to_string(i));
        EXPECT_EQ(mgr->current_form, zero) << i;
    }
    paint::run_command(0x8B01);
    TKovralForm* one = mgr->current_form;
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(zero, &focus);
    close(one, "after the focus went back");
    EXPECT_EQ(mgr->current_form, zero);
}

// A picture made and closed in one step (a script's new_image then kv_cmd close, a plug-in's
// new_picture then the close command) in a window not shown, so that nothing polished the view's
// host yet: the idle step deletes the view's window before the host's posted polish request
// arrives, which must then find nothing of it.
TEST_F(WmTest, AViewClosedBeforeTheEventLoopRanIsLetGoByItsHost)
{
    mgr->new_main_form(-1)->hide();
    Pic* pic = picture();
    auto* host = dynamic_cast<TWinHost*>(page_of(mgr->current_form, pic)->content);
    ASSERT_NE(host, nullptr);
    paint::run_command(0x8208);
    ASSERT_EQ(mgr->current_form->pages->pages.size(), 0);
    idle();
    QApplication::processEvents();
    EXPECT_EQ(host->control, nullptr);
}

TEST_F(WmTest, ClosingATabActivatesItsNeighbour)
{
    struct Case {
        const char* name;
        int current;   // the current tab of three before the close
        int closed;
        int expected;  // the current tab after it, -1 for none
    } cases[] = {
        {"the current last tab gives way to the one before", 2, 2, 1},
        {"another current tab to the one after", 0, 0, 1},
        {"a tab that is not current keeps the current page", 2, 0, 2},
    };
    for (const Case& c : cases) {
        Pic* pics[3] = {picture(), picture(), picture()};
        TKVPages* pages = mgr->current_form->pages;
        TKVTab* tabs[3];
        for (int i = 0; i < 3; ++i)
            tabs[i] = page_of(mgr->current_form, pics[i]);
        pages->activate_page(tabs[c.current], false);
        mgr->close_view(tabs[c.closed]->view);
        EXPECT_EQ(pages->current_page, tabs[c.expected]) << c.name;
        EXPECT_EQ(fixture.app->current_view(), tabs[c.expected]->view) << c.name;
        for (int i = 0; i < 3; ++i)
            if (i != c.closed)
                mgr->close_view(tabs[i]->view);
        idle();
    }
    picture();
    TKVPages* pages = mgr->current_form->pages;
    mgr->close_view(pages->pages[0]->view);
    EXPECT_EQ(pages->current_page, nullptr) << "the only tab";
    EXPECT_EQ(fixture.app->current_view(), nullptr);
}

TEST_F(WmTest, TheCloseButtonClosesOnTheNextIdleStep)
{
    picture();
    Pic* pic = picture();
    TKovralForm* form = mgr->current_form;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    TKVTab* tab = page_of(form, pic);
    QTest::mouseClick(tab->close_button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(form->pages->pages.size(), 2) << "nothing closes inside the click";
    idle();
    EXPECT_EQ(form->pages->pages.size(), 1);
    EXPECT_EQ(page_of(form, pic), nullptr);
}

// The tab's close runs in window 1's own idle tick and retires the window: the step must not
// delete it under that tick, and its timers stop at once.
TEST_F(WmTest, AWindowClosedInItsOwnTickStopsTickingAndGoesInTheNextStep)
{
    picture();
    TKovralForm* one = mgr->new_main_form(-1);
    Pic* pic = picture();
    one->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(one));
    QPointer<TKovralForm> watched(one);
    QTest::mouseClick(page_of(one, pic)->close_button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    one->timeout();
    ASSERT_FALSE(watched.isNull()) << "deleted under its own tick";
    EXPECT_TRUE(one->isHidden());
    EXPECT_FALSE(one->idle_timer->isActive());
    EXPECT_FALSE(one->ui_timer->isActive());
    EXPECT_FALSE(one->ant_timer->isActive());
    idle();
    EXPECT_TRUE(watched.isNull());
}

// True while a visible window without parent would keep Qt from ending the program.
bool a_window_keeps_the_program()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && !widget->parentWidget() && widget->testAttribute(Qt::WA_QuitOnClose))
            return true;
    return false;
}

TEST_F(WmTest, ClosingTheLastMainWindowEndsTheProgramWhateverToolWindowsAreOpen)
{
    picture();
    TKovralForm* zero = mgr->current_form;
    TKovralForm* one = mgr->new_main_form(-1);
    fixture.app->script_host->show_script_window();
    QWidget* script = fixture.app->script_host->script_window();
    ASSERT_TRUE(script->isVisible());
    EXPECT_TRUE(one->close());
    EXPECT_TRUE(script->isVisible()) << "window 0 still shows";
    EXPECT_TRUE(zero->close());
    EXPECT_FALSE(script->isVisible());
    EXPECT_FALSE(a_window_keeps_the_program());
}

// A Qt canvas stays in its closed tab, which its window keeps until the window goes: on the next
// idle step for a second window, at the program's end for window 0. The idle step after the
// picture's last view closed frees the picture before that, so the Qt view must have let go of
// it by then. Each order below (the plug-in's calls, the Qt tab's close button) closes the
// picture while a tab showing it waits for deletion; after the idle steps a Qt view still there
// points at no picture, and neither the window's deletion nor the program's end reaches the
// freed one.
TEST(WmQtViewTest, AQtViewInAClosedTabLetsGoOfItsPictureBeforeThePictureIsFreed)
{
    // Steps besides relative command ids: the plug-in makes the picture current (its canvas page
    // shows), and the Qt view's tab close button, carried out by an idle step.
    constexpr int activate = -1, close_qt_tab = -2;
    constexpr int qt_view_new_window = 0x0B04, qt_view_here = 0x0B05, close_current = 0x0208, exit_command = 0x0220;
    struct Case {
        const char* name;
        std::vector<int> steps;  // after the new picture
        bool view_kept;          // window 0 keeps the closed tab
    } cases[] = {
        {"the exit command, the Qt view in a second window", {qt_view_new_window, exit_command}, false},
        {"the picture's canvas closed, then the exit command, the Qt view in a second window",
         {qt_view_new_window, activate, close_current, exit_command}, false},
        {"the exit command, the Qt view in window 0", {qt_view_here, exit_command}, true},
        {"the Qt view's tab closed, then the picture's canvas, in window 0", {qt_view_here, close_qt_tab, close_current}, true},
    };
    for (const Case& c : cases) {
        AppFixture fixture;
        fixture.start();
        KvHostOps ops{};
        fill_host_ops(ops);
        const int pic = ops.new_picture(64, 48, nullptr);
        ASSERT_GE(pic, 0) << c.name;
        QPointer<kv2::QCanvasView> qt;
        TKVTab* qt_tab = nullptr;
        for (int step : c.steps) {
            uint8_t done = 1;
            if (step == activate) {
                ops.activate_picture(pic);
            } else if (step == close_qt_tab) {
                qt_tab->close_button->on_click();
                fixture.app->on_idle(&done);
            } else {
                ops.run_command(step);
            }
            if (!qt && fixture.app->current_view()) {
                qt = fixture.app->current_view()->qt_view;
                qt_tab = fixture.app->ui_mgr->current_form->find_page_by_view(fixture.app->current_view());
            }
        }
        ASSERT_TRUE(qt_tab) << c.name;
        ASSERT_TRUE(fixture.app->open_pictures.empty()) << c.name;
        for (int step = 0; step < 2; ++step) {
            uint8_t done = 1;
            fixture.app->on_idle(&done);
        }
        EXPECT_EQ(!qt.isNull(), c.view_kept) << c.name;
        if (qt) {
            EXPECT_EQ(qt->picture(), nullptr) << c.name;
        }
        fixture.stop();
    }
}

std::string wm_memory_title;
DWORD wm_memory_load = 10;

TEST_F(WmTest, TitlesCarryNameSizeResolutionStarAndMemoryLoad)
{
    kvplatform::set_memory_status_source([](MEMORYSTATUS* status) { status->dwMemoryLoad = wm_memory_load; });
    picture();
    picture();
    Pic* pic = picture();
    ASSERT_EQ(pic->id, 3);
    fixture.app->open_view(pic, 0);
    TKVPages* pages = mgr->current_form->pages;
    pages->refresh_tabs();
    const std::string untitled = kvplatform::utf8_to_cp932("(名前はまだない。 3) w=64 h=64 72dpi");
    const auto titles_of_pic = [&] {
        std::vector<std::string> titles;
        for (int i = 0; i < pages->pages.size(); ++i)
            if (pages->pages[i]->view->picture == pic)
                titles.push_back(pages->pages[i]->title);
        return titles;
    };
    EXPECT_EQ(titles_of_pic(), (std::vector<std::string>{untitled, untitled})) << "two views, two tabs, one title";
    change(pic);
    idle();
    EXPECT_EQ(titles_of_pic()[0], untitled + " *");
    const struct {
        DWORD load;
        const char* tail;
    } loads[] = {{80, " * memory_load 80"}, {75, " *"}};
    for (const auto& l : loads) {
        wm_memory_load = l.load;
        idle();
        EXPECT_EQ(titles_of_pic()[0], untitled + l.tail) << l.load;
    }
    kvplatform::set_memory_status_source(nullptr);
    Pic sized(get_tile_mgr(), 640, 480);
    sized.id = 3;
    sized.resolution[0] = 72 << 16;
    EXPECT_EQ(picture_title(&sized, false), untitled.substr(0, untitled.find(" w=")) + " w=640 h=480 72dpi");
    sized.folder = "C:\\pics\\";
    sized.file_name = "cat.psd";
    // The folder shows as the system writes paths.
    EXPECT_EQ(picture_title(&sized, true), "C:/pics/cat.psd w=640 h=480 72dpi");
}

TEST_F(WmTest, TabsAreDrawnWithTheirGradients)
{
    picture();
    Pic* current = picture();
    TKovralForm* form = mgr->current_form;
    form->pages->refresh_tabs();
    TKVTab* active = page_of(form, current);
    TKVTab* inactive = form->pages->pages[0];
    ASSERT_TRUE(active->active);
    const QImage a = active->grab().toImage();
    const QImage b = inactive->grab().toImage();
    // Inactive tabs fade from the system's button-face colour.
    const paint::Rgb face = paint::button_face_color();
    const auto fade = [](int c) { return std::max(0, c); };
    for (int y = 0; y < a.height(); ++y) {
        EXPECT_EQ(QColor(a.pixel(1, y)), QColor(242 - 2 * y, 242 - 2 * y, 255 - 2 * y)) << y;
        EXPECT_EQ(QColor(b.pixel(1, y)), QColor(fade(face.r - 4 * y), fade(face.g - 4 * y), fade(face.b - 4 * y))) << y;
    }
}

TEST_F(WmTest, FocusMakesAWindowCurrentWithItsView)
{
    Pic* first = picture();
    TKovralForm* zero = mgr->current_form;
    TKovralForm* one = mgr->new_main_form(-1);
    Pic* second = picture();
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(zero, &focus);
    EXPECT_EQ(mgr->current_form, zero);
    EXPECT_EQ(fixture.app->current_view()->picture, first);
    QApplication::sendEvent(one, &focus);
    EXPECT_EQ(mgr->current_form, one);
    EXPECT_EQ(fixture.app->current_view()->picture, second);
}

TEST_F(WmTest, ClosingWindowZeroAsksForEachChangedPictureWithItsTabActive)
{
    Pic* a = changed_file("a.psd");
    Pic* b = changed_file("b.psd");
    TKovralForm* zero = mgr->current_form;
    const std::string before_b = fixture.read("b.psd");

    answers = {IDYES, IDCANCEL};
    EXPECT_FALSE(zero->close());
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].active, a);
    EXPECT_EQ(questions[1].active, b);
    EXPECT_NE(questions[0].text.find("a.psd w=64 h=64 72dpi は更新されています。保存しますか？"), std::string::npos);
    EXPECT_EQ(questions[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_TRUE(questions[0].modal) << "asked inside the modal scope";
    EXPECT_FALSE(modal_dialog_open());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(fixture.native("qkv2b.ini")))) << "written before the question";
    EXPECT_EQ(mgr->find_form(0), zero);
    EXPECT_EQ(fixture.app->open_pictures.size(), 2);
    EXPECT_TRUE(pic_is_unmodified(a)) << "Yes saved it";
    EXPECT_EQ(fixture.read("b.psd"), before_b);

    // The saved file holds the new pixels, as psd-tools reads them.
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import sys\nfrom psd_tools import PSDImage\n"
                                      "print(PSDImage.open(sys.argv[1]).composite().convert('RGB').getpixel((5, 5)))",
                                      QString::fromStdString(fixture.native("a.psd"))});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "(255, 0, 0)");

    questions.clear();
    answers = {IDNO};
    EXPECT_TRUE(zero->close());
    EXPECT_EQ(questions.size(), 1u) << "only b is still changed";
    EXPECT_EQ(fixture.read("b.psd"), before_b) << "No writes nothing";
    EXPECT_TRUE(fixture.app->open_views.empty());
}

TEST_F(WmTest, YesOnAnUntitledPictureAsksForANameAndItsCancelKeepsTheWindow)
{
    Pic* pic = picture();
    change(pic);
    int dialogs = 0;
    const qt_file_runner before = set_qt_file_runner([&](const qt_file_request& request) {
        ++dialogs;
        EXPECT_EQ(request.kind, qt_file_request::save_file);
        return std::optional<QString>();
    });
    answers = {IDYES};
    EXPECT_FALSE(mgr->current_form->close());
    set_qt_file_runner(before);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(fixture.app->open_views.size(), 1);
}

TEST_F(WmTest, ClosingAnotherWindowAsksOnlyForWhatItAloneShows)
{
    Pic* shared = changed_file("shared.psd");
    TKovralForm* one = mgr->new_main_form(-1);
    Pic* own = changed_file("own.psd");
    fixture.app->open_view(shared, 0);
    answers = {IDNO};
    EXPECT_TRUE(one->close());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].active, own);
    EXPECT_EQ(fixture.app->count_views_of_picture(shared), 1);

    // A picture in two tabs is asked for when its last view closes.
    questions.clear();
    mgr->make_current(mgr->find_form(0));  // as the focus does when window 1 goes
    fixture.app->open_view(shared, 0);
    TKVPages* pages = mgr->current_form->pages;
    ASSERT_EQ(pages->pages.size(), 2);
    mgr->close_view(pages->pages[0]->view);
    EXPECT_TRUE(questions.empty());
    answers = {IDCANCEL};
    c_view* last = pages->pages[0]->view;
    mgr->close_view(last);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(pages->pages.size(), 1) << "Cancel keeps the tab";
}

TEST_F(WmTest, WithTheModeOffWindowZeroStillAsksForWhatOnlyOtherWindowsShow)
{
    params::navigator_option_30580 = false;
    picture();
    TKovralForm* zero = mgr->current_form;
    mgr->new_main_form(-1);
    Pic* elsewhere = changed_file("elsewhere.psd");
    mgr->new_main_form(-1);
    picture();
    answers = {IDCANCEL};
    EXPECT_FALSE(zero->close());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].active, elsewhere);
    EXPECT_EQ(mgr->main_form_count(), 3) << "Cancel keeps every window";
    answers = {IDNO};
    EXPECT_TRUE(zero->close());
    EXPECT_EQ(mgr->main_form_count(), 0);
    fixture.stop();
    const std::string layout = fixture.read("config/layout.cfg");
    EXPECT_NE(layout.find("main_form[1].visible=0"), std::string::npos) << layout;
    EXPECT_NE(layout.find("main_form[2].visible=0"), std::string::npos);
}

TEST_F(WmTest, SettingsComeFromTheOlderFileOnceAndTheCloseWritesTheNewOne)
{
    {
        QSettings old(QString::fromStdString(fixture.native("qkv.ini")), QSettings::IniFormat);
        old.setValue("Kovral0/geometry", QRect(120, 80, 640, 400));
    }
    TKovralForm* form = mgr->new_main_form(-1);
    EXPECT_EQ(form->geometry(), QRect(120, 80, 640, 400));
    form->setGeometry(130, 90, 600, 380);
    form->hide();
    form->show();
    EXPECT_EQ(form->geometry(), QRect(130, 90, 600, 380)) << "a later show keeps what was arranged";
    EXPECT_TRUE(form->close());
    QSettings written(QString::fromStdString(fixture.native("qkv2b.ini")), QSettings::IniFormat);
    EXPECT_EQ(written.value("geometry").toRect(), QRect(130, 90, 600, 380));
    EXPECT_EQ(written.value("Kovral0/geometry").toRect(), QRect(130, 90, 600, 380));
    EXPECT_TRUE(written.contains("Kovral0/windowState"));
}

TEST_F(WmTest, TheTabToggleHidesEveryDockAndBringsTheArrangementBack)
{
    picture();
    TKovralForm* form = mgr->current_form;
    auto* docked = new NDockWidget(form, "left_panel", "left");
    auto* floating = new NDockWidget(form, "float_panel", "float");
    auto* hidden = new NDockWidget(form, "hidden_panel", "hidden");
    for (NDockWidget* dock : {docked, floating, hidden}) {
        form->addDockWidget(Qt::LeftDockWidgetArea, dock);
        form->docks.push_back(dock);
    }
    floating->setFloating(true);
    hidden->hide();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    fixture.app->toggle_tool_windows();
    EXPECT_TRUE(form->docks_hidden);
    EXPECT_FALSE(form->pages->docks_shown);
    for (NDockWidget* dock : {docked, floating, hidden})
        EXPECT_TRUE(dock->isHidden()) << dock->name.toStdString();
    EXPECT_TRUE(docked->visible_before_hide);
    EXPECT_FALSE(hidden->visible_before_hide);
    EXPECT_TRUE(form->pages->tabs->isVisible()) << "the tabs show always";
    fixture.app->toggle_tool_windows();
    EXPECT_FALSE(form->docks_hidden);
    EXPECT_FALSE(docked->isHidden());
    EXPECT_FALSE(floating->isHidden());
    EXPECT_TRUE(floating->isFloating());
    EXPECT_TRUE(hidden->isHidden());
    fixture.app->toggle_tool_windows();
    EXPECT_TRUE(form->close()) << "saving shows the docks first";
    EXPECT_FALSE(form->docks_hidden);
}

// The page host stops drawing while the docks move; without a canvas window to take the new
// size it must draw again by itself (no picture yet, or after the last one closed).
TEST_F(WmTest, TheTabToggleWithoutAPictureLeavesThePageHostDrawing)
{
    TKovralForm* form = mgr->new_main_form(-1);
    auto* docked = new NDockWidget(form, "left_panel", "left");
    form->addDockWidget(Qt::LeftDockWidgetArea, docked);
    form->docks.push_back(docked);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    for (int press = 0; press < 2; ++press) {
        fixture.app->toggle_tool_windows();
        QTest::qWait(50);
        EXPECT_TRUE(form->pages->updatesEnabled()) << "press " << press;
    }
    Pic* pic = picture();
    fixture.app->toggle_tool_windows();
    QTest::qWait(50);
    mgr->close_view(page_of(form, pic)->view);
    fixture.app->toggle_tool_windows();
    QTest::qWait(50);
    EXPECT_TRUE(form->pages->updatesEnabled()) << "after the last picture";
}

TEST_F(WmTest, ADamagedSettingsFileLeavesTheFirstGeometry)
{
    fixture.write("qkv2b.ini", "[Kovral0]\ngeometry=@Rect(x\nwindowState=@ByteArray(\\0junk)\n");
    TKovralForm* form = mgr->new_main_form(-1);
    EXPECT_EQ(form->geometry(), QRect(50, 50, 700, 500));
}

TEST_F(WmTest, KeysAndTheWheelReachTheCurrentCanvasView)
{
    picture();
    TKovralForm* form = mgr->current_form;
    std::vector<std::string> keys;
    set_app_key_observer([&](bool down, int key, int low) {
        keys.push_back((down ? "down " : "up ") + std::to_string(key) + "/" + std::to_string(low));
    });
    for (int i = 0; i < 3; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", i > 0);
        QApplication::sendEvent(form, &press);
        if (i < 2) {
            QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", true);
            QApplication::sendEvent(form, &repeat);
        }
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", false);
    QApplication::sendEvent(form, &release);
    set_app_key_observer(nullptr);
    EXPECT_EQ(keys, (std::vector<std::string>{"down 65/65", "down 65/65", "down 65/65", "up 65/65"}));

    // The platform's key state follows: the idle step's poll sees a held Space.
    QKeyEvent space_down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(form, &space_down);
    EXPECT_TRUE(GetKeyState(VK_SPACE) & 0x8000);
    QKeyEvent space_up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(form, &space_up);
    EXPECT_FALSE(GetKeyState(VK_SPACE) & 0x8000);

    // The current canvas view takes the key too: Escape ends a script's wait for the mouse.
    CanvasView* view = fixture.app->current_view()->canvas_view;
    view->mouse_input_mode = 1;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form, &escape);
    EXPECT_EQ(view->mouse_input_mode, 0);

    // A notch toward the person (-120) zooms the current canvas view out a step.
    const double zoom = view->zoom;
    QWheelEvent wheel(QPointF(30.7, 40.2), form->mapToGlobal(QPoint(30, 40)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form, &wheel);
    EXPECT_LT(view->zoom, zoom);
}

}  // namespace
