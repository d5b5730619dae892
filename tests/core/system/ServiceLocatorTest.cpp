/*
 * Tests that ServiceLocator keeps one owned instance per type and looks it up by that type. It
 * refuses unknown or repeated types with ServiceLocatorError and destroys its services in reverse
 * order of registration. Each service writes its name into a shared journal when destroyed, so the
 * journal shows both refused instances and the teardown order.
 */
#include "core/system/ServiceLocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zt;

namespace {

// Records its destruction in a shared journal.
struct Recorder {
    // The journal is held by reference, so it must outlive every Recorder.
    Recorder(std::vector<std::string>& journal, std::string name) : journal(journal), name(std::move(name)) {}
    ~Recorder() { journal.push_back(name); }
    std::vector<std::string>& journal;
    std::string name;
};
struct First : Recorder {
    using Recorder::Recorder;
};
struct Second : Recorder {
    using Recorder::Recorder;
};
struct Third : Recorder {
    using Recorder::Recorder;
};

}  // namespace

TEST(ServiceLocator, FindsEachServiceByItsTypeAndRefusesUnknownOrRepeatedTypes) {
    std::vector<std::string> journal;
    ServiceLocator services;
    // registerSingleton takes ownership and hands back a reference to the stored instance, which
    // get later returns again.
    First& first = services.registerSingleton(std::make_unique<First>(journal, "first"));
    services.registerSingleton(std::make_unique<Second>(journal, "second"));

    EXPECT_EQ(&services.get<First>(), &first);
    EXPECT_EQ(services.get<Second>().name, "second");
    EXPECT_TRUE(services.isRegistered<Second>());
    EXPECT_FALSE(services.isRegistered<Third>());
    EXPECT_THROW(services.get<Third>(), ServiceLocatorError);
    // A type is registered once; the first instance stays.
    EXPECT_THROW(services.registerSingleton(std::make_unique<First>(journal, "again")), ServiceLocatorError);
    EXPECT_EQ(&services.get<First>(), &first);
    // The refused instance is destroyed straight away, while "first" stays alive and registered.
    EXPECT_EQ(journal, std::vector<std::string>{"again"});  // the refused instance only
}

TEST(ServiceLocator, KeepsTheRegistrationOrderAndDestroysInReverse) {
    std::vector<std::string> journal;
    {
        ServiceLocator services;
        services.registerSingleton(std::make_unique<Second>(journal, "second"));
        services.registerSingleton(std::make_unique<First>(journal, "first"));
        services.registerSingleton(std::make_unique<Third>(journal, "third"));
        EXPECT_EQ(services.registrationOrder(),
                  (std::vector<std::type_index>{typeid(Second), typeid(First), typeid(Third)}));
        // Nothing is destroyed yet; clearing here leaves only the teardown at the end of the scope
        // in the journal.
        journal.clear();
    }
    // The order follows registration, not type names: Second, registered first, goes last.
    EXPECT_EQ(journal, (std::vector<std::string>{"third", "first", "second"}));
}
