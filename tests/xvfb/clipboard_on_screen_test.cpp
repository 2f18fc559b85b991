// The clipboard with other programs on a real X display (run under Xvfb): xclip reads a copy as
// a PNG that ImageMagick finds equal to the expected pixels on white, a PNG with alpha that
// xclip places pastes with its alpha or opaque, and a second program process pastes the first
// one's copy as the 24-bit bitmap.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/window/window_manager.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "xvfb/clipboard_serving.h"

namespace {

using namespace paint;

constexpr char kRoleVariable[] = "KV_CLIPBOARD_PASTE_TO";

std::vector<uint8_t> bgra_at(const Layer* layer, int x, int y) {
    const c_tile_rgba_read view(layer->base_tile(x / 64, y / 64));
    if (view.empty()) return {0, 0, 0, 0};
    const uint8_t* p = view.pixels() + ((y % 64) * 64 + x % 64) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void put(Pic& pic, Layer* layer, int x, int y, std::vector<uint8_t> bgra) {
    Tile* tile = layer->base_tile(x / 64, y / 64);
    if (!tile->has_data()) {
        pic.tile_mgr->alloc_tile_buffer(tile);
        std::memset(tile->data, 0, Tile::kFullBytes);
    }
    std::memcpy(tile->data + ((y % 64) * 64 + x % 64) * 4, bgra.data(), 4);
}

class ClipboardOnScreenTest : public testing::Test {
protected:
    void SetUp() override {
        fixture.start();
        fixture.app->ui_mgr->new_main_form(-1);
        pic = fixture.app->new_picture(200, 100, 72, "a");
        ASSERT_NE(pic, nullptr);
        source = pic->current_layer();
        put(*pic, source, 70, 10, {0, 0, 255, 128});   // half-transparent red
        put(*pic, source, 72, 11, {1, 2, 3, 255});
        pic->select_all();
    }
    void TearDown() override { QApplication::clipboard()->clear(); }

    AppFixture fixture;
    Pic* pic = nullptr;
    Layer* source = nullptr;
};

TEST_F(ClipboardOnScreenTest, OtherProgramsReadTheCopyAsAPngOnWhite) {
    fixture.app->copy_to_clipboard(pic);
    ASSERT_TRUE(wait_for_owner(true));
    const QString got = QString::fromStdString(fixture.native("got.png"));
    QProcess xclip;
    xclip.setStandardOutputFile(got);
    xclip.start("xclip", {"-selection", "clipboard", "-o", "-t", "image/png"});
    ASSERT_TRUE(serve_until_ended(xclip, kHelperLimitMs))
        << "xclip did not start or end within " << kHelperLimitMs / 1000 << " s";
    ASSERT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();

    QImage expected(3, 2, QImage::Format_RGB32);
    expected.fill(qRgb(255, 255, 255));
    expected.setPixel(0, 0, qRgb(255, 127, 127));
    expected.setPixel(2, 1, qRgb(3, 2, 1));
    const QString wanted = QString::fromStdString(fixture.native("expected.png"));
    ASSERT_TRUE(expected.save(wanted, "PNG"));
    int status = -1;
    const QByteArray metric = run_serving("compare", {"-metric", "AE", got, wanted, "null:"}, {}, &status);
    EXPECT_EQ(status, 0) << metric.toStdString();
    EXPECT_EQ(metric.trimmed().toStdString(), "0");
}

TEST_F(ClipboardOnScreenTest, APngWithAlphaFromXclipPastesWithOrWithoutItsAlpha) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 128));
    image.setPixel(3, 2, qRgba(200, 100, 50, 0));
    const QString file = QString::fromStdString(fixture.native("alpha.png"));
    ASSERT_TRUE(image.save(file, "PNG"));
    fixture.app->copy_to_clipboard(pic);
    ASSERT_TRUE(wait_for_owner(true));
    // xclip keeps serving in the background until another program takes the clipboard.
    run_serving("xclip", {"-selection", "clipboard", "-t", "image/png", "-i", file});
    ASSERT_TRUE(wait_for_owner(false));

    Layer* with_alpha = fixture.app->paste_clipboard(pic, 1);
    ASSERT_NE(with_alpha, nullptr);
    EXPECT_EQ(bgra_at(with_alpha, 0, 0), (std::vector<uint8_t>{30, 20, 10, 128}));
    EXPECT_EQ(bgra_at(with_alpha, 3, 2)[3], 0);
    EXPECT_EQ(bgra_at(with_alpha, 4, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    Layer* opaque = fixture.app->paste_clipboard(pic, 0);
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(bgra_at(opaque, 0, 0), (std::vector<uint8_t>{30, 20, 10, 255}));
    EXPECT_EQ(bgra_at(opaque, 3, 2)[3], 255);
}

TEST_F(ClipboardOnScreenTest, ASecondProgramPastesTheCopyAsThe24BitBitmap) {
    fixture.app->copy_to_clipboard(pic);
    ASSERT_TRUE(wait_for_owner(true));
    const std::string out = fixture.native("pasted.txt");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kRoleVariable, QString::fromStdString(out));
    int status = -1;
    const QByteArray said = run_serving(QApplication::applicationFilePath(), {}, {}, &status, environment);
    ASSERT_EQ(status, 0) << said.toStdString();
    EXPECT_EQ(fixture.read("pasted.txt"),
              "127,127,255,255 255,255,255,255 255,255,255,255 0,0,0,0 "
              "255,255,255,255 255,255,255,255 1,2,3,255 0,0,0,0 "
              "0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0 ");
}

