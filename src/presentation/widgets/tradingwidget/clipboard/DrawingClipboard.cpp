/*
 * Copies the current chart's selected drawings to the clipboard as one JSON document and pastes
 * such documents back as new drawings on the current chart. Both entry points first go through
 * startOnce, so repeated calls within one event-loop turn do nothing. Texts that are not JSON or
 * not of this document's type are ignored silently. Failures in a text of this type, and clipboard
 * failures, are logged and shown as a brief notice over the view.
 */
#include "presentation/widgets/tradingwidget/clipboard/DrawingClipboard.h"

#include <QDateTime>
#include <QTimer>
#include <cmath>
#include <random>
#include <stdexcept>

#include "core/log/LogService.h"
#include "models/addin/drawing/DrawingCommandRegistry.h"
#include "models/user_context/ChartingSectionContext.h"
#include "presentation/widgets/tradingwidget/clipboard/BriefNotice.h"
#include "presentation/widgets/tradingwidget/clipboard/TextClipboard.h"

namespace zt {

namespace {

// Whether the value holds a number that is not finite (a text such as 1e999 reads as one).
bool holdsNonFinite(const Json& value) {
    // Recurses through arrays and objects alike, visiting their values.
    if (value.is_number_float()) return !std::isfinite(value.get<double>());
    if (value.is_structured())
        for (const Json& item : value)
            if (holdsNonFinite(item)) return true;
    return false;
}

// The local time with milliseconds, and no zone: 2024-03-05T09:07:02.417.
QString timestamp(const Clock& clock) {
    return clock.now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

}  // namespace

DrawingClipboard::DrawingClipboard(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)) {
    // A missing clock is replaced, so later uses of *dependencies_.clock always have one.
    if (!dependencies_.clock) dependencies_.clock = Clock::system();
}

// The first call in a turn sets the flag and queues a zero-delay single shot that clears it on the
// next turn; later calls in the same turn return false.
bool DrawingClipboard::startOnce() {
    if (handled_) return false;
    handled_ = true;
    QTimer::singleShot(0, this, [this] { handled_ = false; });
    return true;
}

ChartingContextPtr DrawingClipboard::currentChart() const {
    const auto section = dependencies_.section ? dependencies_.section() : nullptr;
    if (!section) return nullptr;
    const ChartingViewPtr view = section->currentChartingView();
    return view ? view->currentChartingContext() : nullptr;
}

QString DrawingClipboard::encode(const std::vector<DrawingCommandPtr>& drawings) const {
    Json commands = Json::array();
    for (const DrawingCommandPtr& drawing : drawings) commands.push_back(drawing->toJson());
    // Raises before any text is built, so nothing reaches the clipboard.
    if (holdsNonFinite(commands)) throw std::runtime_error("A drawing holds a number that is not finite");
    Json document = Json::object();
    document["type"] = type;
    document["version"] = version;
    document["timestamp"] = timestamp(*dependencies_.clock).toStdString();
    // The count of drawings, equal to the length of "commands".
    document["count"] = commands.size();
    document["commands"] = std::move(commands);
    return QString::fromStdString(document.dump());
}

void DrawingClipboard::copySelection(QWidget* context) {
    if (!startOnce()) return;
    const ChartingContextPtr chart = currentChart();
    if (!chart) return;
    const std::vector<DrawingCommandPtr> selection = chart->findSelection();
    if (selection.empty()) return;
    try {
        const QString text = encode(selection);
        // Raised inside the try so a missing clipboard is reported like any other copy failure.
        if (!dependencies_.clipboard) throw std::runtime_error("No clipboard");
        dependencies_.clipboard->setText(text);
    } catch (const std::exception& error) {
        LogService::error(error, QString::fromLatin1(copyError));
        notify(context, copyError);
    }
}

void DrawingClipboard::paste(QWidget* context) {
    if (!startOnce()) return;
    // A read failure is reported and ends the paste; parsing and adding failures are caught
    // separately below.
    QString text;
    try {
        if (!dependencies_.clipboard) throw std::runtime_error("No clipboard");
        text = dependencies_.clipboard->text();
    } catch (const std::exception& error) {
        LogService::error(error, QString::fromLatin1(pasteError));
        notify(context, pasteError);
        return;
    }
    try {
        pasteText(text);
    } catch (const std::exception& error) {
        LogService::error(error, QString::fromLatin1(pasteError));
        notify(context, pasteError);
    }
}

void DrawingClipboard::pasteText(const QString& text) {
    // An empty clipboard pastes nothing, without any notice.
    if (text.isEmpty()) return;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > maxTextBytes) throw std::runtime_error("The clipboard text is too large");
    Json document;
    try {
        document = Json::parse(utf8.constData(), utf8.constData() + utf8.size());
    } catch (const Json::out_of_range&) {
        // A number too large for a double: told when the text is one of ours.
        if (utf8.contains(type)) throw std::runtime_error("A number of the clipboard text is out of range");
        return;
    } catch (const Json::exception&) {
        return;  // not JSON: another application's text
    }
    if (!document.is_object()) return;
    const auto typeKey = document.find("type");
    // A document of another type or without a string type is not ours: nothing is pasted and
    // nothing told.
    if (typeKey == document.end() || !typeKey->is_string() || typeKey->get<std::string>() != type) return;
    // From here on the text is ours: what goes wrong is told.
    const auto commandsKey = document.find("commands");
    // A missing or null list pastes nothing; any other non-list value is an error.
    if (commandsKey == document.end() || commandsKey->is_null()) return;
    if (!commandsKey->is_array()) throw std::runtime_error("\"commands\" is not a list");
    const Json& commands = *commandsKey;
    if (commands.empty()) return;
    // More than 1000 drawings raises before any is added.
    if (commands.size() > maxCommands) throw std::runtime_error("Too many drawings to paste");
    if (holdsNonFinite(commands)) throw std::runtime_error("A drawing holds a number that is not finite");
    if (!dependencies_.section || !dependencies_.section()) throw std::runtime_error("No charting section");
    if (!dependencies_.registry) throw std::runtime_error("No drawing classes");
    // Non-object elements are skipped; each drawing is added as soon as it is built, so a later
    // failure leaves the earlier ones on the chart.
    for (const Json& element : commands) {
        if (!element.is_object()) continue;
        const DrawingCommandPtr drawing = DrawingCommand::fromJson(element, *dependencies_.registry, dependencies_.events);
        offsetCommand(*drawing, nextRandom());
        // Looked up again for each drawing, so the drawings go to whichever chart is current at
        // that moment.
        const ChartingContextPtr chart = currentChart();
        if (!chart) throw std::runtime_error("No current chart");
        chart->drawingContext.commands.push_back(drawing);
    }
}

void DrawingClipboard::offsetCommand(DrawingCommand& drawing, double r) {
    if (drawing.points.empty()) throw std::runtime_error("A pasted drawing has no points");
    // With r = 0.5 and a first price of 200, delta is 10, and every point and anchor rises by 10.
    double delta = r * 0.1 * drawing.points.front().price;
    if (!std::isfinite(delta)) delta = 0;  // an unset first point stays where it is
    for (DrawingPoint& point : drawing.points) point.price += delta;
    // Anchors of the drawing's anchor path are shifted too, by the same delta.
    for (const AnchorPointPtr& anchor : drawing.anchorPath().points) anchor->price += delta;
}

double DrawingClipboard::nextRandom() const {
    if (dependencies_.random) return dependencies_.random();
    // A new generator seeded from std::random_device on each call.
    std::mt19937_64 generator{std::random_device{}()};
    return std::uniform_real_distribution<double>(0, 1)(generator);
}

void DrawingClipboard::notify(QWidget* context, const char* message) {
    // Shows nothing when the context is null or not visible, as BriefNotice::show returns early
    // then.
    BriefNotice::show(context, QString::fromLatin1(message), BriefNotice::errorColor, *dependencies_.clock);
}

}  // namespace zt
