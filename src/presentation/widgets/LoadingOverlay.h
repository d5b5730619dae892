#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"

#include <optional>

namespace zt {

class ExtendedProgressIndicator;

// Wraps a page; any view below can show or hide a loading overlay over the page, with an
// optional progress text. Showing and hiding use no transition.
class LoadingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget* child, QWidget* parent = nullptr);

    // The nearest overlay at or above the widget, or none.
    static LoadingOverlay* of(const QWidget* widget);

    void showOverlay(std::optional<LocalizedText> progressText = std::nullopt);
    void hideOverlay();
    void setProgressText(std::optional<LocalizedText> progressText);
    bool isOverlayVisible() const;
    // The progress text in the current language; empty when none.
    QString progressText() const;
    // The plate the progress text is painted on; empty when none.
    QRect progressTextArea() const;
    QWidget* child() const { return child_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Layer;
    QWidget* child_;
    Layer* layer_;
};

}  // namespace zt
