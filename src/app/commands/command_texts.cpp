/*
 * Supplies the display side of a command id: its caption in the interface language, whether it can
 * carry a check mark, whether it is checked now, and its shortcuts. Captions and checkability come
 * from two constant tables scanned on each call, the checked state comes from the command
 * dispatcher, and shortcuts start from the id's command-table record. Each key binding there is
 * turned into text such as "Ctrl+S", parsed by Qt, and kept only if Qt recognises the keys. The
 * functions taking a command id first make sure that the shared manager object exists, so callers
 * need no set-up step.
 */
#include "app/commands/command_texts.h"

#include "app/base/app_text.h"
#include "app/commands/command_dispatcher.h"
#include "paint/settings/cmd_info_list.h"
#include "paint/settings/config.h"
#include "platform/cp932.h"


namespace {

// The translated flag matters only for the English text: when it is set, that text is the lookup
// key for QObject::tr, so rewording it also detaches it from existing translations.
struct command_text {
    int id;
    const char* japanese;
    const char* english;
    bool translated;
};

// Searched from the top, so the first row with an id wins. An ampersand makes the next letter the
// mnemonic in a Qt menu, and callers get it as part of the text.
const command_text kTexts[] = {
    {0x8201, "新規", "new", false},
    {0x8202, "開く", "open", false},
    {0x8203, "保存", "save", false},
    {0x8204, "名前を付けて保存", "save as", false},
    {0x8301, "取り消し", "undo", false},
    {0x8302, "やり直し", "redo", false},
    {0x830A, "塗りつぶし", "fill", false},
    {0x8311, "コピー", "copy", false},
    {0x8312, "カット", "cut", false},
    {0x8313, "ペースト", "paste", false},
    {0x8314, "消去", "erase", false},
    {0x8325, "ペースト(透明度付き)", "paste with alpha", false},
    {0x8326, "コピー(透明度付き)", "copy with alpha", false},
    {0x8501, "新規ﾚｲﾔｰ(&N)", "new layer(&N)", false},
    {0x8502, "ﾚｲﾔｰを複製(&D)", "duplicate layer(&D)", false},
    {0x8503, "ﾚｲﾔｰを削除(&L)", "delete layer(&L)", false},
    {0x8504, "下のﾚｲﾔｰと結合(&E)", "merge down(&E)", false},
    {0x8517, "フォルダを複製", "dupliate folder", false},
    {0x8518, "フォルダを複製(表示レイヤーのみ)", "duplicate folder(visible layer only)", false},
    {0x8539, "新規ｸﾞﾙｰﾌﾟ", "new group", false},
    {0x8552, "乾燥", "dry", false},
    {0x8601, "全て選択(&A)", "select all(&A)", false},
    {0x8602, "選択解除(&D)", "deselect(&D)", false},
    {0x8B12, "ズームイン", "zoomin", true},
    {0x8B13, "ズームアウト", "zoomout", true},
    {0x8B14, "等倍", "100%", true},
    {0x8B15, "全体表示", "show whole", true},
    {0x8B16, "全体表示 0°", "show whole rot0", true},
    {0x8B17, "回転リセット", "reset rotate", true},
    {0x8B18, "カーソルを中心にズームイン", "zoomin cursor", true},
    {0x8B19, "カーソルを中心にズームアウト", "zoomout cursor", true},
    {0x8B20, "左右反転", "invert horizontal", true},
    {0x8B21, "上下反転", "invert vertical", true},
    {0x8C01, "ブラシツール", "brush tool", true},
    {0x8C02, "消しゴムツール", "erase tool", true},
    {0x8C03, "選択ブラシツール", "select brush tool", false},
    {0x8C04, "選択消しゴムツール", "select erase tool", false},
    {0x8C30, "手のひらツール", "hand tool", true},
    {0x8C32, "回転ツール", "rotate tool", true},
    {0x9051, "前景色、背景色 連動", "link color", false},
    {0x9052, "連動 H", "link H", false},
    {0x9053, "連動 S", "link S", false},
    {0x9054, "連動 V", "link V", false},
    {0x9092, "ブラシ設定を貼り付け", "paste brush param", false},
    {0x90ED, "消去された絵を再生しない", "skip erased", false},
};

// Inclusive ranges of the checkable ids.
const int kCheckable[][2] = {
    {0x8538, 0x8538}, {0x8570, 0x8570}, {0x8613, 0x8613}, {0x8B20, 0x8B22}, {0x8B24, 0x8B24},
    {0x8B26, 0x8B27}, {0x9045, 0x9045}, {0x9051, 0x9055}, {0x9069, 0x906A}, {0x9071, 0x9071},
    {0x9075, 0x9075}, {0x907A, 0x907A}, {0x9082, 0x9083}, {0x908B, 0x908B}, {0x90A0, 0x90A3},
    {0x90B0, 0x90B0}, {0x90B3, 0x90BA}, {0x90C0, 0x90C4}, {0x90C7, 0x90C7}, {0x90CA, 0x90CC},
    {0x90D0, 0x90D4}, {0x90E0, 0x90E0}, {0x90E4, 0x90E4}, {0x90ED, 0x90ED},
};

// The function-local static makes the object on the first call only. It is held by a pointer that
// is never deleted, so no destructor runs for it at process exit.
void ensure_cmd_mgr()
{
    static c_cmd_mgr* manager = new c_cmd_mgr;
    (void)manager;
}

// A text stored as code page 932 bytes and read back as UTF-8, as the key-text table keeps the
// arrows and the full-width backslash: the shortcut parser finds no key in it.
QString cp932_bytes_as_utf8(const char* utf8)
{
    // For "←" the code page 932 bytes are 81 A9. Byte 81 cannot begin a UTF-8 sequence, so
    // decoding gives replacement characters instead of an arrow.
    return QString::fromUtf8(kvplatform::utf8_to_cp932(utf8).c_str());
}

// One unknown key rejects the whole sequence. The modifier bits are masked off first, because an
// unknown key combined with Ctrl would otherwise not compare equal to Qt::Key_unknown.
bool parses_to_known_keys(const QKeySequence& sequence)
{
    if (sequence.isEmpty())
        return false;
    for (int i = 0; i < sequence.count(); ++i)
        if ((sequence[i] & ~Qt::KeyboardModifierMask) == Qt::Key_unknown)
            return false;
    return true;
}

}  // namespace

