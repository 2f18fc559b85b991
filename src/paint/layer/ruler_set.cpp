/*
 * Frees the rulers with their set; listeners are only dropped.
 */
#include "paint/layer/ruler_set.h"

namespace paint {

RulerSet::~RulerSet()
{
    for (int i = 0; i < rulers.size(); ++i)
        delete rulers[i];
    rulers.resize(0);
    listeners.resize(0);
}

}  // namespace paint
