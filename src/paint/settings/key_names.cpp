/*
 * Translates between virtual-key codes and their names. Both directions consult the one table,
 * then compute the regular groups: number pad digits, function keys and single characters. The
 * binding text is put together from key_name.
 */
#include "paint/settings/key_names.h"

#include "paint/settings/cmd_info_list.h"
#include "platform/cp932.h"

#include <cctype>
#include <cstring>

namespace paint {

namespace {

struct named_key {
    int code;
    const char* name;  // UTF-8; converted to code page 932 on use
};

// Every named key; the one-character punctuation names are the keys' printed characters on a
// Japanese keyboard.
const named_key kNamedKeys[] = {
    {8, "Backspace"}, {9, "Tab"},      {13, "Enter"},     {27, "Esc"},     {32, "Space"},
    {33, "PageUp"},   {34, "PageDown"}, {35, "End"},      {36, "Home"},    {37, "←"},
    {38, "↑"},        {39, "→"},       {40, "↓"},         {45, "Insert"},  {46, "Delete"},
    {106, "num*"},    {107, "numplus"}, {109, "num-"},    {110, "num."},   {111, "num/"},
    {186, ":"},       {187, ";"},      {188, ","},        {189, "-"},      {190, "."},
    {191, "/"},       {192, "@"},      {219, "["},        {220, "\\"},     {221, "]"},
    {222, "^"},       {226, "＼"},
};

// Changes a to z only, whatever the locale. It works byte by byte, so table names and input must
// both pass through it before they are compared.
std::string upper_ascii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string key_name(int key)
{
    for (const named_key& k : kNamedKeys)
        if (k.code == key)
            return kvplatform::utf8_to_cp932(k.name);
    // Code 98 gives "num2", and in the next range 116 gives "F5".
    if (key >= 96 && key <= 105)
        return "num" + std::to_string(key - 96);
    if (key >= 112 && key <= 123)
        return "F" + std::to_string(key - 111);
    // Letter and digit keys have their ASCII character as code: 65 gives "A".
    return std::string(1, char(key));
}

int key_code_from_name(const std::string& name)
{
    const std::string text = upper_ascii(name);
    if (text.size() == 1) {
        // Punctuation must be looked up before the character itself is used as a code: "-" is key
        // 189, while its character code 45 belongs to Insert.
        for (const named_key& k : kNamedKeys)
            if (std::strlen(k.name) == 1 && k.name[0] == text[0] && k.code >= 186)
                return k.code;
        return static_cast<unsigned char>(text[0]);
    }
    for (const named_key& k : kNamedKeys)
        if (upper_ascii(kvplatform::utf8_to_cp932(k.name)) == text)
            return k.code;
    for (int i = 0; i <= 9; ++i)
        if (text == "NUM" + std::to_string(i))
            return 96 + i;
    for (int i = 1; i <= 12; ++i)
        if (text == "F" + std::to_string(i))
            return 111 + i;
    // Modifier words are understood on reading only; key_name has no word for 16 to 18.
    if (text == "ALT")
        return 18;
    if (text == "SHIFT")
        return 16;
    if (text == "CTRL")
        return 17;
    // Empty text ends here too; key_binding_text likewise takes 0 as no key.
    return 0;
}

// The modifier order is fixed: ctrl and shift with code 83 give "Ctrl + Shift + S".
std::string key_binding_text(const key_binding& key)
{
    std::string text;
    const auto append = [&text](const std::string& part) {
        if (!text.empty())
            text += " + ";
        text += part;
    };
    if (key.ctrl)
        append("Ctrl");
    if (key.alt)
        append("Alt");
    if (key.shift)
        append("Shift");
    if (key.vk != 0)
        append(key_name(key.vk));
    return text;
}

}  // namespace paint
