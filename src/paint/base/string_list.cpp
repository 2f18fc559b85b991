/*
 * Splits text into heap-allocated lines and joins them again, with two splitting rules over shared
 * helpers. Both splitters walk the text with next_char, cut a line at each line end they meet, and
 * then deal with what is left after the last one. Loading reads the whole file and hands it to the
 * splitter; saving writes the joined text, which gets no line end after its last item.
 */
#include "paint/base/string_list.h"

#include "paint/base/file_util.h"
#include "platform/cp932.h"

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// Steps over one character: two bytes for a lead byte with a byte after it.
size_t next_char(const std::string& text, size_t i) {
    // A lead byte in the last position counts as one byte, so the index never passes the end of
    // the text.
    return kvplatform::is_cp932_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? i + 2 : i + 1;
}

template <class Text>
std::string join_lines(int count, Text text_at) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        // The separator goes before each item but the first, so an empty list and a list of one
        // empty line both give an empty text.
        if (i > 0) out += "\r\n";
        out += text_at(i);
    }
    return out;
}

}  // namespace

// ---- c_string_list

c_string_list::~c_string_list() { clear(); }

void c_string_list::clear() { delete_all(items); }

void c_string_list::add(const std::string& text) { items.push_back(new Item(text)); }

int c_string_list::index_of(const std::string& text) const {
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->text == text) return i;
    return -1;
}

std::string c_string_list::get_text() const {
    return join_lines(items.size(), [this](int i) -> const std::string& { return items[i]->text; });
}

void c_string_list::set_text(const std::string& text) {
    clear();
    size_t start = 0, i = 0;
    while (i < text.size()) {
        if (!is_line_end(text[i])) {
            i = next_char(text, i);
            continue;
        }
        // With "a", CR LF, CR LF, "b", this adds "a", the loop below skips all four line-end
        // bytes, and "b" is added after the outer loop: two items.
        add(text.substr(start, i - start));
        while (i < text.size() && is_line_end(text[i])) ++i;
        start = i;
    }
    if (start < text.size()) add(text.substr(start));
}

void c_string_list::load_from_file(const std::string& path) {
    if (file_exists(path)) set_text(read_file_text(path));
}

bool c_string_list::save_to_file(const std::string& path) const { return save_file_text(path, get_text()); }

// ---- TStringList

TStringList::~TStringList() { clear(); }

void TStringList::clear() { delete_all(items); }

void TStringList::add(const std::string& text) { items.push_back(new Item(text)); }

void TStringList::delete_at(int index) {
    // The thrown value is a const char*, so a handler for std::exception does not catch it.
    if (index < 0 || index >= items.size()) throw "error";
    delete items[index];
    items.erase_range(index, index + 1);
}

int TStringList::index_of(const std::string& text) const {
    for (int i = 0; i < items.size(); ++i)
        if (*items[i] == text) return i;
    return -1;
}

void TStringList::append_text(const std::string& text) {
    size_t start = 0, i = 0;
    while (i < text.size()) {
        if (!is_line_end(text[i])) {
            i = next_char(text, i);
            continue;
        }
        add(text.substr(start, i - start));
        // CR LF is stepped over as one line end, so "a", CR LF, CR LF, "b" gives "a", an empty
        // line and "b".
        i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        start = i;
    }
    add(text.substr(start));
}

std::string TStringList::get_text() const {
    return join_lines(items.size(), [this](int i) -> const std::string& { return *items[i]; });
}

void TStringList::load_from_file(const std::string& path) {
    // Loading adds to the lines already held; call clear first to replace them.
    if (file_exists(path)) append_text(read_file_text(path));
}

bool TStringList::save_to_file(const std::string& path) const { return save_file_text(path, get_text()); }
