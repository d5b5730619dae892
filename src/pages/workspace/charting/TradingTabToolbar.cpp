/*
 * Lays out the chart toolbar and rebuilds its row from the controller's charting context and the
 * injected services. redraw works out the offered timeframes, then buildRow replaces every control
 * except the replay widget and the bid/ask buttons. Those two are made once in the constructor and
 * re-added on each build. Repository events about the price scale or charting context trigger
 * redraw, and language or appearance changes rebuild the row. fitRow runs after resizes, layout
 * requests and each replay rebuild, and hides the labels of Auto fit and the replay controls when
 * the full row does not fit.
 */
#include "pages/workspace/charting/TradingTabToolbar.h"

#include <QHBoxLayout>

#include "models/user_context/SubWindowContext.h"
#include "pages/onboarding/FeaturesTourService.h"
#include "pages/workspace/charting/ChartingSectionTexts.h"
#include "presentation/theming/ThemeScope.h"

namespace zt {

namespace {

// Material icons glyphs of the toolbar.
constexpr IconData toolbarAddIcon{0xE145};
constexpr IconData toolbarRemoveIcon{0xE15B};
constexpr IconData toolbarExpandIcon{0xE56B};
constexpr IconData toolbarBookmarkIcon{0xE866};
constexpr IconData toolbarBookmarkBorderIcon{0xE867};

QString toolbarTimeframeName(InstrumentTimeframe timeframe) {
    // The timeframe's enum name serves as both its button text and its menu text.
    return QString::fromStdString(enumInfo(timeframe).name(timeframe));
}

// A button of the toolbar: a text, an icon or both, maybe in a strip or a toggle set.
ClickableItem* toolbarButton(const QString& text, IconData icon, std::function<void()> tap,
                             std::shared_ptr<ClickableItemGroup> group = {},
                             std::shared_ptr<ClickableItemToggleGroup> toggle = {}) {
    ClickableItemOptions options;
    if (!text.isEmpty()) options.text = text;
    options.leftIcon = icon;
    options.group = std::move(group);
    options.toggleGroup = std::move(toggle);
    options.onTap = [tap = std::move(tap)](QPointF) { tap(); };
    return new ClickableItem(std::move(options));
}

std::vector<InstrumentTimeframe> toolbarAllTimeframes() {
    // Every InstrumentTimeframe value in enum order, used when no broker support is known.
    const auto& values = enumInfo(InstrumentTimeframe::m1).values();
    return {values.begin(), values.end()};
}

}  // namespace

TradingTabToolbar::TradingTabToolbar(TradingWidgetControllerPtr controller, TradingTabToolbarServices services, QWidget* parent)
    : ThemedWidget(parent), controller_(std::move(controller)), services_(std::move(services)) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(4, 4, 4, 4);
    row_->setSpacing(0);
    // Created once and never deleted by buildRow. Its width changes when replay turns on or off,
    // so its rebuilt signal refits the row.
    replay_ = new ReplayWidget(controller_, services_.random);
    connect(replay_, &ReplayWidget::rebuilt, this, &TradingTabToolbar::fitRow);
    if (const ChartingContextPtr& chart = controller_->chartingContext()) {
        auto* buttons = new TickerInfoButtons(chart, services_.tickerInfo);
        // With no chart context there are no bid and ask buttons. With a tour service, tickerInfo_
        // is the tour wrapper, so buildRow keeps and re-adds the wrapper rather than the bare
        // buttons.
        tickerInfo_ = services_.tour ? services_.tour->build(FeaturesTourServiceStep::charting_create_order, buttons) : buttons;
    }
    QPointer<TradingTabToolbar> self(this);
    if (services_.repositoryEvents)
        subscription_ = services_.repositoryEvents->listen([self](const RepositoryEvent& event) {
            if (self) self->onUserContextEvent(event);
        });
    redraw();
}

void TradingTabToolbar::redraw() {
    // Timeframes come first because buildRow reads timeframes_ for the bookmarks and the menu.
    updateTimeframes();
    buildRow();
}

void TradingTabToolbar::showEvent(QShowEvent* event) {
    if (appLocalizationsOf(this).languageCode() != builtLanguage_) buildRow();
    ThemedWidget::showEvent(event);
}

void TradingTabToolbar::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    fitRow();
}

