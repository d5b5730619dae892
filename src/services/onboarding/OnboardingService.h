#pragma once

namespace zt {

// The onboarding of new users; registered at start-up, it holds nothing yet.
class OnboardingService {
public:
    OnboardingService() = default;
};

}  // namespace zt
