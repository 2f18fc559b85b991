#include "paint/brush/brush_kernels.h"

namespace paint {

// The row bodies come with the dab code of the brush engine; until then the kernels exist for
// their identity only, which is what brushes store and compare.
void brush_px_normal(brush_span&) {}
void brush_px_multiply(brush_span&) {}
void brush_px_screen(brush_span&) {}
void brush_px_add(brush_span&) {}
void brush_px_darken(brush_span&) {}
void brush_px_lighten(brush_span&) {}
void brush_px_difference(brush_span&) {}
void brush_px_linear_burn(brush_span&) {}
void brush_px_linear_light(brush_span&) {}
void brush_px_hardlight(brush_span&) {}
void brush_px_overlay(brush_span&) {}
void brush_px_pinlight(brush_span&) {}
void brush_px_hsv(brush_span&) {}
void brush_px_beta(brush_span&) {}
void brush_px_alpha_add(brush_span&) {}
void brush_px_none(brush_span&) {}
void brush_px_mix_normal(brush_span&) {}
void brush_px_mix_multiply(brush_span&) {}
void brush_px_mix_screen(brush_span&) {}
void brush_px_erase(brush_span&) {}
void brush_px_border(brush_span&) {}

namespace {

struct named_kernel {
    const char* japanese;  // Shift-JIS
    const char* english;
    const char* other;     // a second English spelling, or null
    brush_kernel kernel;
};

const named_kernel named_kernels[] = {
    {"\x92\xca\x8f\xed", "normal", nullptr, brush_px_normal},                         // 通常
    {"\x8f\xe6\x8eZ", "multiply", "multi", brush_px_multiply},                         // 乗算
    {"\x83X\x83N\x83\x8a\x81[\x83\x93", "screen", nullptr, brush_px_screen},           // スクリーン
    {"\x8f\xc4\x82\xab\x8d\x9e\x82\xdd(\x83\x8a\x83j\x83" "A)", "linear burn", nullptr,
     brush_px_linear_burn},                                                            // 焼き込み(リニア)
    {"\x94\xe4\x8ar(\x88\xc3)", "darken", nullptr, brush_px_darken},                   // 比較(暗)
    {"\x94\xe4\x8ar(\x96\xbe)", "lighten", nullptr, brush_px_lighten},                 // 比較(明)
    {"\x8d\xb7\x82\xcc\x90\xe2\x91\xce\x92l", "diff", nullptr, brush_px_difference},   // 差の絶対値
    {"\x83\x8a\x83j\x83" "A\x83\x89\x83" "C\x83g", "linearlight", nullptr,
     brush_px_linear_light},                                                           // リニアライト
    {"\x89\xc1\x8eZ", "add", nullptr, brush_px_add},                                   // 加算
    {"\x83I\x81[\x83o\x81[\x83\x8c\x83" "C", "overlay", nullptr, brush_px_overlay},    // オーバーレイ
    {"\x83n\x81[\x83h\x83\x89\x83" "C\x83g", "hardlight", nullptr, brush_px_hardlight},  // ハードライト
    {"\x83s\x83\x93\x83\x89\x83" "C\x83g", "pinlight", nullptr, brush_px_pinlight},    // ピンライト
    {"hsv", "hsv", nullptr, brush_px_hsv},
    {"\x83x\x83^", "beta", nullptr, brush_px_beta},                                    // ベタ
    {"\x8b\xab\x8a" "E", "border", nullptr, brush_px_border},                          // 境界
    {"\x82\xc8\x82\xb5", "none", nullptr, brush_px_none},                              // なし
    {"\x8f\xc1\x8b\x8e", "erase", nullptr, brush_px_erase},                            // 消去
    {"\x83\xbf\x89\xc1\x8eZ", "add \x83\xbf", nullptr, brush_px_alpha_add},            // α加算, add α
};

bool names(const named_kernel& entry, const std::string& name) {
    return name == entry.japanese || name == entry.english || (entry.other && name == entry.other);
}

}  // namespace

brush_kernel kernel_by_name(const std::string& name) {
    for (const named_kernel& entry : named_kernels)
        if (names(entry, name)) return entry.kernel;
    return brush_px_normal;
}

brush_kernel mix_kernel_by_name(const std::string& name, int mix_mode) {
    if (mix_mode != 5) return kernel_by_name(name);
    const brush_kernel plain = kernel_by_name(name);
    if (plain == brush_px_multiply) return brush_px_mix_multiply;
    if (plain == brush_px_screen) return brush_px_mix_screen;
    return brush_px_mix_normal;
}

}  // namespace paint
