/*
 * Checks the texts shown for command ids and key bindings, which ids can carry a check mark, and
 * which bindings become Qt shortcuts. Cases about plain text need no configuration; the fixture
 * cases load one over a temporary folder, and some write bindings into its command table before
 * get_command_shortcuts looks them up. The language flag, application folder and current
 * configuration are global, so the tests that change them put fixed values back at their end.
 */
#include "app/base/app_text.h"
#include "app/commands/command_texts.h"
#include "paint/seams/app_services.h"
#include "paint/settings/cmd_info_list.h"
#include "paint/settings/config.h"
#include "platform/cp932.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Modifiers default to off, so a case names only what it needs: cmd_key(116) is plain F5. The code
// is a Windows virtual key code.
paint::key_binding cmd_key(int vk, bool ctrl = false, bool shift = false, bool alt = false)
{
    paint::key_binding k;
    k.ctrl = ctrl;
    k.shift = shift;
    k.alt = alt;
    k.vk = vk;
    return k;
}

// A loaded configuration (with its command table) over a temporary folder.
class CmdMgrTest : public ::testing::Test {
protected:
    CmdMgrTest()
    {
        set_app_dir_string(kvplatform::from_native_path(dir_.path().toStdString()));
        set_config(config_.get());
        // load() comes last, with the folder and the current configuration already set, so what it
        // looks up through them belongs to this test.
        config_->load();
    }
    ~CmdMgrTest() override
    {
        // The configuration goes while its folder still exists, because dir_ is destroyed only
        // after this body.
        config_.reset();
        set_config(nullptr);
        set_app_dir_string("");
        ui_language_japanese = 1;
    }
    paint::c_cmd_info_list& table() { return *config_->command_table(); }

private:
    // Declared before config_, so it is created first and removed last.
    QTemporaryDir dir_;
    std::unique_ptr<paint::c_config> config_ = std::make_unique<paint::c_config>();
};

TEST(CmdMgr, DisplayTextsFollowTheLanguageAndUnknownIdsGiveQuestionMarks)
{
    struct Case {
        int id;
        const char* japanese;
        const char* english;
    };
    // Texts must match exactly, including spelling and half-width kana. The last three ids have no
    // text in either language.
    const Case cases[] = {
        {0x8201, "新規", "new"},
        {0x8501, "新規ﾚｲﾔｰ(&N)", "new layer(&N)"},
        {0x8517, "フォルダを複製", "dupliate folder"},
        {0x8B16, "全体表示 0°", "show whole rot0"},
        {0x8C32, "回転ツール", "rotate tool"},
        {0x90ED, "消去された絵を再生しない", "skip erased"},
        {0x8B1A, "???", "???"},
        {0x8C10, "???", "???"},
        {0, "???", "???"},
    };
    for (const Case& c : cases) {
        ui_language_japanese = 1;
        EXPECT_EQ(get_command_text(c.id), QString::fromUtf8(c.japanese)) << std::hex << c.id;
        ui_language_japanese = 0;
        EXPECT_EQ(get_command_text(c.id), QString::fromUtf8(c.english)) << std::hex << c.id;
    }
    // There is no fixture here to restore the language for the next test.
    ui_language_japanese = 1;
}

TEST(CmdMgr, ExactlyTheFiftyThreeIdsAreCheckable)
{
    int count = 0;
    // The count fixes the total over the whole range, so adding or dropping a checkable id fails
    // here. The two lists below then sample both sides, such as 0x8B22 and 0x8B24 against 0x8B23
    // between them.
    for (int id = 0x8000; id <= 0x90FF; ++id)
        count += is_command_checkable(id) ? 1 : 0;
    EXPECT_EQ(count, 53);
    for (int id : {0x8538, 0x8B22, 0x8B24, 0x9051, 0x9055, 0x90B3, 0x90BA, 0x90ED})
        EXPECT_TRUE(is_command_checkable(id)) << std::hex << id;
    for (int id : {0x8B23, 0x8B25, 0x9056, 0x90B1, 0x90C5, 0x90EE, 0x8C01})
        EXPECT_FALSE(is_command_checkable(id)) << std::hex << id;
}

