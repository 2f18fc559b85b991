/*
 * Passes title text to one stored handler, testing it first because calling an empty std::function
 * throws. A title set without a handler is not kept.
 */
#include "paint/seams/form_title.h"

#include <utility>

namespace {

std::function<void(const std::string&)>& title_handler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

}  // namespace

void set_current_form_title(const std::string& text)
{
    if (title_handler())
        title_handler()(text);
}

void set_form_title_handler(std::function<void(const std::string&)> handler)
{
    title_handler() = std::move(handler);
}
