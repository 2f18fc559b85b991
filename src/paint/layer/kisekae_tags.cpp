#include "paint/layer/kisekae_tags.h"

#include <algorithm>

#include "platform/cp932.h"

namespace {

// The index of the first separator character, stepping over double-byte characters; npos
// when there is none.
size_t find_separator(const std::string& name, char separator, size_t from = 0)
{
    for (size_t i = from; i < name.size(); ++i) {
        const char c = name[i];
        if (c == separator)
            return i;
        if (kvplatform::is_cp932_lead_byte(static_cast<unsigned char>(c)))
            ++i;
    }
    return std::string::npos;
}

std::string tag_after(const std::string& name, size_t at)
{
    const size_t space = find_separator(name, ' ', at + 1);
    const size_t tab = find_separator(name, '\t', at + 1);
    const size_t end = std::min(space, tab);
    return name.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

std::string text_before(const std::string& name, char separator)
{
    return name.substr(0, find_separator(name, separator));
}

}  // namespace

std::string kisekae_group_tag(const std::string& name)
{
    const size_t at = find_separator(name, '@');
    return at == std::string::npos ? std::string() : tag_after(name, at);
}

std::string kisekae_item_label(const std::string& name)
{
    return text_before(name, '@');
}

std::string kisekae_random_tag(const std::string& name)
{
    const size_t bar = find_separator(name, '|');
    if (bar == std::string::npos)
        return std::string();
    // A bar with nothing after it up to a space, a tab or the end names its group by the text
    // before it ("star|" and "star| big" are both in "star").
    const std::string tag = tag_after(name, bar);
    return tag.empty() ? name.substr(0, bar) : tag;
}

std::string kisekae_random_label(const std::string& name)
{
    return text_before(name, '|');
}