QString get_command_text(int id)
{
    ensure_cmd_mgr();
    for (const command_text& text : kTexts) {
        if (text.id != id)
            continue;
        if (ui_language_japanese)
            return QString::fromUtf8(text.japanese);
        return text.translated ? QObject::tr(text.english) : QString::fromUtf8(text.english);
    }
    return QStringLiteral("???");
}

bool is_command_checkable(int id)
{
    ensure_cmd_mgr();
    for (const auto& range : kCheckable)
        if (id >= range[0] && id <= range[1])
            return true;
    return false;
}

bool is_command_checked_for_menu(int id)
{
    ensure_cmd_mgr();
    return paint::is_command_checked(id);
}

// Adds to the list without clearing it, so a caller that reuses a list must empty it first. An id
// with no command-table record adds nothing.
void get_command_shortcuts(QList<QKeySequence>& list, int id)
{
    ensure_cmd_mgr();
    const paint::c_cmd_info* info = paint::find_cmd_info(id);
    if (!info || info->hold)
        return;
    for (const paint::key_binding& key : info->key) {
        // A slot with no key and no modifier is an empty binding. It is skipped rather than ending
        // the loop, so a later slot still counts.
        if (key.vk == 0 && !key.alt && !key.ctrl && !key.shift)
            continue;
        const QKeySequence sequence(key_combination_text(key), QKeySequence::NativeText);
        if (parses_to_known_keys(sequence))
            list.append(sequence);
    }
}

// The separator is empty until the first modifier has been added, so a plain key gets no leading
// plus. Ctrl, Shift and key 83 give "Ctrl+Shift+S", while key 83 alone gives "S".
QString key_combination_text(const paint::key_binding& key)
{
    QString result;
    QString separator;
    const auto append = [&](const QString& part) {
        result += separator + part;
        separator = QStringLiteral("+");
    };
    if (key.ctrl)
        append(QStringLiteral("Ctrl"));
    if (key.shift)
        append(QStringLiteral("Shift"));
    if (key.alt)
        append(QStringLiteral("Alt"));
    result += separator + key_text(key.vk);
    return result;
}

// Takes a Windows virtual-key code. The punctuation cases follow the Japanese keyboard layout, for
// example 192 for "@" and 222 for "^", so they do not fit a US layout.
QString key_text(int key)
{
    switch (key) {
    case 8: return QStringLiteral("Backspace");
    case 9: return QStringLiteral("Tab");
    case 13: return QStringLiteral("Enter");
    case 27: return QStringLiteral("Esc");
    case 32: return QStringLiteral("Space");
    case 33: return QStringLiteral("PgUp");
    case 34: return QStringLiteral("PgDown");
    case 35: return QStringLiteral("End");
    case 36: return QStringLiteral("Home");
    case 37: return cp932_bytes_as_utf8("←");
    case 38: return cp932_bytes_as_utf8("↑");
    case 39: return cp932_bytes_as_utf8("→");
    case 40: return cp932_bytes_as_utf8("↓");
    case 45: return QStringLiteral("Insert");
    case 46: return QStringLiteral("Delete");
    case 106: return QStringLiteral("num*");
    case 107: return QStringLiteral("numplus");
    case 109: return QStringLiteral("num-");
    case 110: return QStringLiteral("num.");
    case 111: return QStringLiteral("num/");
    case 186: return QStringLiteral(":");
    case 187: return QStringLiteral(";");
    case 188: return QStringLiteral(",");
    case 189: return QStringLiteral("-");
    case 190: return QStringLiteral(".");
    case 191: return QStringLiteral("/");
    case 192: return QStringLiteral("@");
    case 219: return QStringLiteral("[");
    case 220: return QStringLiteral("\\");
    case 221: return QStringLiteral("]");
    case 222: return QStringLiteral("^");
    case 226: return cp932_bytes_as_utf8("＼");
    default: break;
    }
    // Keypad digits start at 96, so 99 gives "num3". Function keys start at 112, so 116 gives "F5"
    // in the next test.
    if (key >= 96 && key <= 105)
        return QStringLiteral("num") + QString::number(key - 96);
    if (key >= 112 && key <= 123)
        return QStringLiteral("F") + QString::number(key - 111);
    // Letter and digit key codes equal their Latin-1 characters, so 65 gives "A". Only the low
    // byte of other codes is used.
    return QString(QChar::fromLatin1(char(key & 0xFF)));
}
