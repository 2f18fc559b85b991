#pragma once
// Lists of 8-bit lines. c_string_list drops empty lines when it splits text (settings files may
// hold blank lines); TStringList keeps them (list files keep their exact line structure). Both
// join with CR LF and never cut a Shift-JIS double-byte character when splitting.
#include "paint/base/ptrvector.h"

#include <string>

class c_string_list {
public:
    struct Item {
        explicit Item(std::string text) : text(std::move(text)) {}
        virtual ~Item() = default;
        std::string text;
    };

    c_string_list() = default;
    virtual ~c_string_list();
    c_string_list(const c_string_list&) = delete;
    c_string_list& operator=(const c_string_list&) = delete;

    void add(const std::string& text);
    int index_of(const std::string& text) const;
    std::string get_text() const;
    // Replaces the items by the non-empty lines of the text; any run of CR and LF ends a line.
    // A text starting with a line end gives one empty first item.
    void set_text(const std::string& text);
    // Leaves the list as it was when the file does not exist.
    void load_from_file(const std::string& path);
    // Creates missing folders and replaces the file; false when it was not written whole.
    bool save_to_file(const std::string& path) const;

    ptrvector<Item> items;  // owned

private:
    void clear();
};

class TStringList {
public:
    using Item = std::string;

    TStringList() = default;
    virtual ~TStringList();
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    void add(const std::string& text);
    // Throws "error" for an index outside the list.
    void delete_at(int index);
    int index_of(const std::string& text) const;
    // Appends every line of the text, empty ones included; CR LF, CR and LF each end a line and
    // the text after the last line end is one more line (also when empty).
    void append_text(const std::string& text);
    std::string get_text() const;
    void load_from_file(const std::string& path);
    bool save_to_file(const std::string& path) const;
    void clear();

    ptrvector<Item> items;  // owned
};
