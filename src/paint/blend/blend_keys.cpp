/*
 * Converts layer blend keys to and from their four-character text and finds the names shown for a
 * key. The two conversions are inverses, both putting the first character in the lowest byte, so a
 * key survives a round trip. Name lookup tries two entries kept outside the panel table, then
 * scans the table itself. All names are constant static data, so a returned pointer stays valid
 * and is not owned by the caller.
 */
#include "paint/blend/blend_keys.h"

#include <cstring>

#include "paint/blend/blend_func_data.h"

namespace paint {

// Japanese names are code page 932 bytes.
const BlendKeyName layer_panel_blend_keys[layer_panel_blend_key_count] = {
    {make_blend_key("norm"), "normal", "\x92\xca\x8f\xed"},                         // 通常
    {make_blend_key("mul "), "multiply", "\x8f\xe6\x8e\x5a"},                       // 乗算
    {make_blend_key("scrn"), "screen", "\x83\x58\x83\x4e\x83\x8a\x81\x5b\x83\x93"}, // スクリーン
    {make_blend_key("lddg"), "add", "\x89\xc1\x8e\x5a"},                            // 加算
    {make_blend_key("sub "), "subtract", "\x8c\xb8\x8e\x5a"},                       // 減算
    {make_blend_key("over"), "overlay",
     "\x83\x49\x81\x5b\x83\x6f\x81\x5b\x83\x8c\x83\x43"},                          // オーバーレイ
    {make_blend_key("hLit"), "hard light",
     "\x83\x6e\x81\x5b\x83\x68\x83\x89\x83\x43\x83\x67"},                          // ハードライト
    {make_blend_key("lLit"), "linear light",
     "\x83\x8a\x83\x6a\x83\x41\x83\x89\x83\x43\x83\x67"},                          // リニアライト
    {make_blend_key("vLit"), "vivid light",
     "\x83\x72\x83\x72\x83\x62\x83\x68\x83\x89\x83\x43\x83\x67"},                  // ビビッドライト
    {make_blend_key("pLit"), "pin light", "\x83\x73\x83\x93\x83\x89\x83\x43\x83\x67"}, // ピンライト
    {make_blend_key("div "), "color dodge",
     "\x95\xa2\x82\xa2\x8f\xc4\x82\xab\x83\x4a\x83\x89\x81\x5b"},                  // 覆い焼きカラー
    {make_blend_key("idiv"), "color burn",
     "\x8f\xc4\x82\xab\x8d\x9e\x82\xdd\x83\x4a\x83\x89\x81\x5b"},                  // 焼き込みカラー
    // Full-width opening and ASCII closing parenthesis, as the program has always shown it.
    {make_blend_key("lbrn"), "linear burn",
     "\x8f\xc4\x82\xab\x8d\x9e\x82\xdd\x81\x69\x83\x8a\x83\x6a\x83\x41\x29"},      // 焼き込み（リニア)
    {make_blend_key("dark"), "darken", "\x94\xe4\x8a\x72\x28\x88\xc3\x29"},         // 比較(暗)
    {make_blend_key("lite"), "lighten", "\x94\xe4\x8a\x72\x28\x96\xbe\x29"},        // 比較(明)
    {make_blend_key("diff"), "difference", "\x8d\xb7\x82\xcc\x90\xe2\x91\xce\x92\x6c"}, // 差の絶対値
    {make_blend_key("smud"), "exclusion", "\x8f\x9c\x8a\x4f"},                      // 除外
    {make_blend_key("colr"), "color", "\x83\x4a\x83\x89\x81\x5b"},                  // カラー
};

namespace {

// Held apart from the panel table, so code that walks the table does not list these two keys
// although a lookup still finds them.
const BlendKeyName pass_name = {blend_keys::pass, "pass", "\x92\xca\x89\xdf"};  // 通過
const BlendKeyName soft_light_name = {blend_keys::soft_light, "soft light",
                                      "\x83\x5c\x83\x74\x83\x67\x83\x89\x83\x43\x83\x67"}; // ソフトライト

} // namespace

uint32_t blend_key_from_text(const char* text)
{
    uint32_t key = 0;
    // Runs from the last character to the first so that text[0] ends in the lowest byte: "norm"
    // gives 0x6D726F6E. The cast keeps a character of 0x80 or more from sign-extending over the
    // bytes already gathered. Three-letter keys need their trailing space, as in "mul ".
    for (int i = 3; i >= 0; --i)
        key = key << 8 | static_cast<unsigned char>(text[i]);
    return key;
}

void blend_key_to_text(uint32_t key, char out[5])
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((key >> (8 * i)) & 0xFF);
    out[4] = 0;
}

const BlendKeyName* find_blend_key_name(uint32_t key)
{
    if (key == blend_keys::pass)
        return &pass_name;
    if (key == blend_keys::soft_light)
        return &soft_light_name;
    // A key found nowhere, such as "qass", falls through to null, so callers must test the result.
    for (const BlendKeyName& name : layer_panel_blend_keys)
        if (name.key == key)
            return &name;
    return nullptr;
}

}  // namespace paint
