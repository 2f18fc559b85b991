// The dialog frame: the rows it places at the GUI scale, the buttons, the input method opened at
// the first paint and closed once by every way out, the close button read as Cancel, and the
// window rectangle kept inside the virtual screen.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

#include "app/forms/modal_form.h"
#include "app/forms/save_dialogs.h"
#include "app/app_fixture.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "platform/test_hooks.h"
#include "platform/win32_qt.h"

namespace {

class FrameScale {
public:
    explicit FrameScale(int percent) : previous_(paint::params::gui_scale) { paint::params::gui_scale = percent; }
    ~FrameScale() { paint::params::gui_scale = previous_; }

private:
    int previous_;
};

// A form with OK/Cancel, one label row and a full-width row.
struct RowForm : KVDialog {
    RowForm()
    {
        add_ok_cancel();
        field = new QLineEdit;
        add_label_row("name", field, 0);
        full = new QLabel("full");
        add_full_row(full);
    }
    QWidget* label() const { return static_cast<KVDLabelWidget*>(rows[1])->label; }
    QLineEdit* field;
    QLabel* full;
};

TEST(DialogFrame, RowsFollowTheGuiScale)
{
    const struct {
        int percent;
        QRect ok, cancel, label, field, full;
    } cases[] = {
        {100, {190, 10, 100, 20}, {190, 40, 100, 20}, {10, 10, 50, 20}, {60, 10, 100, 20}, {10, 35, 180, 20}},
        {150, {140, 10, 150, 30}, {140, 55, 150, 30}, {10, 10, 75, 30}, {85, 10, 150, 30}, {10, 47, 130, 30}},
    };
    for (const auto& c : cases) {
        const FrameScale scale(c.percent);
        RowForm form;
        form.layout_rows(300, 200);
        EXPECT_EQ(form.ok_button->geometry(), c.ok) << c.percent;
        EXPECT_EQ(form.findChildren<QPushButton*>().at(1)->geometry(), c.cancel) << c.percent;
        EXPECT_EQ(form.label()->geometry(), c.label) << c.percent;
        EXPECT_EQ(form.field->geometry(), c.field) << c.percent;
        EXPECT_EQ(form.full->geometry(), c.full) << c.percent;
        EXPECT_EQ(form.field->font().pixelSize(), 12 * c.percent / 100) << c.percent;
    }
}

TEST(DialogFrame, ButtonsAndNumberField)
{
    RowForm form;
    const QList<QPushButton*> buttons = form.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0], form.ok_button);
    EXPECT_EQ(buttons[0]->text(), "&Ok");
    EXPECT_TRUE(buttons[0]->isDefault());
    EXPECT_EQ(buttons[0]->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(buttons[1]->text(), "&Cancel");
    EXPECT_FALSE(buttons[1]->isDefault());
    EXPECT_EQ(buttons[1]->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(CNumEdit(72.0).text(), "72");
    EXPECT_EQ(CNumEdit(1234567.0).text(), "1.23457e+06");
}

// Records where the OK button stands when the form first paints; its own resize handling is
// switched off, so only run_modal can have placed the rows.
struct PaintProbe : RowForm {
    void on_resize(int, int) override {}
    void paintEvent(QPaintEvent* event) override
    {
        if (!painted)
            ok_at_first_paint = ok_button->geometry();
        painted = true;
        RowForm::paintEvent(event);
    }
    bool painted = false;
    QRect ok_at_first_paint;
};

// Runs the form through exec(); once it has painted, `act` closes it.
int run_until_painted(KVDialog& form, const std::function<bool()>& painted, const std::function<void()>& act)
{
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!painted())
            return;
        poll.stop();
        act();
    });
    poll.start();
    QTimer::singleShot(3000, &form, [&form] { form.done(0); });  // a safety net, never reached
    return form.run_modal();
}