// The waits beside the clipboard: a program whose end this process's events noticed has ended,
// whatever waitForFinished answers afterwards; one still running at the limit has not, and the
// capture tells where its threads wait while this process goes on handling its events.
TEST(ServingTest, AnEndNoticedWhileEventsAreHandledCountsAtOnce) {
    QProcess process;
    process.start("true", QStringList());
    ASSERT_TRUE(process_until([&] { return process.state() == QProcess::NotRunning; }));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(serve_until_ended(process, 20000));
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(ServingTest, AProgramRunningAtTheLimitHasNotEndedAndWhereItWaitsIsTakenWhileServing) {
    QProcess sleeper;
    sleeper.start("sleep", {"120"});
    ASSERT_TRUE(sleeper.waitForStarted(kStateLimitMs));
    EXPECT_FALSE(serve_until_ended(sleeper, 200));
    stack_capture capture;
    capture.start(sleeper.processId());
    bool served = false;
    QTimer::singleShot(0, [&] { served = true; });
    const std::string text = capture.text();
    EXPECT_TRUE(served);
    EXPECT_NE(text.find("sleep: "), std::string::npos) << text;
    EXPECT_NE(text.find("nanosleep"), std::string::npos) << text;
    sleeper.kill();
    sleeper.waitForFinished();
}

// A program run beside the clipboard: one at work is waited for however long it takes, one whose
// processor time stands still is ended and started again, one still at work past the limit fails
// without another try. Each script notes its starts in a file, a line each.
int starts_noted_in(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

QByteArray run_script(const QString& script, const QString& starts, const serving_limits& limits,
                      int* status = nullptr) {
    return run_serving("bash", {"-c", "echo >> \"$0\"; " + script, starts}, {}, status,
                       QProcessEnvironment::systemEnvironment(), limits);
}

// The scripts use only the shell's builtins: a child's processor time would not count as theirs.
TEST(ServingTest, AProgramAtWorkPastTheStuckTimeIsWaitedForAndAStuckOneIsStartedAgain) {
    struct Case {
        const char* script;
        const char* said;
        int starts;
    };
    const Case cases[] = {
        // At work for over 2 s, the stuck time being 1.5 s.
        {"while [ $SECONDS -lt 3 ]; do :; done; echo done", "done", 1},
        // The first start waits without working, the second ends at once.
        {"mapfile -t noted < \"$0\"; if [ ${#noted[@]} -gt 1 ]; then echo again; exit 0; fi; exec sleep 600", "again",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        QTemporaryDir dir;
        const QString starts = dir.filePath("starts");
        int status = -1;
        testing::internal::CaptureStderr();
        const QByteArray said = run_script(c.script, starts, {1500, kHelperLimitMs, 5}, &status);
        const QString told = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(status, 0);
        EXPECT_EQ(said.trimmed().toStdString(), c.said);
        EXPECT_EQ(starts_noted_in(starts), c.starts);
        EXPECT_EQ(told.count("ended and started again"), c.starts - 1) << told.toStdString();
    }
}

TEST(ServingTest, AProgramStillAtWorkPastTheLimitFailsWithoutAnotherTry) {
    QTemporaryDir dir;
    const QString starts = dir.filePath("starts");
    EXPECT_NONFATAL_FAILURE(run_script("while :; do :; done", starts, {1000, 2000, 5}), "still working after");
    EXPECT_EQ(starts_noted_in(starts), 1);
}

}  // namespace

// The second program: pastes into a new picture and writes the pasted layer's first pixels.
int paste_in_second_process(const char* out) {
    AppFixture fixture;
    fixture.start();
    fixture.app->ui_mgr->new_main_form(-1);
    Pic* pic = fixture.app->new_picture(200, 100, 72, "b");
    Layer* pasted = pic ? fixture.app->paste_clipboard(pic, 1) : nullptr;
    QFile file(out);
    if (!pasted || !file.open(QIODevice::WriteOnly)) return 1;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::vector<uint8_t> p = bgra_at(pasted, x, y);
            file.write(QString("%1,%2,%3,%4 ").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]).toUtf8());
        }
    return 0;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (const char* out = std::getenv(kRoleVariable)) return paste_in_second_process(out);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
