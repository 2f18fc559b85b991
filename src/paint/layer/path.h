#pragma once
// Vector paths as the picture keeps them for the drawing tools: a named, ordered list of owned
// sub-paths. Their geometry and drawing belong to the drawing tools, which derive from these.
#include <string>

#include "paint/base/ptrvector.h"

namespace paint {

class SubPath {
public:
    SubPath() = default;
    virtual ~SubPath() = default;
    SubPath& operator=(const SubPath&) = delete;

    // A deep copy, owned by the caller.
    virtual SubPath* clone() const { return new SubPath(*this); }

protected:
    SubPath(const SubPath&) = default;
};

class Path {
public:
    Path() = default;
    ~Path();   // deletes the sub-paths
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;

    ptrvector<SubPath> subpaths;   // owned, in drawing order
    std::string name;
};

// A new empty path, owned by the caller.
Path* new_empty_path();

}  // namespace paint