TEST(DialogFrame, RunModalPlacesTheRowsBeforeTheFirstPaint)
{
    PaintProbe form;
    form.setGeometry(100, 100, 400, 150);
    const int result = run_until_painted(form, [&] { return form.painted; }, [&] { form.ok_clicked(); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(form.ok_at_first_paint, QRect(290, 10, 100, 20));
}

TEST(DialogFrame, EveryWayOutClosesTheInputMethodOnce)
{
    const struct {
        const char* way;
        int result;
        std::function<void(RowForm&)> act;
    } ways[] = {
        {"ok", 1, [](RowForm& f) { QTest::mouseClick(f.ok_button, Qt::LeftButton); }},
        {"return", 1, [](RowForm& f) { QTest::keyClick(&f, Qt::Key_Return); }},
        {"cancel", 2, [](RowForm& f) { QTest::mouseClick(f.findChildren<QPushButton*>().at(1), Qt::LeftButton); }},
        {"escape", 2, [](RowForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"frame", 2, [](RowForm& f) { f.close(); }},
    };
    for (const auto& way : ways) {
        RowForm form;
        form.setGeometry(100, 100, 300, 100);
        form.ime_target = form.field;
        form.auto_ime = true;
        kvplatform::clear_ime_open_requests();
        const int result = run_until_painted(form, [&] { return form.ime_opened; }, [&] { way.act(form); });
        EXPECT_EQ(result, way.result) << way.way;
        EXPECT_FALSE(form.isVisible()) << way.way;
        const HWND field = kvplatform::window_for_widget(form.field);
        const std::vector<kvplatform::ime_open_request> log = kvplatform::ime_open_requests();
        ASSERT_EQ(log.size(), 2u) << way.way;
        EXPECT_TRUE(log[0].window == field && log[0].open) << way.way;
        EXPECT_TRUE(log[1].window == field && !log[1].open) << way.way;
    }
}

TEST(DialogFrame, NoTargetNoInputMethod)
{
    PaintProbe form;
    form.auto_ime = true;
    kvplatform::clear_ime_open_requests();
    const int result = run_until_painted(form, [&] { return form.painted; }, [&] { form.ok_clicked(); });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(kvplatform::ime_open_requests().empty());
}

class GeometryTest : public testing::Test {
protected:
    GeometryTest() : previous_(kvplatform::set_virtual_screen(RECT{0, 0, 1920, 1080})) { fixture.start(); }
    ~GeometryTest() override { kvplatform::set_virtual_screen(previous_); }

    paint::c_config_file& layout() { return *get_layout_config(); }

    AppFixture fixture;

private:
    std::optional<RECT> previous_;
};

TEST_F(GeometryTest, StoredRectangleIsKeptOnTheVirtualScreen)
{
    const struct {
        const char* left;
        const char* top;
        const char* width;
        const char* height;
        QRect restored;
    } cases[] = {
        {"-5000", "10", "300", "100", {0, 10, 300, 100}},
        {"1900", "10", "300", "100", {1856, 10, 300, 100}},
        {"1888", "10", "300", "100", {1888, 10, 300, 100}},
        {"20", "1070", "300", "100", {20, 1016, 300, 100}},
        // A value that is no number counts as missing; a size below 1 keeps the form's own.
        {"abc", "x1", "0", "-4", {100, 110, 240, 90}},
        {"30", "40", "2e3", "", {30, 40, 240, 90}},
    };
    for (const auto& c : cases) {
        layout().set_string("probe.left", c.left);
        layout().set_string("probe.top", c.top);
        layout().set_string("probe.width", c.width);
        layout().set_string("probe.height", c.height);
        RowForm form;
        form.setGeometry(100, 110, 240, 90);
        restore_window_geometry("probe", &form);
        EXPECT_EQ(form.geometry(), c.restored) << c.left << " " << c.top;
    }
}

TEST_F(GeometryTest, SaveWritesTheFourKeys)
{
    RowForm form;
    form.setGeometry(12, 34, 250, 120);
    save_window_geometry("probe", &form);
    EXPECT_EQ(layout().get_string("probe.left", ""), "12");
    EXPECT_EQ(layout().get_string("probe.top", ""), "34");
    EXPECT_EQ(layout().get_string("probe.width", ""), "250");
    EXPECT_EQ(layout().get_string("probe.height", ""), "120");
    restore_window_geometry("probe", nullptr);
    save_window_geometry("probe", nullptr);
}

}  // namespace

namespace {

TEST(DialogFrame, SaveDialogSwitchesItsInputMethodOnAndOffWhenAsked)
{
    for (const bool asked : {true, false}) {
        paint::FileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.open_ime = asked;
        kvplatform::clear_ime_open_requests();
        QTimer poll;
        poll.setInterval(2);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (dialog.open_ime || !dialog.isVisible())
                return;
            poll.stop();
            QTimer::singleShot(20, &dialog, [&] { static_cast<QDialog&>(dialog).reject(); });
        });
        poll.start();
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        const HWND window = kvplatform::window_for_widget(&dialog);
        const std::vector<kvplatform::ime_open_request> log = kvplatform::ime_open_requests();
        if (!asked) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(log.size(), 2u);
        EXPECT_TRUE(log[0].window == window && log[0].open);
        EXPECT_TRUE(log[1].window == window && !log[1].open);
    }
}

}  // namespace
