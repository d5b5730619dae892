/*
 * Wraps a QSettings, either the platform's store for the application or an INI file, and turns its
 * QVariant values into optionals. getBool and getString give nullopt for a value of another type,
 * while getDouble and getStringList accept what QVariant can convert. Writes go straight to
 * QSettings, and sync flushes them to permanent storage.
 */
#include "services/settings/SettingsStore.h"

#include <QSettings>
#include <QVariant>

namespace zt {

SettingsStore::SettingsStore() : settings_(std::make_unique<QSettings>()) {}

SettingsStore::SettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

// Defined here, where QSettings is a complete type, because the header only forward-declares it
// for the unique_ptr.
SettingsStore::~SettingsStore() = default;

std::optional<bool> SettingsStore::getBool(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    // INI files keep every value as text.
    if (v.typeId() == QMetaType::QString) {
        // Only the exact texts "true" and "false" are mapped; "1" or "True" read as absent.
        if (v.toString() == QStringLiteral("true")) return true;
        if (v.toString() == QStringLiteral("false")) return false;
    }
    return std::nullopt;
}

std::optional<QString> SettingsStore::getString(const QString& key) const {
    const QVariant v = settings_->value(key);
    // No conversion is tried: a number stored natively reads as absent.
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

std::optional<double> SettingsStore::getDouble(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    // Any convertible value is accepted, so the INI text "1.5" gives 1.5, while "abc" fails the
    // conversion and gives nullopt.
    const double value = v.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<QStringList> SettingsStore::getStringList(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (!v.isValid()) return std::nullopt;
    if (v.typeId() == QMetaType::QStringList) return v.toStringList();
    // A QVariantList is converted element by element through toStringList.
    if (v.typeId() == QMetaType::QVariantList) return v.toStringList();
    // A list of one text comes back from an INI file as that text.
    if (v.typeId() == QMetaType::QString) return QStringList{v.toString()};
    return std::nullopt;
}

void SettingsStore::setBool(const QString& key, bool value) { settings_->setValue(key, value); }
void SettingsStore::setString(const QString& key, const QString& value) { settings_->setValue(key, value); }
void SettingsStore::setDouble(const QString& key, double value) { settings_->setValue(key, value); }
void SettingsStore::setStringList(const QString& key, const QStringList& value) { settings_->setValue(key, value); }

// True whenever the key exists, even when its value would not read as the type a getter asks for.
bool SettingsStore::contains(const QString& key) const { return settings_->contains(key); }
void SettingsStore::remove(const QString& key) { settings_->remove(key); }
void SettingsStore::sync() { settings_->sync(); }

}  // namespace zt