TEST(CmdMgr, KeyCombinationTextsOrderCtrlShiftAltThenTheKey)
{
    struct Case {
        paint::key_binding key;
        const char* text;
    };
    // Codes 192 and 220 are expected to read as on a Japanese keyboard, "@" and the backslash.
    const Case cases[] = {
        {cmd_key(83, true, true), "Ctrl+Shift+S"},
        {cmd_key(115, false, false, true), "Alt+F4"},
        {cmd_key(116), "F5"},
        {cmd_key(90, true, true, true), "Ctrl+Shift+Alt+Z"},
        {cmd_key(33, true), "Ctrl+PgUp"},
        {cmd_key(8), "Backspace"},
        {cmd_key(97), "num1"},
        {cmd_key(107), "numplus"},
        {cmd_key(192, true), "Ctrl+@"},
        {cmd_key(220), "\\"},
        {cmd_key(48), "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(key_combination_text(c.key), QString::fromUtf8(c.text));
}

TEST(CmdMgr, ArrowAndFullWidthBackslashTextsAreTheirCodePageBytesReadAsUtf8)
{
    for (int code : {37, 38, 39, 40, 226}) {
        const QString text = key_text(code);
        EXPECT_FALSE(text.isEmpty()) << code;
        // Qt finds no known key in these texts, which is why such keys cannot turn into shortcuts.
        EXPECT_TRUE(QKeySequence(text, QKeySequence::NativeText).isEmpty() ||
                    QKeySequence(text, QKeySequence::NativeText)[0] == Qt::Key_unknown)
            << code;
    }
    // The CP932 bytes of the arrow are not valid UTF-8, so fromUtf8 puts replacement characters in
    // their place; the expected value is built by the same route.
    EXPECT_EQ(key_text(37).toUtf8(), QByteArray(QString::fromUtf8(kvplatform::utf8_to_cp932("←").c_str()).toUtf8()));
}

TEST_F(CmdMgrTest, ShortcutsSkipEmptyBindingsAndKeysWithoutAStandardName)
{
    // The second binding is empty and leaves no gap: the third one lands at index 1.
    table().set_command(0x8204, "save as", cmd_key(83, true, true), {}, cmd_key(116));
    QList<QKeySequence> list;
    get_command_shortcuts(list, 0x8204);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(list[1], QKeySequence(Qt::Key_F5));

    // Appends to what the list holds; arrows and keypad names give nothing.
    table().set_command(0x8B30, "scroll", cmd_key(37), cmd_key(97, true), cmd_key(226));
    get_command_shortcuts(list, 0x8B30);
    EXPECT_EQ(list.size(), 2);

    table().set_command(0x8211, "prefs", cmd_key(192, true), cmd_key(8), cmd_key(33));
    list.clear();
    get_command_shortcuts(list, 0x8211);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], QKeySequence(Qt::CTRL | Qt::Key_At));
    EXPECT_EQ(list[1], QKeySequence(Qt::Key_Backspace));
    EXPECT_EQ(list[2], QKeySequence(Qt::Key_PageUp));
}

TEST_F(CmdMgrTest, HoldCommandsAndIdsWithoutAnEntryGetNoShortcut)
{
    // The returned pointer is the table's own entry, so changing hold through it affects the next
    // lookup.
    paint::c_cmd_info* info = table().set_command(0x8B15, "whole", cmd_key(36, false, true));
    info->hold = true;
    QList<QKeySequence> list;
    get_command_shortcuts(list, 0x8B15);
    get_command_shortcuts(list, 0x8FFE);
    EXPECT_TRUE(list.isEmpty());
    // The binding is unchanged, so the shortcut that now appears shows that hold alone had
    // suppressed it.
    info->hold = false;
    get_command_shortcuts(list, 0x8B15);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0], QKeySequence(Qt::SHIFT | Qt::Key_Home));
}

TEST(CmdMgr, WithoutAConfigurationNoIdHasShortcuts)
{
    // The fixture's destructor sets the current configuration back to null, so this also holds
    // after fixture cases have run.
    QList<QKeySequence> list;
    get_command_shortcuts(list, 0x8201);
    EXPECT_TRUE(list.isEmpty());
}

}  // namespace

namespace {

TEST_F(CmdMgrTest, BuiltInTableGivesMenuShortcutsExceptForHoldCommandsAndUnnamedKeys)
{
    const struct {
        int id;
        QKeySequence shortcut;
    } cases[] = {
        {0x8204, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {0x8301, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {0x8D07, QKeySequence(Qt::Key_F4)},
        {0x9029, QKeySequence(Qt::CTRL | Qt::Key_At)},
        {0x8B12, QKeySequence(Qt::Key_PageUp)},
    };
    for (const auto& c : cases) {
        QList<QKeySequence> list;
        get_command_shortcuts(list, c.id);
        // One entry exactly: a second binding that yielded a shortcut would fail here too.
        ASSERT_EQ(list.size(), 1) << std::hex << c.id;
        EXPECT_EQ(list[0], c.shortcut) << std::hex << c.id;
    }
    // 0x8B14 holds num1, 0x8B16 Home (both hold); 0x8B30 the left arrow; 0x8B40 the ろ key.
    for (int id : {0x8B14, 0x8B16, 0x8B30, 0x8B40, 0x8220}) {
        QList<QKeySequence> list;
        get_command_shortcuts(list, id);
        EXPECT_TRUE(list.isEmpty()) << std::hex << id;
    }
}

}  // namespace
