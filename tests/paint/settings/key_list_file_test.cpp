/*
 * Exercises a command table that overlays built-in key bindings with the lines of a CP932 text
 * file, writes the list back when the table is destroyed, and can export an HTML page of the
 * bindings. A test puts lines in a temporary folder, opens the table, and checks entries and key
 * lookups; to check the saved file it destroys the table first and then reads the bytes. A number
 * in the file is an id less 0x8000, so 513 (0x0201) stands for 0x8201. Expected texts pass through
 * sjis() unless iconv has already turned the output into UTF-8.
 */
#include "paint/settings/cmd_info_list.h"
#include "paint/settings/key_names.h"
#include "platform/win32_shell.h"
#include "paint/settings/settings_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>

using paint::c_cmd_info_list;
using paint::key_binding;

namespace {

// The flags come in the order ctrl, shift, alt, while binding texts print Ctrl, Alt, Shift, so
// kb('Z', true, false, true) is "Ctrl + Alt + Z".
key_binding kb(int vk, bool ctrl = false, bool shift = false, bool alt = false) {
    key_binding k;
    k.ctrl = ctrl;
    k.shift = shift;
    k.alt = alt;
    k.vk = vk;
    return k;
}

// Returns the first entry with the id in list order, or null. The built-in ids are distinct, so
// the order matters only if a file adds to them.
const paint::c_cmd_info* entry_of(const c_cmd_info_list& table, int id) {
    for (int i = 0; i < table.items.size(); ++i)
        if (table.items[i]->id == id) return table.items[i];
    return nullptr;
}

// The lines of a text whose lines are joined by CR LF.
std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // Text after the last CR LF counts as a line, but a closing CR LF adds no empty one: "a\r\nb"
    // gives two lines, "a\r\n" one, and an empty text none.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Captures standard output only. A command that cannot be started gives an empty string, and the
// exit status is not looked at, so a failing tool shows up as missing text in the caller's checks.
std::string shell_output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// A command table over "\config\key.txt" of a temporary folder.
class KeyListFileTest : public ::testing::Test {
protected:
    // Reads whatever key.txt holds at the moment of the call, so write_lines() must come first.
    // The pointer lets a test choose when the table ends, which has to be before written().
    std::unique_ptr<c_cmd_info_list> open() {
        return std::make_unique<c_cmd_info_list>(folder.path("\\config\\key.txt"));
    }
    void write_lines(const std::string& utf8) { folder.write("\\config\\key.txt", sjis(utf8)); }
    std::string written() { return folder.read("\\config\\key.txt"); }