bool TradingTabToolbar::event(QEvent* event) {
    const bool handled = ThemedWidget::event(event);
    // A LayoutRequest follows a change in a child's size hint, such as a label shown or hidden;
    // the base class handles the event first.
    if (event->type() == QEvent::LayoutRequest) fitRow();
    return handled;
}

int TradingTabToolbar::fullWidth() const {
    int width = row_->minimumSize().width();
    // Adds the width that Auto fit and the replay controls would gain with labels shown to the
    // row's current minimum. The result is then the same compact or not: a 600 minimum, Auto fit
    // at 28 now and 80 full, and replay at 120 now and 300 full give 600 + 52 + 180 = 832.
    if (autoFit_) width += autoFit_->fullSizeHint().width() - autoFit_->sizeHint().width();
    width += replay_->fullWidth() - replay_->sizeHint().width();
    return width;
}

void TradingTabToolbar::fitRow() {
    // Before the first layout the width means nothing yet.
    if (!autoFit_ || !testAttribute(Qt::WA_Resized)) return;
    // fullWidth adds back whatever compact mode hides, so going compact cannot by itself make the
    // row fit and flip the labels back.
    const bool compact = width() < fullWidth();
    autoFit_->setTextShown(!compact);
    replay_->setCompact(compact);
}

void TradingTabToolbar::appearanceChanged() {
    buildRow();
    ThemedWidget::appearanceChanged();
}

void TradingTabToolbar::updateTimeframes() {
    const ChartingContextPtr& chart = controller_->chartingContext();
    const BrokerSupport* support = nullptr;
    // Without a chart, an instrument or brokerSupport, support stays null: every timeframe is
    // offered and the current one is left alone.
    if (chart && chart->currentInstrument() && services_.brokerSupport)
        support = services_.brokerSupport(chart->currentInstrument()->ticker().brokerId);
    timeframes_ = support ? support->timeframes : toolbarAllTimeframes();
    // A timeframe the broker does not offer becomes its default.
    if (support && chart && std::find(timeframes_.begin(), timeframes_.end(), chart->currentTimeframe()) == timeframes_.end())
        chart->setCurrentTimeframe(support->defaultTimeframe);
}

void TradingTabToolbar::buildRow() {
    while (QLayoutItem* item = row_->takeAt(0)) {
        QWidget* widget = item->widget();
        // replay_ and tickerInfo_ survive to be re-added below; every other widget and every
        // spacer item is removed.
        if (widget && widget != replay_ && widget != tickerInfo_) widget->deleteLater();
        delete item;
    }
    bookmarks_.clear();
    const AppLocalizations& texts = appLocalizationsOf(this);
    builtLanguage_ = texts.languageCode();
    QPointer<TradingTabToolbar> self(this);
    // A copy of the shared pointer lets the zoom and auto-fit lambdas reach the controller without
    // going through this widget.
    const TradingWidgetControllerPtr controller = controller_;

    // Zoom in and out share one group; the bookmarks and the timeframe menu share another below.
    auto zoom = std::make_shared<ClickableItemGroup>();
    zoomIn_ = toolbarButton({}, toolbarAddIcon, [controller] { controller->zoomIn(); }, zoom);
    zoomOut_ = toolbarButton({}, toolbarRemoveIcon, [controller] { controller->zoomOut(); }, zoom);
    row_->addWidget(zoomIn_);
    row_->addWidget(zoomOut_);
    row_->addSpacing(5);

    const ChartingContextPtr& chart = controller_->chartingContext();
    // Auto fit shows as toggled when there is no chart or no sub-window, or when the first
    // sub-window's priceScaleHigh tests false.
    const bool autoFit = !chart || chart->subWindowsContext.empty() || !chart->subWindowsContext.front()->priceScaleHigh();
    autoFitToggle_ = std::make_shared<ClickableItemToggleGroup>();
    autoFitToggle_->setToggleIndex(autoFit ? 0 : -1);
    autoFit_ = toolbarButton(ChartingTexts::autoFit.in(texts), toolbarExpandIcon, [controller] { controller->setPriceAutoFit(); },
                             {}, autoFitToggle_);
    row_->addWidget(autoFit_);
    row_->addSpacing(10);
    row_->addWidget(replay_);
    row_->addSpacing(10);
    if (tickerInfo_) row_->addWidget(tickerInfo_);
    // The stretch pushes the bookmarks and the menu to the right end.
    row_->addStretch(1);

    auto strip = std::make_shared<ClickableItemGroup>();
    bookmarkToggle_ = std::make_shared<ClickableItemToggleGroup>();
    int toggled = -1;
    if (const auto section = services_.section ? services_.section() : nullptr) {
        for (InstrumentTimeframe timeframe : section->bookmarkedTimeframes) {
            // Bookmarks of timeframes the broker does not offer are skipped and take no index.
            if (std::find(timeframes_.begin(), timeframes_.end(), timeframe) == timeframes_.end()) continue;
            // The toggle index counts shown buttons only. With bookmarks m1, h1 and d1, m1 not
            // offered and d1 current, the buttons are h1 and d1 and the index is 1; with no match
            // it stays -1.
            if (chart && chart->currentTimeframe() == timeframe) toggled = static_cast<int>(bookmarks_.size());
            auto* button = toolbarButton(
                toolbarTimeframeName(timeframe), {}, [self, timeframe] { if (self) self->onSelectTimeframe(timeframe); }, strip,
                bookmarkToggle_);
            bookmarks_.push_back(button);
            row_->addWidget(button);
        }
    }
    bookmarkToggle_->setToggleIndex(toggled);
    ClickableItemOptions menu;
    menu.type = ClickableItemType::dropdown;
    menu.dropdownItems = timeframeMenuItems();
    menu.group = strip;
    menu.onDropdownItemSelected = [self](const QVariant& value) {
        if (!self) return;
        // The value is the enum's int from timeframeMenuItems. A menu choice redraws so the
        // offered timeframes and the toggled bookmark follow the new timeframe.
        self->onSelectTimeframe(static_cast<InstrumentTimeframe>(value.toInt()));
        self->redraw();
    };
    menu_ = new ClickableItem(std::move(menu));
    row_->addWidget(menu_);
    // Fitted at once for the new controls; fitRow returns early until the first resize.
    fitRow();
}

