// libFuzzer target: the dress-up export's outside inputs, given any bytes: each line as a layer
// name through the four name functions, and the whole text as the page template. The tags never
// hold a single-byte space or tab (but for a random tag taken from before the bar) and the labels are starts of the name; the template's header
// and footer together hold every line but the "@" lines.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "paint/base/string_list.h"
#include "paint/formats/kisekae_export.h"
#include "paint/layer/kisekae_tags.h"

namespace {

bool holds_separator(const std::string& tag)
{
    for (size_t i = 0; i < tag.size(); ++i) {
        const auto c = static_cast<unsigned char>(tag[i]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t')
            return true;
    }
    return false;
}

void check_name(const std::string& name)
{
    const std::string label = kisekae_item_label(name);
    const std::string random_label = kisekae_random_label(name);
    if (name.compare(0, label.size(), label) != 0 || name.compare(0, random_label.size(), random_label) != 0)
        std::abort();
    // A random tag is the text after the bar, or, when that is empty, the text before it (which
    // may hold spaces).
    const std::string random_tag = kisekae_random_tag(name);
    if (holds_separator(kisekae_group_tag(name)) || (random_tag != random_label && holds_separator(random_tag)))
        std::abort();
    if (!kisekae_random_tag(name).empty() && random_label == name)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    c_string_list lines;
    lines.set_text(text);
    int markers = 0;
    for (int i = 0; i < lines.items.size(); ++i) {
        check_name(lines.items.at(i)->text);
        markers += lines.items.at(i)->text == "@";
    }
    c_string_list header, footer;
    paint::split_kisekae_template(lines, header, footer);
    if (header.items.size() + footer.items.size() + markers != lines.items.size())
        std::abort();
    return 0;
}