    // Each test gets a new fixture and so an empty folder. Being a member, it outlives the tables
    // local to a test body, which still need the path when they are destroyed.
    SettingsFolder folder;
};

// No key.txt exists here, so what is checked is the built-in table by itself.
TEST_F(KeyListFileTest, BuiltInTableHasItsEntriesHoldFlagsAndBindings) {
    auto table = open();
    ASSERT_EQ(table->items.size(), 181);
    EXPECT_EQ(table->items[0]->id, 0x8201);
    EXPECT_EQ(table->items[180]->id, 0x906A);
    std::set<int> hold;
    std::set<int> ids;
    for (int i = 0; i < table->items.size(); ++i) {
        ids.insert(table->items[i]->id);
        if (table->items[i]->hold) hold.insert(table->items[i]->id);
        EXPECT_EQ(table->items[i]->key[1], key_binding{});
    }
    // As many distinct ids as entries means that no id occurs twice.
    EXPECT_EQ(ids.size(), 181u);
    EXPECT_EQ(hold, (std::set<int>{0x8B14, 0x8B15, 0x8B16, 0x8B17, 0x9021, 0x9050, 0x8B20, 0x8B21}));

    struct Case {
        key_binding key;
        int id;
    };
    // A lookup compares the modifiers as well as the code: 192 alone is 0x9022, with Ctrl it is
    // 0x9029.
    const Case cases[] = {
        {kb('S', true, true), 0x8204}, {kb('B'), 0x8C01},          {kb(192), 0x9022},
        {kb(192, true), 0x9029},       {kb(226), 0x8B40},          {kb(226, false, true), 0x8B42},
        {kb(191), 0x8B41},             {kb(37, true), 0x8318},     {kb(40, true), 0x8317},
        {kb(97), 0x8B14},              {kb(36, false, true), 0x8B15}, {kb(219), 0x9012},
        {kb(221), 0x9011},             {kb(8), 0x850A},            {kb(9), 0x8D06},
        {kb('V', true, true), 0x905A}, {kb(33), 0x8B12},           {kb(34, true), 0x8212},
    };
    for (const Case& c : cases) {
        const paint::c_cmd_info* info = table->find_by_key(c.key);
        ASSERT_NE(info, nullptr) << c.key.vk;
        EXPECT_EQ(info->id, c.id) << c.key.vk;
    }
    EXPECT_EQ(entry_of(*table, 0x9031)->name, sjis("ブラシ濃度10%"));
    EXPECT_EQ(entry_of(*table, 0x9039)->name, sjis("ブラシ濃度90%"));
    EXPECT_EQ(entry_of(*table, 0x8D36)->name, sjis("レイアウト保存6"));
    EXPECT_EQ(entry_of(*table, 0x8316)->name, "");
}

// Reading back also proves the names distinct: if two codes shared a name, one of them would come
// back as the other.
TEST(KeyNames, EveryNameReadsBackToItsCode) {
    std::vector<int> codes = {8, 9, 13, 27, 32, 33, 34, 35, 36, 37, 38, 39, 40, 45, 46, 106, 107,
                              109, 110, 111, 186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222, 226};
    // Letters and digits use their ASCII codes. The number pad digits are 96 + n (97 is "num1")
    // and the function keys 111 + n (115 is "F4").
    for (int c = 'A'; c <= 'Z'; ++c) codes.push_back(c);
    for (int c = '0'; c <= '9'; ++c) codes.push_back(c);
    for (int c = 96; c <= 105; ++c) codes.push_back(c);
    for (int c = 112; c <= 123; ++c) codes.push_back(c);
    for (int code : codes) EXPECT_EQ(paint::key_code_from_name(paint::key_name(code)), code) << code;

    EXPECT_EQ(paint::key_name(226), "\x81\x5F");
    EXPECT_EQ(paint::key_name(37), sjis("←"));
    EXPECT_EQ(paint::key_name(34), "PageDown");
    EXPECT_EQ(paint::key_name(97), "num1");
    // Names are read without regard to case, so hand-edited files may use either.
    EXPECT_EQ(paint::key_code_from_name("a"), 'A');
    EXPECT_EQ(paint::key_code_from_name("pageup"), 33);
    EXPECT_EQ(paint::key_code_from_name("Num/"), 111);
    EXPECT_EQ(paint::key_code_from_name("ctrl"), 17);
    // 0 is the answer for an unknown or empty name, and the same value in a binding means that it
    // has no key.
    EXPECT_EQ(paint::key_code_from_name("f13"), 0);
    EXPECT_EQ(paint::key_code_from_name(""), 0);
    EXPECT_EQ(paint::key_code_from_name("Escape"), 0);
}

TEST(KeyNames, BindingTextsPutCtrlAltShiftBeforeTheKey) {
    EXPECT_EQ(paint::key_binding_text(kb('S', true, true)), "Ctrl + Shift + S");
    EXPECT_EQ(paint::key_binding_text(kb('Z', true, true, true)), "Ctrl + Alt + Shift + Z");
    EXPECT_EQ(paint::key_binding_text(kb(226, false, true)), "Shift + \x81\x5F");
    EXPECT_EQ(paint::key_binding_text(kb(115)), "F4");
    // Without a key the text ends at the last modifier, with no dangling " + ".
    EXPECT_EQ(paint::key_binding_text(kb(0, true, true)), "Ctrl + Shift");
    EXPECT_EQ(paint::key_binding_text(kb(0)), "");
}

// A known id is changed in place and an unknown one is appended in file order. Three lines must be
// dropped: one has no number, 99999999999 does not fit in 32 bits, and 2147483000 fits but passes
// the int maximum once 0x8000 is added.
TEST_F(KeyListFileTest, LinesOverlayTheTableAsTheFileSays) {
    write_lines(
        "3073 ブラシツール {B}  {Shift + B} \r\n"
        "513 新規作成...\r\n"
        "514{Ctrl + O}\r\n"
        "4000 追加 {F9} \r\n"
        "2561 全体 {ctrl + a}\r\n"
        "4001 二番目 {Ctrl + S}\r\n"
        "no digits here {Y}\r\n"
        "99999999999 大きい {Y}\r\n"
        "2147483000 溢れる {Y}\r\n"
        "4002 ボタン {Shift+Ctrl} \r\n"
        "4003\tマ名 { num1 + Alt }\r\n");
    auto table = open();
    const paint::c_cmd_info* brush = table->find_by_key(kb('B'));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->id, 0x8C01);
    // Successive brace groups fill successive key slots, and the slots left over stay empty.
    EXPECT_EQ(brush->key[1], kb('B', false, true));
    EXPECT_EQ(brush->key[2], key_binding{});
    EXPECT_EQ(table->find_by_key(kb('N', true)), nullptr);   // 513 without braces
    EXPECT_EQ(entry_of(*table, 0x8A01)->key[0], kb('A', true));  // lower case reads as Ctrl + A
    EXPECT_EQ(table->find_by_key(kb('S', true))->id, 0x8203);  // the first in list order wins
    EXPECT_EQ(table->find_by_key(kb('Y')), nullptr);
    // The five additions are 4000, 2561, 4001, 4002 and 4003, at indexes 181 to 185. 3073, 513 and
    // 514 were in the table already.
    ASSERT_EQ(table->items.size(), 181 + 5);
    EXPECT_EQ(table->items[181]->id, 0x8FA0);
    EXPECT_EQ(table->items[181]->name, sjis("追加"));
    EXPECT_EQ(table->items[181]->key[0], kb(120));
    EXPECT_FALSE(table->items[181]->hold);
    EXPECT_EQ(table->items[182]->id, 0x8A01);
    // In CP932 the first character of this name is 0x83 0x7B, and 0x7B is "{", so the search for a
    // brace has to step over whole characters.
    EXPECT_EQ(table->items[184]->name, sjis("ボタン"));  // a trail byte equal to "{" stays in the name
    EXPECT_EQ(table->items[184]->key[0], kb(0, true, true));
    // The key may stand before its modifier, with spaces inside the braces and a tab after the
    // number.
    EXPECT_EQ(table->items[185]->key[0], kb(97, false, false, true));
    // A line without a name clears the built-in name but still sets the binding.
    EXPECT_EQ(entry_of(*table, 0x8202)->name, "");
    EXPECT_EQ(entry_of(*table, 0x8202)->key[0], kb('O', true));
}