std::vector<DropdownMenuItem> TradingTabToolbar::timeframeMenuItems() {
    const auto section = services_.section ? services_.section() : nullptr;
    QPointer<TradingTabToolbar> self(this);
    std::vector<DropdownMenuItem> items;
    for (InstrumentTimeframe timeframe : timeframes_) {
        const bool bookmarked = section && std::find(section->bookmarkedTimeframes.begin(), section->bookmarkedTimeframes.end(),
                                                     timeframe) != section->bookmarkedTimeframes.end();
        DropdownMenuItem item;
        item.value = static_cast<int>(timeframe);
        item.text = toolbarTimeframeName(timeframe);
        // A filled icon marks a bookmarked timeframe and an outlined one the rest; tapping the
        // icon toggles the bookmark.
        item.trailingIcon = bookmarked ? toolbarBookmarkIcon : toolbarBookmarkBorderIcon;
        item.onTrailingTap = [self, timeframe] {
            if (self) self->onTapTimeframeBookmark(timeframe);
        };
        items.push_back(std::move(item));
    }
    return items;
}

void TradingTabToolbar::onSelectTimeframe(InstrumentTimeframe timeframe) {
    // With no charting context, the choice is ignored.
    if (const ChartingContextPtr& chart = controller_->chartingContext()) chart->setCurrentTimeframe(timeframe);
}

void TradingTabToolbar::onTapTimeframeBookmark(InstrumentTimeframe timeframe) {
    const auto section = services_.section ? services_.section() : nullptr;
    if (!section) return;
    const auto& bookmarks = section->bookmarkedTimeframes;
    // A present bookmark is removed and an absent one added; redraw then updates the buttons and
    // the menu icons.
    if (std::find(bookmarks.begin(), bookmarks.end(), timeframe) != bookmarks.end())
        section->removeTimeframeBookmark(timeframe);
    else section->addTimeframeBookmark(timeframe);
    redraw();
}

void TradingTabToolbar::onUserContextEvent(const RepositoryEvent& event) {
    // Either event type triggers a redraw, whichever chart raised it.
    if (event.type == RepositoryEventType::priceScaleChanged || event.type == RepositoryEventType::chartingContextChanged)
        redraw();
}

}  // namespace zt
