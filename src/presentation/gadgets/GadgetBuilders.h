#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "presentation/gadgets/GadgetWidget.h"

namespace zt {

class JournalSectionContext;

// The journal's gadget views by item type. Each kind registers its builder under its type name;
// an item of a type nobody registered shows as an empty view of its size.
class GadgetBuilders {
public:
    using Builder = std::function<QWidget*(const EditableLayoutItemPtr& item,
                                           const std::shared_ptr<JournalSectionContext>& section,
                                           const GadgetEnvironment& environment)>;

    // Every gadget kind of the journal.
    static GadgetBuilders journal();

    void add(const QString& type, Builder builder) { builders_.insert(type, std::move(builder)); }
    // A kind that follows the section's period: the view gets the section.
    template <typename Gadget>
    void add(const QString& type) {
        add(type, [](const EditableLayoutItemPtr& item, const std::shared_ptr<JournalSectionContext>& section,
                     const GadgetEnvironment& environment) -> QWidget* {
            return new Gadget(item, section, environment);
        });
    }
    // A kind that does not follow the period: the view gets no section.
    template <typename Gadget>
    void addWithoutPeriod(const QString& type) {
        add(type, [](const EditableLayoutItemPtr& item, const std::shared_ptr<JournalSectionContext>&,
                     const GadgetEnvironment& environment) -> QWidget* {
            return new Gadget(item, nullptr, environment);
        });
    }

    bool contains(const QString& type) const { return builders_.contains(type); }
    // The item's view by its type, compared exactly; an empty view for any other type.
    QWidget* build(const EditableLayoutItemPtr& item, const std::shared_ptr<JournalSectionContext>& section,
                   const GadgetEnvironment& environment) const;

private:
    QHash<QString, Builder> builders_;
};

}  // namespace zt