TEST_F(KeyListFileTest, SavedLinesReadBackTheSameAndUnnamedEntriesAreLeftOut) {
    write_lines(
        "3073 ブラシツール {B}  {Shift + B} \r\n"
        "513 新規作成...\r\n"
        "514 {Ctrl + O}\r\n"
        "4000 追加 {F9} \r\n"
        "4002 ボタン {Shift+Ctrl} \r\n");
    open().reset();
    const std::string text = written();
    EXPECT_NE(text.find(sjis("\r\n3073 ブラシツール {B}  {Shift + B} \r\n")), std::string::npos);
    // Position 0 shows that the list order is kept. The line ends right after the name, so a
    // binding the user removed stays removed at the next start.
    EXPECT_EQ(text.find(sjis("513 新規作成...\r\n")), 0u);
    // The leading CR LF ties the match to the start of a line, so a longer number ending in 514
    // cannot match.
    EXPECT_EQ(text.find(sjis("\r\n514 ")), std::string::npos);
    EXPECT_NE(text.find(sjis("\r\n4000 追加 {F9} ")), std::string::npos);
    // Modifiers are written in the fixed order, although the input said Shift+Ctrl.
    EXPECT_NE(text.find(sjis("4002 ボタン {Ctrl + Shift} ")), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(crlf_lines(text).back(), sjis("4002 ボタン {Ctrl + Shift} "));

    // The next start reads the same table, with 0x8202's default back.
    auto table = open();
    EXPECT_EQ(table->find_by_key(kb('O', true))->id, 0x8202);
    // Entry 4002 was saved with Ctrl + Shift and no key, yet a lookup without a key code finds
    // nothing.
    EXPECT_EQ(table->find_by_key(kb(0, true, true)), nullptr);
    table.reset();
    EXPECT_NE(written().find(sjis("514 開く... {Ctrl + O} ")), std::string::npos);
}

TEST_F(KeyListFileTest, DefaultListReadsWithIconvAsOneLinePerNamedEntry) {
    open().reset();
    const std::string text =
        shell_output("iconv -f CP932 -t UTF-8 '" + folder.os_path("\\config\\key.txt") + "'");
    const std::vector<std::string> lines = crlf_lines(text);
    // Of the 181 built-in entries, 4 have no name and get no line.
    ASSERT_EQ(lines.size(), 177u);
    EXPECT_EQ(lines[0], "513 新規作成... {Ctrl + N} ");
    EXPECT_EQ(lines[10], "544 終了");
    EXPECT_EQ(text.find("792 "), std::string::npos);  // 0x8318, unnamed
    EXPECT_NE(text.find("\r\n2880 回転 CW {＼} \r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n2836 等倍 {num1} \r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n2864 スクロール ← {←} \r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n4130 スポイト スクリーン {@} \r\n"), std::string::npos);
    // 4202 is 0x106A, hence id 0x906A, the last entry of the table.
    EXPECT_EQ(lines.back(), "4202 左右対称");

    // Every line as a listing generated from the table in prose gives it.
    const std::string here = std::string(KV_TESTS_DIR) + "/paint/settings";
    // The script's lines end in LF alone; sed adds the CR that crlf_lines() splits on.
    const std::vector<std::string> reference =
        crlf_lines(shell_output("/usr/bin/python3 '" + here + "/key_list_reference.py' | sed 's/$/\\r/'"));
    ASSERT_EQ(reference.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], reference[i]) << i;
}

