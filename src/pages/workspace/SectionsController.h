#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace zt {

class UserContext;

// The workspace's sections: which one is current, and the hooks of the one entered and left.
// Sections are found among those of the chart page of the user context.
class SectionsController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* chartingSectionType = "charting_section";

    // The workspace as it is now (it changes with each load).
    explicit SectionsController(std::function<UserContext&()> userContext, QObject* parent = nullptr);

    // None at start.
    const std::optional<QString>& currentSectionId() const { return current_; }

    // Told of every switch, after the new section is entered; the sections selector sets it when
    // it is made, and selects the current section then.
    std::function<void(const QString&)> onActivateSection;

    // Makes the section current: leaves the current one, enters this one, then activates it.
    // Nothing when it is current already.
    void showSection(const QString& id);
    // Calls the entering hook of the section with that identifier; nothing when none has it.
    void onEnteringSection(const QString& id);
    // Calls the leaving hook of the section with that identifier; nothing when none has it.
    void onLeavingSection(const QString& id);
    // Shows the first charting section; when it is current already (a reload), enters the loaded
    // one again.
    void onApplicationLoaded();

signals:
    void currentSectionChanged();
    // The workspace was loaded (again): its sections are new objects, also under known ids.
    // Emitted by onApplicationLoaded before the section is shown.
    void workspaceLoaded();

private:
    std::function<UserContext&()> userContext_;
    std::optional<QString> current_;
};

}  // namespace zt
