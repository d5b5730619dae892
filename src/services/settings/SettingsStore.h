#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

namespace zt {

// The small persistent store of typed values (QSettings). Not for secrets. A value of
// another type than asked reads as absent.
class SettingsStore {
public:
    // The platform's store of the application.
    SettingsStore();
    // A store kept in the INI file at the path (tests, portable installs).
    explicit SettingsStore(const QString& iniFile);
    ~SettingsStore();

    std::optional<bool> getBool(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setString(const QString& key, const QString& value);
    void setDouble(const QString& key, double value);
    void setStringList(const QString& key, const QStringList& value);

    bool contains(const QString& key) const;
    void remove(const QString& key);
    // Writes pending changes to permanent storage.
    void sync();
    // The underlying store, for readers of grouped settings (the backend's address and key).
    const QSettings& settings() const { return *settings_; }

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace zt
