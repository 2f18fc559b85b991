/*
 * Checks how a Qt key event becomes a Windows virtual-key code under a Japanese and a US keyboard.
 * Each table row gives what Qt reports under X11 and the code expected for it. A test hook fixes
 * the layout before each conversion, so the row order and the reset at the end both matter.
 */
#include "platform/test_hooks.h"
#include "platform/win32_input.h"
#include "platform/window_impl.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// The X11 key code goes in as the native scan code and the keysym as the native virtual key, the
// two values that tell physical keys apart.
int vk_of_x11_key(int qt_key, Qt::KeyboardModifiers modifiers, unsigned x11_code, unsigned keysym)
{
    const QKeyEvent event(QEvent::KeyPress, qt_key, modifiers, x11_code, keysym, 0);
    return kv_vk_from_qt(event);
}

// The codes a Japanese keyboard gives, from what Qt reports for its keys under the jp layout, and
// the same physical keys under the US layout keeping today's codes.
TEST(JapaneseKeyboard, PhysicalKeysGiveThePrintedCharactersCodes)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Shift must not change the code: ':' and '*' on key 48 both give 186. The layout does: the
    // same key 48 gives 222 in the US rows.
    const struct {
        int qt_key;
        Qt::KeyboardModifiers modifiers;
        unsigned x11_code;
        unsigned keysym;
        int vk;
    } cases[] = {
        // jp layout
        {Qt::Key_At, none, 34, '@', 192},           {Qt::Key_QuoteLeft, shift, 34, '`', 192},
        {Qt::Key_BracketLeft, none, 35, '[', 219},  {Qt::Key_BracketRight, none, 51, ']', 221},
        {Qt::Key_Colon, none, 48, ':', 186},        {Qt::Key_Asterisk, shift, 48, '*', 186},
        {Qt::Key_Semicolon, none, 47, ';', 187},    {Qt::Key_Plus, shift, 47, '+', 187},
        {Qt::Key_Comma, none, 59, ',', 188},        {Qt::Key_Period, none, 60, '.', 190},
        {Qt::Key_Slash, none, 61, '/', 191},        {Qt::Key_AsciiCircum, none, 21, '^', 222},
        {Qt::Key_Minus, none, 20, '-', 189},        {Qt::Key_Equal, shift, 20, '=', 189},
        {Qt::Key_Backslash, none, 132, '\\', 220},  {Qt::Key_Bar, shift, 132, '|', 220},
        {Qt::Key_Backslash, none, 97, '\\', 226},   {Qt::Key_Underscore, shift, 97, '_', 226},
        {Qt::Key_QuoteDbl, shift, 11, '"', '2'},    {Qt::Key_ParenLeft, shift, 17, '(', '8'},
        {Qt::Key_Muhenkan, none, 102, 0xFF22, 29},  {Qt::Key_Henkan, none, 100, 0xFF23, 28},
        {Qt::Key_1, Qt::KeypadModifier, 87, 0xFFB1, 97},
        // US layout
        {Qt::Key_BracketLeft, none, 34, '[', 219},  {Qt::Key_Apostrophe, none, 48, '\'', 222},
        {Qt::Key_Semicolon, none, 47, ';', 186},    {Qt::Key_Equal, none, 21, '=', 187},
        {Qt::Key_Backslash, none, 51, '\\', 220},   {Qt::Key_At, shift, 11, '@', '2'},
        {Qt::Key_QuoteDbl, shift, 48, '"', 222},
    };
    bool japanese = true;
    for (const auto& c : cases) {
        // In the jp rows '[' sits on key 35, so this pair first matches at the first US row. The
        // flag never turns back, so new jp rows belong above it.
        if (c.x11_code == 34 && c.keysym == '[') japanese = false;  // the US rows follow
        kvplatform::set_japanese_keyboard_layout(japanese);
        EXPECT_EQ(vk_of_x11_key(c.qt_key, c.modifiers, c.x11_code, c.keysym), c.vk)
            << "X11 key " << c.x11_code << " keysym " << c.keysym;
    }
    // Ends the forced layout, which would otherwise stay set for later tests in this process.
    kvplatform::set_japanese_keyboard_layout(std::nullopt);
}

}  // namespace
