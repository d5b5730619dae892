/*
 * Checks how backend settings take their address and anonymous key from an INI file and
 * environment variables, and that broker redirect settings follow whether an address exists. Each
 * case writes a fresh temporary INI and sets variables through ScopedVariable, so nothing carries
 * between cases or into other tests.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "services/backend/BackendSettings.h"
#include "services/brokers/settings/BrokersSettings.h"

using namespace zt;

namespace {

// Sets an environment variable for the test's length, then puts back what was there.
class ScopedVariable {
public:
    // Whether the variable was set is read separately because qgetenv returns an empty array both
    // for unset and for empty values.
    ScopedVariable(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        previous_ = qgetenv(name);
        qputenv(name, value);
    }
    // Restores the earlier value, or unsets the variable if there was none.
    ~ScopedVariable() {
        if (had_) qputenv(name_, previous_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray previous_;
};

struct Case {
    const char* what;
    // nullptr means the file gets neither the address nor the key.
    const char* fileUrl;      // nullptr: not in the file
    // nullptr leaves both variables untouched; an empty string sets both to empty.
    const char* environment;  // nullptr: not set
    const char* expectedUrl;
};

TEST(BackendSettings, TheAddressHasNoDefaultAndTheEnvironmentWinsOverTheFile) {
    const Case cases[] = {
        {"nothing configured", nullptr, nullptr, ""},
        {"the file alone", "http://127.0.0.1:8007/", nullptr, "http://127.0.0.1:8007/"},
        {"the environment alone", nullptr, "https://accounts.example", "https://accounts.example"},
        {"both", "http://127.0.0.1:8007/", "https://accounts.example", "https://accounts.example"},
        {"an empty variable leaves the file", "http://127.0.0.1:8007/", "", "http://127.0.0.1:8007/"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QSettings ini(dir.filePath("settings.ini"), QSettings::IniFormat);
        if (c.fileUrl) {
            ini.setValue(BackendSettings::urlKey, c.fileUrl);
            ini.setValue(BackendSettings::anonKeyKey, "file-key");
        }
        // Optional so variables exist only for this case; they are restored when the iteration
        // ends.
        std::optional<ScopedVariable> url, key;
        if (c.environment) {
            url.emplace(BackendSettings::urlVariable, c.environment);
            // An empty address variable is paired with an empty key, matching the case that
            // expects the file to win.
            key.emplace(BackendSettings::anonKeyVariable, *c.environment ? "environment-key" : "");
        }
        const BackendSettings settings = BackendSettings::load(ini);
        EXPECT_EQ(settings.url.toString(), QString::fromLatin1(c.expectedUrl)) << c.what;
        // Configured exactly when the expected address is non-empty.
        EXPECT_EQ(settings.isConfigured(), *c.expectedUrl != 0) << c.what;
        // Traced: both sources give environment-key; an empty variable with a file gives file-key;
        // nothing gives an empty key.
        const QString expectedKey = c.environment && *c.environment ? "environment-key" : c.fileUrl ? "file-key" : "";
        EXPECT_EQ(settings.anonKey, expectedKey) << c.what;
        // The brokers' OAuth redirect goes to the account service's function, and nowhere without one.
        const QString redirect = BrokersSettings::load(ini).coinbase().redirectUri;
        if (settings.isConfigured())
            EXPECT_TRUE(redirect.endsWith(QLatin1String(BrokersSettings::redirectFunctionPath))) << c.what;
        else
            EXPECT_EQ(redirect, QString()) << c.what;
    }
}

}  // namespace
