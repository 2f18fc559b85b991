#pragma once
// The dress-up tags in layer names: "item@group" puts a layer in a group of which one item shows
// at a time, "item|group" in a group picked at random. Names are code page 932: a lead byte's
// second byte is never taken for a separator.
#include <string>

// The text after the first "@" up to the first space or tab; empty without an "@".
std::string kisekae_group_tag(const std::string& name);
// The text before the first "@"; the whole name without one.
std::string kisekae_item_label(const std::string& name);
// The text after the first "|" up to the first space or tab; the text before the "|" when that
// is empty; empty without a "|".
std::string kisekae_random_tag(const std::string& name);
// The text before the first "|"; the whole name without one.
std::string kisekae_random_label(const std::string& name);
