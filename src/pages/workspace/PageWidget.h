#pragma once

#include <QWidget>
#include <optional>

#include "presentation/theming/ThemeManager.h"

namespace zt {

class LoadingOverlay;
class PanelTheme;

// The page frame: the page on the level3 panel, under a loading overlay of its own; the split
// panes inside take the split-view theme of the page.
class PageWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageWidget(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    LoadingOverlay* overlay() const { return overlay_; }
    // The split-view theme of this page, in its current theme.
    MultiSplitViewThemeData splitViewTheme() const { return ThemeManager::getMultiSplitViewThemeData(this); }
    // The split-view theme of the page the widget stands in; none outside any page.
    static std::optional<MultiSplitViewThemeData> splitViewThemeOf(const QWidget* widget);

private:
    QWidget* content_;
    LoadingOverlay* overlay_;
};

}  // namespace zt
