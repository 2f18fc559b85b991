#pragma once
// The picture's rulers. What a ruler holds and how listeners are told of changes belongs to the
// drawing tools; the set only owns the rulers and keeps (never owns) its listeners.
#include <string>

#include "paint/base/ptrvector.h"

namespace paint {

// One ruler of a picture; the drawing tools fill it in.
struct RulerData {
    std::string name;
    std::string text;
};

// Observer of a ruler set; the drawing tools implement it.
class RulerSetListener {
public:
    virtual ~RulerSetListener() = default;
};

class RulerSet {
public:
    RulerSet() = default;
    ~RulerSet();
    RulerSet(const RulerSet&) = delete;
    RulerSet& operator=(const RulerSet&) = delete;

    ptrvector<RulerData> rulers;              // owned
    ptrvector<RulerSetListener> listeners;    // not owned
};

}  // namespace paint
