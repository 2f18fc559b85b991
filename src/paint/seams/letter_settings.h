#pragma once
// The letter brush's settings that the application keeps: the font its characters are drawn in
// and the list of texts the brush takes in turn, one a stroke. Nothing in the program fills the
// list, so it stays absent unless a caller provides one. Plain values for now: the application
// takes them over when it exists.
#include <string>
#include <vector>

namespace paint {

struct letter_settings_data {
    std::string face;  // font face, code page 932; empty for the platform's default face
    bool bold = false;
    bool italic = false;
    const std::vector<std::string>* texts = nullptr;  // the letter-text list, not owned; null when absent
};

letter_settings_data& letter_settings();

// The product's name as the interface language writes it (code page 932).
const char* product_name_text();

}  // namespace paint
