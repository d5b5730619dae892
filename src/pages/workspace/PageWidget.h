#pragma once

#include <QWidget>

namespace zt {

class LoadingOverlay;
class PanelTheme;

// The page frame of the workspace: the page on the level3 panel, under a loading overlay of its
// own.
class PageWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageWidget(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    LoadingOverlay* overlay() const { return overlay_; }

private:
    QWidget* content_;
    LoadingOverlay* overlay_;
};

}  // namespace zt
