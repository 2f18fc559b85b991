// Popup menus, file dialogs, cursors and the game controller: the services that would wait
// for a person or a device go through handlers the tests install.
#include <QCoreApplication>
#include <cstring>
#include <fstream>

#include "common/temp_dir.h"
#include "platform/win32_dialogs.h"
#include "platform/cursor_file.h"
#include "platform/win32_input.h"
#include "platform/win32_menu.h"
#include "platform/win32_xinput.h"
#include "window_fixture.h"

namespace {

// Puts a handler in for one test and the old one back after it.
template <class Handler, class Setter>
struct scoped_handler {
    // Members are initialised in declaration order, set_ and then previous_, whose initialiser
    // installs the new handler and keeps the one it displaced.
    scoped_handler(Setter set, Handler handler) : set_(set), previous_(set(std::move(handler))) {}
    // Runs on every way out of the test, including the early return of a failed ASSERT, so a
    // handler holding references to the test's locals does not outlive them.
    ~scoped_handler() { set_(previous_); }
    Setter set_;
    Handler previous_;
};

// A 2 x 2, 32-bit cursor with its hotspot at (1, 0).
std::string tiny_cursor() {
    std::string f;
    // Both helpers write the low byte first, as the format requires: u16(0x0102) appends 02 01,
    // and u32 sends its low half before its high half.
    auto u16 = [&](unsigned v) { f += static_cast<char>(v & 0xFF), f += static_cast<char>(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    // Reserved word, type 2 for a cursor, and one image. The next four bytes are width, height,
    // colour count and a reserved byte.
    u16(0), u16(2), u16(1);
    f += '\x02', f += '\x02', f += '\0', f += '\0';
    // In a cursor's directory entry these two words hold the hotspot x and y; in an icon's they
    // hold planes and bit count.
    u16(1), u16(0);
    // The image takes 64 bytes: a 40-byte header, 2 x 2 pixels of 4 bytes, and the mask. It starts
    // at 22, after the 6-byte file header and the 16-byte entry.
    u32(40 + 16 + 8), u32(22);
    // The height is given as 4 for a 2-pixel image because it counts the colour rows and the mask
    // rows together.
    u32(40), u32(2), u32(4), u16(1), u16(32), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);
    for (int i = 0; i < 4; ++i) u32(0xFF0000FF);  // opaque red
    // Mask rows are padded to 4 bytes, so two rows of two bits take 8 bytes.
    f.append(8, '\0');                            // the AND mask: all shown
    return f;
}

}  // namespace

TEST_F(WindowTest, APopupMenuChoiceArrivesAsACommandMessage) {
    const HWND owner = child(0, 0, 50, 50);
    HMENU root = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(InsertMenuA(sub, 0, MF_BYPOSITION | MF_STRING, 0x8103, "下"));
    ASSERT_TRUE(InsertMenuA(root, 0, MF_BYPOSITION | MF_STRING, 0x8101, "first"));
    ASSERT_TRUE(InsertMenuA(root, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(InsertMenuA(root, 2, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "more"));
    // Without MF_BYPOSITION the position argument means a command id. That form is expected to be
    // refused, so the count below stays at 3.
    EXPECT_FALSE(InsertMenuA(root, 0, MF_STRING, 1, "by command"));
    EXPECT_EQ(GetMenuItemCount(root), 3);

    std::vector<std::string> seen;
    QPoint where;
    using handler = kvplatform::popup_menu_handler;
    scoped_handler<handler, handler (*)(handler)> h(kvplatform::set_popup_menu_handler, [&](HMENU menu, int x, int y, HWND) -> UINT {
        for (const kv_menu_item& item : menu->items) seen.push_back(item.text);
        where = QPoint(x, y);
        // For an MF_POPUP item the id field carries the submenu's handle, so the handler can walk
        // into it and return the id of an item one level down, 0x8103.
        const HMENU submenu = reinterpret_cast<HMENU>(menu->items[2].id);
        return static_cast<UINT>(submenu->items[0].id);
    });
    log().clear();
    ASSERT_TRUE(TrackPopupMenu(root, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, 300, 200, 0, owner, nullptr));
    // The separator was inserted with a null text and appears as an empty string.
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "", "more"}));
    EXPECT_EQ(where, QPoint(300, 200));
    ASSERT_EQ(of(WM_INITMENUPOPUP).size(), 1u);
    EXPECT_TRUE(of(WM_COMMAND).empty());  // posted: it comes after the call
    QCoreApplication::processEvents();
    ASSERT_EQ(of(WM_COMMAND).size(), 1u);
    EXPECT_EQ(LOWORD(of(WM_COMMAND)[0].wparam), 0x8103);
    // A high word of 0 marks a command from a menu; an accelerator would put 1 there.
    EXPECT_EQ(HIWORD(of(WM_COMMAND)[0].wparam), 0);
    // With TPM_RETURNCMD the chosen id is the return value itself. The handler ignores the
    // position, so it picks the same item.
    EXPECT_EQ(TrackPopupMenu(root, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0x8103);
    EXPECT_TRUE(DestroyMenu(root));
    EXPECT_EQ(GetMenuItemCount(sub), -1);  // went with its parent
}

TEST_F(WindowTest, WithoutAHandlerMenusAndDialogsAreDismissed) {
    const HWND owner = child(0, 0, 50, 50);
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 7, "x");
    log().clear();
    // A dismissed menu still counts as success. The events are processed before the check because
    // a command would be posted, and an empty log straight after the call would prove nothing.
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr));
    QCoreApplication::processEvents();
    EXPECT_TRUE(of(WM_COMMAND).empty());
    DestroyMenu(menu);
    char file[260] = "keep";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(file, "keep");
    // FALSE together with error 0 is how a cancel is told from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST(FileDialogs, TheChosenPathFillsTheRecord) {
    kvplatform::file_dialog_request asked;
    // The handler reads this by reference, so the test changes the outcome of later calls by
    // changing the variable, without installing another handler.
    std::optional<std::string> answer = std::string("C:\\pics\\絵");
    using handler = kvplatform::file_dialog_handler;
    scoped_handler<handler, handler (*)(handler)> h(kvplatform::set_file_dialog_handler, [&](const kvplatform::file_dialog_request& r) {
        asked = r;
        return answer;
    });
    char file[260] = "suggested.psd";
    char title[64] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = "PSD\0*.psd\0Images\0*.png;*.bmp\0\0";
    // The index counts from 1, so 2 means the Images pair, which is filters[1] in the request.
    ofn.nFilterIndex = 2;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = "C:\\pics";
    // The answer has no extension, so this one is added, although the selected filter lists only
    // png and bmp.
    ofn.lpstrDefExt = "psd";
    ofn.Flags = OFN_OVERWRITEPROMPT;
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.file_name, "suggested.psd");
    EXPECT_EQ(asked.initial_folder, "C:\\pics");
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[1].second, "*.png;*.bmp");
    EXPECT_EQ(asked.filter_index, 2);
    EXPECT_STREQ(file, "C:\\pics\\絵.psd");  // the default extension added
    EXPECT_STREQ(title, "絵.psd");
    // The name starts after the 8 characters of C:\pics\.
    EXPECT_EQ(ofn.nFileOffset, 8);
    // The offset counts bytes, not characters, so strlen gives the right figure however many bytes
    // the kanji takes. It points just past the dot.
    EXPECT_EQ(ofn.nFileExtension, std::strlen("C:\\pics\\絵."));

    // A path longer than the buffer is refused and leaves the needed size.
    char small[8] = "";
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // The handler was asked before the length was checked: the request now says open, although the
    // call failed.
    EXPECT_FALSE(asked.save);
    answer.reset();
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(file, "C:\\pics\\絵.psd");  // a cancel leaves the name alone
}

