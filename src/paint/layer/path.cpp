#include "paint/layer/path.h"

namespace paint {

Path::~Path()
{
    for (int i = 0; i < subpaths.size(); ++i)
        delete subpaths[i];
    subpaths.resize(0);
}

Path* new_empty_path()
{
    return new Path;
}

}  // namespace paint
