/*
 * Walks the combinations of one layer per group depth first and, for each complete one, sets layer
 * visibility in the live picture, writes an HTML page and then a JPEG of what shows.
 * `write_kisekae_set` gathers the groups and the template lines into one `c_kisekae_data`, which
 * `kisekae_run` then recurses over. The recursion's state is `chosen_`: its length tells which
 * group is decided next, and entry g belongs to group g. A failed write returns false through all
 * levels and ends the walk.
 */
#include "paint/formats/kisekae_export.h"

#include <cmath>

#include "paint/base/c_stream.h"
#include "paint/base/file_util.h"
#include "paint/base/t_stream.h"
#include "paint/base/utility.h"
#include "paint/formats/raster_io.h"
#include "paint/layer/kisekae_tags.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/settings/config_params.h"
#include "platform/crt_rand.h"

namespace paint {

namespace {

// The bytes as the whole file; false when it could not be written whole.
bool write_whole_file(const std::string& path, const std::string& bytes)
{
    // A thrown string becomes false here, while other exception types pass through. The explicit
    // `close` gives a result to return, which a destructor could not.
    try {
        c_write_stream out(new t_file_stream(path, t_file_stream::create_mode));
        out.write(bytes.data(), static_cast<int64_t>(bytes.size()));
        return out.close();
    } catch (const char*) {
        return false;
    }
}

bool begins_with(const std::string& text, const std::string& prefix)
{
    // `compare` clamps to the length of the text, so a shorter text is unequal. An empty prefix
    // matches everything: a layer named just "=" is shown as soon as one item is chosen or drawn.
    return text.compare(0, prefix.size(), prefix) == 0 && text.size() >= prefix.size();
}

// One run of the export: the data and the combination being built.
class kisekae_run {
public:
    // Both arguments are kept as references and must outlive the run.
    kisekae_run(c_kisekae_data& data, const std::function<double()>& scale) : data_(data), scale_(scale) {}

    // Decides the next open group, or writes the output once each group has its item. Groups of 2
    // and 3 items give six outputs, in the order 0_0, 0_1, 0_2, 1_0, 1_1, 1_2; with no groups
    // there is a single output under the bare base name.
    bool enumerate()
    {
        if (chosen_.size() < static_cast<size_t>(data_.groups.size()))
            return enumerate_group(*data_.groups.at(static_cast<int>(chosen_.size())));
        return write_output();
    }

private:
    bool enumerate_group(const c_kisekae_group& group)
    {
        for (int i = 0; i < group.items.size(); ++i) {
            c_kisekae_layer* item = group.items.at(i);
            // Pushed before the recursion, since the length of `chosen_` selects the next group,
            // and popped before the result is tested, so that it stays balanced on failure too.
            chosen_.push_back(item);
            // The chosen item shows first, then the others hide: a change that reverts the
            // last one folds into its undo step.
            set_visible(item->layer, true);
            for (int k = 0; k < group.items.size(); ++k)
                if (k != i)
                    set_visible(group.items.at(k)->layer, false);
            const bool written = enumerate();
            chosen_.pop_back();
            if (!written)
                return false;
        }
        return true;
    }

    void set_visible(Layer* layer, bool visible) const
    {
        // Without layer operations for the picture the call does nothing.
        if (PicLayerOps* ops = pic_layer_ops(data_.picture))
            ops->set_visible(layer, visible ? 1 : 0);
    }

    // Base name "doll" with items 0 and 2 gives "doll_0_2". File names and page links both come
    // from here, so they agree.
    std::string name_of(const std::vector<c_kisekae_layer*>& combination) const
    {
        std::string name = data_.base_name;
        for (const c_kisekae_layer* item : combination)
            name += "_" + std::to_string(item->index);
        return name;
    }

    // Shows one member per random group, hides the others and returns the shown ones for the
    // conditions.
    std::vector<Layer*> draw_random_members() const
    {
        std::vector<Layer*> shown;
        for (int g = 0; g < data_.random_groups.size(); ++g) {
            const c_kisekae_random_group& group = *data_.random_groups.at(g);
            const int count = group.members.size();
            if (count == 0)
                continue;
            const int r = kvplatform::crt_rand();
            for (int m = 0; m < count; ++m) {
                // A lone member appears on odd draws only, since r % 1 would show it each time.
                // With three members, r = 7 shows member 1.
                const bool show = count == 1 ? (r & 1) != 0 : m == r % count;
                set_visible(group.members.at(m), show);
                if (show)
                    shown.push_back(group.members.at(m));
            }
        }
        return shown;
    }

    // The condition is a prefix: "hat" matches the labels "hat" and "hat red", among chosen items
    // and drawn members alike.
    bool condition_matches(const std::string& cond, const std::vector<Layer*>& shown) const
    {
        for (const c_kisekae_layer* item : chosen_)
            if (begins_with(item->label, cond))
                return true;
        for (const Layer* member : shown)
            if (begins_with(kisekae_random_label(member->name), cond))
                return true;
        return false;
    }

    void apply_conditions(const std::vector<Layer*>& shown) const
    {
        Pic& pic = *data_.picture;
        for (int i = pic.layer_count() - 1; i >= 0; --i) {
            Layer* layer = pic.layer_at(i);
            // The test for an empty name comes before `name[0]` is looked at.
            if (!layer || layer->name.empty() || (layer->name[0] != '=' && layer->name[0] != '!'))
                continue;
            const bool matches = condition_matches(layer->name.substr(1), shown);
            set_visible(layer, layer->name[0] == '=' ? matches : !matches);
        }
    }

