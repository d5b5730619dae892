#pragma once

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "addin_default/AddInDefault.h"
#include "models/addin/AddInsRepository.h"
#include "models/addin/ChartingSnapshot.h"
#include "presentation/widgets/tradingwidget/ChartViewFixture.h"
#include "presentation/widgets/tradingwidget/drawingengine/DrawingEngine.h"
#include "services/drawing/DrawingCommandService.h"

namespace zt::test {

// Records the repository events the charts post.
struct RecordedEvents {
    explicit RecordedEvents(BroadcastStream<RepositoryEvent>& stream)
        : subscription(stream.listen([this](const RepositoryEvent& e) { events.push_back(e); })) {}
    std::vector<RepositoryEvent> events;
    StreamSubscription subscription;

    std::vector<RepositoryEvent> ofType(RepositoryEventType type) const {
        std::vector<RepositoryEvent> out;
        for (const auto& e : events)
            if (e.type == type) out.push_back(e);
        return out;
    }
};

// The commands service answering "yes" to the deletion of drawings: each drawing is deleted
// from its chart, as the receiver does once the user has confirmed.
class ConfirmingCommands final : public ChartCommandSink {
public:
    int executed = 0;
    QCoro::Task<> execute(ChartCommand command, QWidget*) override {
        ++executed;
        if (command.key == QLatin1String(ChartCommand::deleteDrawingKey)) {
            for (const DrawingCommandPtr& drawing : command.drawings)
                if (auto chart = drawing ? drawing->snapshot() : nullptr)
                    chart->executeAction({DrawingCommandActionType::delete_, drawing});
        }
        co_return;
    }
};

// One chart view of a fixture series inside the shared page.
struct ChartUnderTest {
    explicit ChartUnderTest(std::vector<CandleStick> bars = wavyBars(), InstrumentTimeframe tf = InstrumentTimeframe::d1)
        : data(std::move(bars), tf) {}
    ChartFixture data;
    TradingWidget* view = nullptr;

    SubWindowWidget& main() const { return *view->desktopChart()->subWindows().front(); }
    SubWindowSnapshot& snapshot() const { return main().snapshot(); }
    ChartingSnapshot& chart() const { return *data.controller->snapshot; }
    std::vector<DrawingCommandPtr>& drawings() const { return data.chart->drawingContext.commands; }
    DrawingEngine& engine() const { return view->state().drawingEngine; }
};

// What the charts of a fixture show: the wavy daily series or the given bars, and the indicators
// placed on them (in their own pane or over the candles) from the given catalogue.
struct ChartSetup {
    std::optional<std::vector<CandleStick>> bars;
    InstrumentTimeframe timeframe = InstrumentTimeframe::d1;
    std::vector<IndicatorPtr> catalogue;
    IndicatorPlacements indicators;
};

// One or two shown chart views side by side, sharing the application's drawing command service
// (its default tool the add-in's pointer), the add-ins and the repository event stream, as the
// tools panel and the charting section will drive them. Gestures go through the sub-window's
// gesture recognizer on a fake clock.
struct DrawingChartFixture {
    using Setup = ChartSetup;

    explicit DrawingChartFixture(int charts = 1, bool dark = true,
                                 const AppLocalizations& texts = AppLocalizations::english(),
                                 DrawingClipboardControl* clipboard = nullptr, Setup setup = {})
        : catalogue(std::move(setup.catalogue)), window(dark, texts) {
        addIns.add(std::make_shared<AddInDefault>());
        service.setDefaultCommand(addIns.getDefaultToolsNodeDefinition().factory->create());
        window.scope->resize(charts == 1 ? 900 : 1400, 520);
        page = new QWidget;
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (int i = 0; i < charts; ++i) {
            this->charts.push_back(setup.bars ? std::make_unique<ChartUnderTest>(*setup.bars, setup.timeframe)
                                              : std::make_unique<ChartUnderTest>());
            placeIndicators(*this->charts.back()->data.chart, setup.indicators, 50.0);
        }
        current = this->charts.front()->data.chart;
        for (auto& c : this->charts) {
            ChartServices services;
            services.commands = &commands;
            services.repositoryEvents = &repositoryEvents;
            services.drawingService = &service;
            services.addIns = &addIns;
            services.drawingTools = &tools;
            services.clipboard = clipboard;
            services.currentChartingContext = [this] { return current; };
            services.trading = &trading;
            services.indicatorCatalogue = [this] { return catalogue; };
            c->view = new TradingWidget(nullptr, c->data.controller, services, clock, page);
            layout->addWidget(c->view, 1);
        }
        window.scope->setContent(page);
        window.show();
        settle();
    }

    ChartUnderTest& chart(int i = 0) { return *charts[static_cast<size_t>(i)]; }

    // Lets the queued events (actions, tool changes) run and the views repaint.
    void settle() {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }
    QImage grab(int i = 0) {
        settle();
        return chart(i).view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The main sub-window alone, at its own pixels.
    QImage grabMain(int i = 0) {
        settle();
        return chart(i).main().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    void activate(const DrawingCommandPtr& tool) {
        service.activate(tool);
        settle();
    }
    template <typename T>
    std::shared_ptr<T> activateNew() {
        auto tool = std::make_shared<T>();
        activate(tool);
        return tool;
    }

    void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, QGuiApplication::keyboardModifiers());
        QApplication::sendEvent(target, &event);
    }
    void hover(QPointF at, int i = 0) { send(&chart(i).main(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void press(QPointF at, int i = 0) {
        send(&chart(i).main(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    }
    void dragTo(QPointF at, int i = 0) { send(&chart(i).main(), QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void release(QPointF at, int i = 0) {
        send(&chart(i).main(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // A hover then a click, and time for the tap to be told apart from a double tap.
    void click(QPointF at, int i = 0) {
        hover(at, i);
        press(at, i);
        release(at, i);
        clock->advance(std::chrono::milliseconds(400));
        settle();
    }
    void doubleClick(QPointF at, int i = 0) {
        hover(at, i);
        press(at, i);
        release(at, i);
        clock->advance(std::chrono::milliseconds(50));
        press(at, i);
        release(at, i);
        clock->advance(std::chrono::milliseconds(400));
        settle();
    }
    void drag(QPointF from, QPointF to, int i = 0) {
        hover(from, i);
        press(from, i);
        const QPointF step = (to - from) / 4;
        for (int k = 1; k <= 4; ++k) dragTo(from + step * k, i);
        release(to, i);
        settle();
    }

    // Points of a drawing in pixels of the chart's main sub-window.
    QPointF pixels(const DrawingPoint& point, int i = 0) {
        return {chart(i).snapshot().computeX(point.time), chart(i).snapshot().computeY(point.price)};
    }

    std::vector<IndicatorPtr> catalogue;
    FakeTradingSource trading;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    DrawingCommandService service;
    DrawingServiceToolControl tools{service};
    AddInsRepository addIns;
    BroadcastStream<RepositoryEvent> repositoryEvents;
    ConfirmingCommands commands;
    ScopedWindow window;
    QWidget* page = nullptr;
    std::vector<std::unique_ptr<ChartUnderTest>> charts;
    ChartingContextPtr current;
};

}  // namespace zt::test
