#pragma once
// The application listener that Qt widgets mix in: it registers itself while the application
// object exists (one made earlier stays unregistered) and unregisters when destroyed.
#include "paint/seams/app_listener.h"

namespace paint {

class QAppListener : public AppListener {
public:
    QAppListener();
    ~QAppListener() override;
    QAppListener(const QAppListener&) = delete;
    QAppListener& operator=(const QAppListener&) = delete;
};

}  // namespace paint