    // Expects a complete combination: `chosen_[g]` is paired with group g.
    bool write_page(const std::string& name) const
    {
        std::string page;
        const auto add = [&page](const std::string& line) { page += line + "\r\n"; };
        for (int i = 0; i < data_.header.items.size(); ++i)
            add(data_.header.items.at(i)->text);
        add("<img src=\"" + name + ".jpg\" align=\"left\">");
        add("<br><br>");
        for (size_t g = 0; g < chosen_.size(); ++g) {
            add("<div>");
            const c_kisekae_group& group = *data_.groups.at(static_cast<int>(g));
            for (int i = 0; i < group.items.size(); ++i) {
                const c_kisekae_layer* item = group.items.at(i);
                if (item == chosen_[g]) {
                    add(item->label + "<br>");
                    continue;
                }
                // The link changes this group alone and keeps the other choices: from doll_0_1,
                // item 2 of the first group leads to doll_2_1.html.
                std::vector<c_kisekae_layer*> other = chosen_;
                other[g] = group.items.at(i);
                add("<a href=\"" + name_of(other) + ".html\">" + item->label + "</a><br>");
            }
            add("</div><br>");
        }
        for (int i = 0; i < data_.footer.items.size(); ++i)
            add(data_.footer.items.at(i)->text);
        return write_whole_file(data_.folder + name + ".html", page);
    }

    bool write_output()
    {
        // The draw comes first because the conditions depend on its result; the tiles are updated
        // after both, once visibility is final for this output.
        apply_conditions(draw_random_members());
        Pic& pic = *data_.picture;
        pic.update_all_tiles(1);
        const std::string name = name_of(chosen_);
        if (!write_page(name))
            return false;
        // Asked anew for each output; an empty function means full size. Sizes are cut, not
        // rounded: 333 pixels at 0.5 give 166.
        params::dressup_scale = scale_ ? scale_() : 1.0;
        const int width = static_cast<int>(std::trunc(pic.width * params::dressup_scale));
        const int height = static_cast<int>(std::trunc(pic.height * params::dressup_scale));
        return export_scaled_image(data_.folder + name + ".jpg", &pic, width, height, 90);
    }

    c_kisekae_data& data_;
    const std::function<double()>& scale_;
    std::vector<c_kisekae_layer*> chosen_;
};

// Tags compare exactly. New groups go at the end, so the order of first appearance fixes the order
// of the indices in file names.
c_kisekae_group* find_or_add(ptrvector<c_kisekae_group>& groups, const std::string& tag)
{
    for (int i = 0; i < groups.size(); ++i)
        if (groups.at(i)->tag == tag)
            return groups.at(i);
    auto* group = new c_kisekae_group;
    group->tag = tag;
    groups.push_back(group);
    return group;
}

c_kisekae_random_group* find_or_add(ptrvector<c_kisekae_random_group>& groups, const std::string& tag)
{
    for (int i = 0; i < groups.size(); ++i)
        if (groups.at(i)->tag == tag)
            return groups.at(i);
    debug_print_line("random_group " + tag);
    auto* group = new c_kisekae_random_group;
    group->tag = tag;
    groups.push_back(group);
    return group;
}

}  // namespace

c_kisekae_group::~c_kisekae_group()
{
    // Frees the item records; the layers they point to are not touched.
    delete_all(items);
}

c_kisekae_data::~c_kisekae_data()
{
    delete_all(groups);
    delete_all(random_groups);
}

void split_kisekae_template(const c_string_list& lines, c_string_list& header, c_string_list& footer)
{
    // Without an "@" line the whole template becomes the header.
    bool after = false;
    for (int i = 0; i < lines.items.size(); ++i) {
        const std::string& line = lines.items.at(i)->text;
        if (line == "@") {
            after = true;
            continue;
        }
        (after ? footer : header).add(line);
    }
}

void collect_kisekae_groups(c_kisekae_data& data)
{
    Pic& pic = *data.picture;
    for (int i = pic.layer_count() - 1; i >= 0; --i) {
        Layer* layer = pic.layer_at(i);
        if (!layer)
            continue;
        const std::string tag = kisekae_group_tag(layer->name);
        if (!tag.empty()) {
            c_kisekae_group* group = find_or_add(data.groups, tag);
            auto* item = new c_kisekae_layer;
            item->label = kisekae_item_label(layer->name);
            item->group = group;
            item->layer = layer;
            // Taken before the push, so the first item gets 0.
            item->index = group->items.size();
            group->items.push_back(item);
        }
        // Tested independently of the group tag, so a name that yields both tags enters both kinds
        // of group.
        const std::string random_tag = kisekae_random_tag(layer->name);
        if (!random_tag.empty())
            find_or_add(data.random_groups, random_tag)->members.push_back(layer);
    }
}

bool write_kisekae_set(Pic* picture, const std::string& chosen_path, const std::string& template_path,
                       const std::function<double()>& scale)
{
    if (!picture)
        return false;
    c_kisekae_data data;
    data.picture = picture;
    data.folder = extract_file_path(chosen_path);
    // The extension of the chosen path is dropped; outputs get .html and .jpg.
    data.base_name = strip_extension(extract_file_name(chosen_path));
    collect_kisekae_groups(data);
    c_string_list lines;
    lines.load_from_file(template_path);
    split_kisekae_template(lines, data.header, data.footer);
    return kisekae_run(data, scale).enumerate();
}

}  // namespace paint