// A plain file stands where the path needs a folder, so the list cannot be created. Destroying the
// table must absorb that error and leave only a trace.
TEST_F(KeyListFileTest, UnwritableListIsTracedAndTheTableStillGoes) {
    folder.write("\\blocker", "a file where a folder should be");
    kvplatform::clear_trace_buffer();
    auto table = std::make_unique<c_cmd_info_list>(folder.path("\\blocker\\config\\key.txt"));
    EXPECT_NO_THROW(table.reset());
    EXPECT_NE(kvplatform::trace_buffer().find("key list not written"), std::string::npos);
}

TEST_F(KeyListFileTest, KeyPageListsEveryCombinationAndOpensIt) {
    std::vector<std::string> opened;
    // The handler holds a reference to the local vector, so the previous one has to be put back
    // before the test returns.
    auto previous = kvplatform::set_shell_execute_handler([&](const char* verb, const char* file) {
        opened.push_back(std::string(verb) + " " + file);
        return true;
    });
    auto table = open();
    table->export_html(folder.path("\\key.html"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "open " + folder.path("\\key.html"));

    const std::string page =
        shell_output("iconv -f CP932 -t UTF-8 '" + folder.os_path("\\key.html") + "'");
    const std::vector<std::string> lines = crlf_lines(page);
    // Two opening lines, 68 table rows (indexes 2 to 69), 17 lines of single cell pairs (70 to 86)
    // and the closing tag.
    ASSERT_EQ(lines.size(), 2u + 68u + 17u + 1u);
    EXPECT_EQ(lines[0], "<meta http-equiv=\"content-type\" content=\"text/html;charset=shift_jis\">");
    // A row pairs each key combination with its command name, leaving the name cell empty when
    // there is none. rfind at position 0 tests for a prefix.
    EXPECT_EQ(lines[2].rfind("<tr><td>A</td><td>乾燥</td><td>Ctrl + A</td><td>すべて選択</td>"
                             "<td>Shift + A</td><td>キャンバス アンチエイリアス ON/OFF</td><td>Alt + A</td><td></td>", 0), 0u);
    EXPECT_EQ(lines[2].substr(lines[2].size() - 5), "</tr>");
    EXPECT_NE(lines[2 + 50].find("<td>Ctrl + ←</td><td></td>"), std::string::npos);  // unnamed entry
    EXPECT_EQ(lines[2 + 68], "<td>numplus</td><td></td>");
    EXPECT_EQ(lines[2 + 68 + 15], "<td>＼</td><td>回転 CW</td>");
    EXPECT_EQ(lines[2 + 68 + 16], "<td>\\</td><td></td>");
    EXPECT_EQ(lines.back(), "</table>");

    // An HTML parser finds the encoding from the page itself and reads the first row.
    const std::string row = shell_output(
        "/usr/bin/python3 -c \"import sys, html5lib\n"
        "doc = html5lib.parse(open(sys.argv[1], 'rb').read(), namespaceHTMLElements=False)\n"
        "tds = doc.find('.//tr').findall('td')\n"
        "print('|'.join(td.text or '' for td in tds[:4]))\" '" + folder.os_path("\\key.html") + "'");
    EXPECT_EQ(row, "A|乾燥|Ctrl + A|すべて選択\n");

    // A page that cannot be written ends the export unopened.
    folder.write("\\blocker", "x");
    // The count of opened pages stays at one, which shows that the page is written before the
    // shell is asked to open it.
    EXPECT_THROW(table->export_html(folder.path("\\blocker\\key.html")), const char*);
    EXPECT_EQ(opened.size(), 1u);
    kvplatform::set_shell_execute_handler(previous);
}

}  // namespace
