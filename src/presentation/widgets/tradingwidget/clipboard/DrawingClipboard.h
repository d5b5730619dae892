#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/json/Json.h"
#include "core/system/Clock.h"
#include "presentation/widgets/tradingwidget/ports/ChartServices.h"

namespace zt {

class ChartingSectionContext;
class DrawingCommandRegistry;
class TextClipboard;

// The copy and paste of drawings through the system clipboard, as one compact JSON document of
// type "Velkanor_DrawingCommands". Both act on the chart shown by the charting section's
// current view, whichever chart view saw the keys. Every mounted chart view handles the keys:
// the calls made within one turn of the event loop count once, so a paste adds its drawings
// once. Pasted drawings are shifted up by a random part (below 10 %) of their first price.
class DrawingClipboard final : public QObject, public DrawingClipboardControl {
    Q_OBJECT
public:
    static constexpr const char* type = "Velkanor_DrawingCommands";
    static constexpr const char* version = "1.0";
    static constexpr const char* copyError = "Error during the copy";
    static constexpr const char* pasteError = "Error during the paste";
    // Limits on the clipboard text a paste accepts.
    static constexpr qsizetype maxTextBytes = 1024 * 1024;
    static constexpr size_t maxCommands = 1000;

    struct Dependencies {
        // The user context's charting section; none when there is no such section.
        std::function<std::shared_ptr<ChartingSectionContext>()> section;
        const DrawingCommandRegistry* registry = nullptr;
        TextClipboard* clipboard = nullptr;
        std::shared_ptr<Clock> clock = Clock::system();
        // Where the pasted drawings' properties post their changes.
        RepositoryEventSinkPtr events;
        // A uniform number in [0, 1) for each pasted drawing; none: a new unseeded generator.
        std::function<double()> random;
    };

    explicit DrawingClipboard(Dependencies dependencies, QObject* parent = nullptr);

    void copySelection(QWidget* context) override;
    void paste(QWidget* context) override;

    // The document of the drawings; raises std::runtime_error when one has no JSON form.
    QString encode(const std::vector<DrawingCommandPtr>& drawings) const;
    // Moves every point and handle of the drawing up by r × 0.1 × its first price; raises
    // std::runtime_error for a drawing without points.
    static void offsetCommand(DrawingCommand& drawing, double r);

private:
    ChartingContextPtr currentChart() const;
    // The drawings added, in order, up to the first that fails (which raises).
    void pasteText(const QString& text);
    bool startOnce();
    void notify(QWidget* context, const char* message);
    double nextRandom() const;

    Dependencies dependencies_;
    bool handled_ = false;  // within this turn of the event loop
};

}  // namespace zt