TEST(Cursors, CursorFilesLoadWithTheirHotspot) {
    const std::string bytes = tiny_cursor();
    int x = -1, y = -1;
    std::string icon;
    ASSERT_TRUE(kvplatform::parse_cursor_file(bytes, &x, &y, &icon));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 0);
    // Byte 2 is the low byte of the type word, 2 in the cursor input and 1 for an icon.
    EXPECT_EQ(icon[2], 1);  // an icon file for the image readers
    // Truncated, wrong type, or an image outside the file: refused.
    for (std::string bad : {bytes.substr(0, 30), std::string(bytes).replace(2, 1, "\x01"), bytes.substr(0, 22)}) {
        EXPECT_FALSE(kvplatform::parse_cursor_file(bad, &x, &y, &icon));
    }
    temp_dir dir;
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the cursor is loaded.
    std::ofstream(dir.native("hand.cur"), std::ios::binary) << bytes;
    std::ofstream(dir.native("bad.cur"), std::ios::binary) << "not a cursor";
    HCURSOR hand = LoadCursorFromFileA((dir.path() + "\\hand.cur").c_str());
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(LoadCursorFromFileA((dir.path() + "\\bad.cur").c_str()), nullptr);
    EXPECT_EQ(LoadCursorFromFileA((dir.path() + "\\missing.cur").c_str()), nullptr);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    const HCURSOR before = SetCursor(hand);
    // SetCursor returns the cursor it replaces. This call also takes hand out of use before it is
    // destroyed below.
    EXPECT_EQ(SetCursor(arrow), hand);
    EXPECT_TRUE(DestroyCursor(hand));
    EXPECT_FALSE(DestroyCursor(hand));
    SetCursor(before);
    // The display count starts at 0, so hiding gives -1 and showing brings it back, leaving the
    // pointer visible for later tests.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

TEST(GameController, NoDeviceUnlessATestInjectsOne) {
    XINPUT_STATE state;
    EXPECT_EQ(XInputGetState(0, &state), ERROR_DEVICE_NOT_CONNECTED);
    using source = kvplatform::gamepad_source;
    // The return value says whether a controller is connected. The state is written for index 1
    // too, yet that call must still report no device.
    scoped_handler<source, source (*)(source)> h(kvplatform::set_gamepad_source, [](DWORD index, XINPUT_STATE* s) {
        s->Gamepad.sThumbLX = -5000;
        s->Gamepad.wButtons = XINPUT_GAMEPAD_DPAD_UP;
        return index == 0;
    });
    ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
    EXPECT_EQ(state.Gamepad.sThumbLX, -5000);
    EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_DPAD_UP);
    EXPECT_EQ(XInputGetState(1, &state), ERROR_DEVICE_NOT_CONNECTED);
}
