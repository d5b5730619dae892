#pragma once

#include <qcoro/qcorotask.h>

namespace zt {

// The assets service as far as start-up needs it until the conversion tables exist: an
// initialisation that reads and fetches nothing.
class InterimAssetsService {
public:
    InterimAssetsService() = default;

    QCoro::Task<void> initialize() {
        initialized_ = true;
        co_return;
    }
    bool isInitialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

}  // namespace zt
