#pragma once

#include "presentation/widgets/Icons.h"
#include "presentation/widgets/tabbed_view/TabButton.h"
#include "presentation/widgets/tabbed_view/TabStatus.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zt {

// What a tab is made of.
struct TabDataOptions {
    std::any value;
    QString text;
    QPointer<QWidget> content;
    IconData dragIcon = Icons::dragIndicator;
    double dragIconSize = 16;
    std::function<QWidget*(QWidget* context, TabStatus status)> leadingContentBuilder;
    std::vector<TabButton> buttons;
    bool closable = false;
};

// One tab of a tabbed view. `tabKey` keeps the tab's view with the tab when tabs move; `key`
// names its content. Both are new for each tab made.
class TabData : public QObject {
    Q_OBJECT
public:
    using LeadingContentBuilder = std::function<QWidget*(QWidget* context, TabStatus status)>;

    using Options = TabDataOptions;

    explicit TabData(Options options = {});
    static std::shared_ptr<TabData> make(Options options = {}) { return std::make_shared<TabData>(std::move(options)); }

    int index = -1;  // position in its controller; -1 in none
    const QUuid tabKey;
    const QUuid key;
    std::any value;
    QString text;
    QPointer<QWidget> content;
    IconData dragIcon;
    LeadingContentBuilder leadingContentBuilder;
    std::vector<TabButton> buttons;
    bool closable = false;

    double dragIconSize() const { return dragIconSize_; }
    // Below 6, or not a number, is stored as 6.
    void setDragIconSize(double size);

    // Tells listeners the tab changed.
    void notify() { emit changed(); }

signals:
    void changed();

private:
    double dragIconSize_ = 16;
};

using TabDataPtr = std::shared_ptr<TabData>;

}  // namespace zt
