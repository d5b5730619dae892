/*
 * Builds the brokers docking panel, whose stacked layout flips between a wrapping grid of broker
 * cards when no connector is current and an account page when one is. The account page holds a
 * header, the balances table, a busy indicator and a failure label. The panel listens to
 * broker-service events. A connection or an account change calls loadPortfolios, which bumps
 * generation_ and starts the runLoad coroutine; its result reaches applyLoad or failLoad, and is
 * used only if the generation still matches. refreshView decides what shows from loading_,
 * failureMessage_ and selected_, and rebuilds the header each time so the drop-down lists the
 * current portfolios_.
 */
#include "pages/workspace/charting/trading/BrokersPanel.h"

#include <algorithm>

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/async/Launch.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "pages/onboarding/FeaturesTourService.h"
#include "pages/workspace/charting/trading/BalanceCellBuilder.h"
#include "pages/workspace/charting/trading/TradingPanelTexts.h"
#include "pages/workspace/charting/trading/TradingPanelWidgets.h"
#include "presentation/widgets/WrapLayout.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/ExtendedProgressIndicator.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "services/brokers/BrokersService.h"

namespace zt {

namespace {

// The spacing goes to the WrapLayout of the cards page; the two logo sizes are both requested from
// getBrokerIcon and used as the painted or fixed logo box.
constexpr int brokerCardSpacing = 10;
constexpr int brokerLogoInCard = 32;
constexpr int brokerLogoInHeader = 24;
// Passed as dropdownWidth for the accounts drop-down in the header.
constexpr double accountsMenuWidth = 160;

// The colour goes through the palette's WindowText role, which QLabel paints its text with; the
// label has no parent until a layout takes it.
QLabel* brokersPanelLabel(const QString& text, const TextStyle& style) {
    auto* label = new QLabel(text);
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.qcolor());
    label->setPalette(palette);
    return label;
}


// Each column's title starts as the English text of its entry in BalanceCellBuilder::titles(); a
// column with no entry keeps what make gave it. fitTradingColumnTitles then runs over the same
// titles.
std::vector<ExtDataColumnPtr> balancesColumns() {
    using C = ExtDataColumn;
    namespace B = BalancesColumns;
    std::vector<ExtDataColumnPtr> columns{C::make(B::asset, {}, 99, true),       C::make(B::total, {}, 88, true),
                                          C::make(B::free, {}, 88, true),        C::make(B::locked, {}, 88, true),
                                          C::make(B::freePercent, {}, 88, true), C::make(B::lockedPercent, {}, 88, true)};
    for (const auto& column : columns)
        for (const auto& [id, text] : BalanceCellBuilder::titles())
            if (column->id == id) column->title = LocalizedText(QString::fromUtf8(text.en));
    fitTradingColumnTitles(columns, BalanceCellBuilder::titles());
    return columns;
}

// Compares whole Balance values, so applyRowsByKey can tell a changed balance of an asset (the
// table keys rows by asset) from an unchanged one.
bool sameBalanceRow(const ExtDataRow& shown, const ExtDataRow& fresh) { return shown.as<Balance>() == fresh.as<Balance>(); }

}  // namespace

// ---- the card

BrokerCardView::BrokerCardView(QString brokerId, QImage logo, std::function<void()> onTap, QWidget* parent)
    : ThemedWidget(parent), brokerId_(std::move(brokerId)), logo_(std::move(logo)), onTap_(std::move(onTap)) {
    // The card keeps the size its header declares; the hover attribute makes Qt send hover events,
    // while the hover fill itself follows hovered_.
    setFixedSize(cardWidth, cardHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

// Nothing sets available_ back, so the card stays dimmed and unclickable for its lifetime;
// update() repaints it in that state.
void BrokerCardView::setNeedsAccountService() {
    available_ = false;
    setCursor(Qt::ArrowCursor);
    update();
}

QString BrokerCardView::caption() const {
    return available_ ? QString() : tradingText(TradingPanelTexts::noAccountService, this);
}

// QString::arg puts the broker id into the lowest-numbered placeholder of the localized text.
QString BrokerCardView::reason() const {
    return available_ ? QString() : tradingText(TradingPanelTexts::needsAccountService, this).arg(brokerId_);
}

bool BrokerCardView::event(QEvent* event) {
    // The reason in full, in the language of the moment.
    if (event->type() == QEvent::ToolTip) setToolTip(reason());
    // A card that connects sets an empty tool tip here, so it shows none.
    return ThemedWidget::event(event);
}

// Example on a 150x45 card that connects: inner runs from (10,10) to (139,34), left = 10 + 32 + 5
// = 47, giving a 93x25 box; with padding 4 the box is 93x37.
QRect BrokerCardView::textBox() const {
    // A card that cannot connect takes more of its height for the reason under the name.
    const int padding = available_ ? 10 : 4;
    const QRect inner = rect().adjusted(10, padding, -10, -padding);
    const int left = inner.left() + brokerLogoInCard + 5;
    return QRect(left, inner.top(), inner.right() + 1 - left, inner.height());
}

void BrokerCardView::paintEvent(QPaintEvent*) {
    // The level-3 panel colours, clipped to a rounded rectangle with radius 3 so the fill has
    // round corners.
    const PanelThemeData& panel = ApplicationTheme::panelOf(this, PanelThemeLevel::level3);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 3, 3);
    painter.setClipPath(clip);
    painter.fillRect(rect(), toQColor(hovered_ && available_ ? panel.hover.color() : panel.backgroundColor));
    const QRect inner = rect().adjusted(10, 10, -10, -10);
    // The logo uses a fixed 10-pixel inset, not textBox's padding, so it stays put in both states;
    // on a 45-high card its top is 22 - 16 + 1 = 7.
    const QRect logoBox(inner.left(), inner.center().y() - brokerLogoInCard / 2 + 1, brokerLogoInCard, brokerLogoInCard);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Only the logo is faded; opacity goes back to 1.0 before any text is drawn.
    if (!available_) painter.setOpacity(0.4);
    painter.drawImage(logoBox, logo_);
    painter.setOpacity(1.0);
    const TextStyle style = ThemeManager::defaultTextStyle();
    const QRect box = textBox();
    if (available_) {
        painter.setFont(style.font());
        painter.setPen(style.qcolor());
        painter.drawText(box, Qt::AlignCenter, painter.fontMetrics().elidedText(brokerId_, Qt::ElideRight, box.width()));
        return;
    }
    // The dimmed name over the reason, which wraps when one line does not hold it.
    QColor dimmed = style.qcolor();
    dimmed.setAlphaF(0.6F);
    const QFont nameFont = style.font();
    const QFont captionFont = style.withSize(captionSize).font();
    // The name and the wrapped caption are centred together; max(0, …) keeps them from starting
    // above the box when their heights exceed it. E.g. box 37, name 16, caption 13 gives top =
    // box.top() + 4.
    const int nameHeight = QFontMetrics(nameFont).height();
    const int captionFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    // Measured with word wrap at the box width, so a caption that wraps counts both lines.
    const int captionHeight =
        QFontMetrics(captionFont).boundingRect(QRect(0, 0, box.width(), box.height()), captionFlags, caption()).height();
    const int top = box.top() + std::max(0, box.height() - nameHeight - captionHeight) / 2;
    painter.setPen(dimmed);
    painter.setFont(nameFont);
    painter.drawText(QRect(box.left(), top, box.width(), nameHeight), Qt::AlignCenter,
                     painter.fontMetrics().elidedText(brokerId_, Qt::ElideRight, box.width()));
    // The reason stays legible.
    QColor captionColor = style.qcolor();
    captionColor.setAlphaF(0.85F);
    painter.setPen(captionColor);
    painter.setFont(captionFont);
    painter.drawText(QRect(box.left(), top + nameHeight, box.width(), captionHeight), captionFlags, caption());
}

void BrokerCardView::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    ThemedWidget::enterEvent(event);
}

void BrokerCardView::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    ThemedWidget::leaveEvent(event);
}

void BrokerCardView::mousePressEvent(QMouseEvent* event) {
    // Taken, so that the release comes here too.
    event->accept();
}

void BrokerCardView::mouseReleaseEvent(QMouseEvent* event) {
    if (!available_) return;
    // Only a left-button release that is still inside the card taps it, so dragging out of the
    // card cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

// ---- the panel

BrokersPanel::BrokersPanel(TradingPanelsServices services, QWidget* parent)
    : ThemedWidget(parent), services_(std::move(services)) {
    // compare is static, so the controller sorts without needing the builder instance created
    // below.
    controller_ = std::make_shared<ExtendedDataTableController>(BalancesColumns::asset, false, &BalanceCellBuilder::compare);
    controller_->setColumns(balancesColumns());
    builder_ = std::make_shared<BalanceCellBuilder>();

    auto* content = new QWidget;
    stack_ = new QStackedLayout(content);
    // Cards are built once, here, from the connectors and the account service present at
    // construction.
    cardsPage_ = buildCards();
    accountPage_ = buildAccountView();
    stack_->addWidget(cardsPage_);
    stack_->addWidget(accountPage_);

    QWidget* themed = new PanelTheme(PanelThemeLevel::level1, new TradingPanelBox(content));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tour service, when there is one, wraps the themed box for the connect-broker step.
    layout->addWidget(services_.tour ? services_.tour->build(FeaturesTourServiceStep::charting_connect_broker, themed)
                                     : themed);

    if (services_.brokers) {
        // The guard drops events that arrive after the panel is gone; the destructor also cancels
        // the subscription.
        QPointer<BrokersPanel> self(this);
        brokerEvents_ = services_.brokers->events().listen([self](const BrokersServiceEventType& type) {
            if (self) self->onBrokersEvent(static_cast<int>(type));
        });
    }
    // The right page shows before any load; with no connected broker, the load waits for a
    // connection event.
    refreshView();
    if (currentConnector()) loadPortfolios();
}

BrokersPanel::~BrokersPanel() { brokerEvents_.cancel(); }

BrokerConnector* BrokersPanel::currentConnector() const {
    return services_.brokers ? services_.brokers->currentConnector() : nullptr;
}

QWidget* BrokersPanel::buildCards() {
    auto* flow = new QWidget;
    auto* layout = new WrapLayout(flow, brokerCardSpacing);
    if (services_.brokers) {
        for (const auto& connector : services_.brokers->connectors()) {
            const QString id = connector->getBrokerId();
            auto select = services_.selectBrokerConnector;
            QPointer<BrokersPanel> self(this);
            // The tap hands the task from select(id) to launch; the panel is held by a QPointer so
            // a tap after destruction does nothing.
            auto* card = new BrokerCardView(id, connector->getBrokerIcon(brokerLogoInCard), [self, select, id] {
                if (self && select) launch(self, select(id), QStringLiteral("Connecting a broker"));
            });
            // Only brokers that sign in through an account service are dimmed, and only when there
            // is none.
            if (!services_.accountService && connector->signsInThroughAccountService()) card->setNeedsAccountService();
            layout->addWidget(card);
        }
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The flow widget is resized to the viewport and never scrolls sideways, so the WrapLayout
    // wraps the cards at the viewport width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(flow);
    // Both backgrounds stay transparent so the panel theme shows through.
    scroll->viewport()->setAutoFillBackground(false);
    flow->setAutoFillBackground(false);
    return scroll;
}

QWidget* BrokersPanel::buildAccountView() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    headerBox_ = new QVBoxLayout;
    headerBox_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(headerBox_);
    const int gap = 8;
    column->addSpacing(gap);
    // English at first; appearanceChanged replaces it with the text in the scope's language.
    balancesTitle_ = brokersPanelLabel(QString::fromUtf8(TradingPanelTexts::balances.en), ThemeManager::defaultTitleTextStyle());
    column->addWidget(balancesTitle_);
    column->addSpacing(gap);
    // Rows are keyed by asset, matching the key-based update in refreshBalances.
    table_ = new ExtendedDataTable(builder_, controller_, [](const ExtDataRow& row) { return row.as<Balance>().asset; }, tradingTableOptions());
    column->addWidget(table_, 1);
    // The busy indicator, table and failure label each take stretch 1; refreshView shows at most
    // one of them at a time.
    busy_ = new ExtendedProgressIndicator(50);
    column->addWidget(busy_, 1, Qt::AlignCenter);
    // A fixed colour, not taken from the theme.
    failure_ = brokersPanelLabel(QString(), ThemeManager::defaultTextStyle().withColor(colorFromArgb(0xFFF44336)));
    failure_->setWordWrap(true);
    failure_->setAlignment(Qt::AlignCenter);
    column->addWidget(failure_, 1);
    return page;
}

void BrokersPanel::showEvent(QShowEvent* event) {
    ThemedWidget::showEvent(event);
    // Only a show the application causes, not one the window system reports, reapplies texts and
    // state.
    if (!event->spontaneous()) appearanceChanged();
}

void BrokersPanel::appearanceChanged() {
    // Texts and colours of the scope the panel now stands in.
    balancesTitle_->setText(tradingText(TradingPanelTexts::balances, this));
    refreshView();
    ThemedWidget::appearanceChanged();
}

void BrokersPanel::refreshView() {
    BrokerConnector* connector = currentConnector();
    // The account page is shown only while a connector is current; the header code below relies on
    // that.
    stack_->setCurrentWidget(connector ? accountPage_ : cardsPage_);
    if (!connector) return;
    refreshHeader();
    const bool failed = !failureMessage_.isEmpty();
    busy_->setVisible(loading_ && !failed);
    failure_->setVisible(failed);
    failure_->setText(failureMessage_);
    const bool showBalances = !loading_ && !failed && selected_.has_value();
    balancesTitle_->setVisible(showBalances);
    table_->setVisible(showBalances);
    // The header hides during a load but stays up after a failure, so Disconnect and the accounts
    // remain reachable.
    header_->setVisible(!loading_ || failed);
}

// The old header is deleted later rather than at once, because this can run from a handler of one
// of its own buttons.
void BrokersPanel::refreshHeader() {
    if (header_) {
        headerBox_->removeWidget(header_);
        header_->hide();
        header_->deleteLater();
    }
    header_ = new QWidget;
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    BrokerConnector* connector = currentConnector();
    auto* logo = new QLabel;
    // The connector is not checked here; refreshView calls this only after its null check.
    logo->setPixmap(QPixmap::fromImage(connector->getBrokerIcon(brokerLogoInHeader)));
    logo->setFixedSize(brokerLogoInHeader, brokerLogoInHeader);
    row->addWidget(logo);
    row->addSpacing(qRound(ApplicationTheme::of(this).margin));
    row->addWidget(brokersPanelLabel(connector->getBrokerId(), ThemeManager::defaultTextStyle()));
    row->addSpacing(20);

    QPointer<BrokersPanel> self(this);
    const PanelThemeData& accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent);
    ClickableItemOptions button;
    button.type = ClickableItemType::button;
    button.leftIcon = Icons::logout;
    button.text = LocalizedText(TextId::disconnect);
    button.backgroundColor = accent.backgroundColor;
    button.textStyle = accent.normal;
    button.paddingh = 6;
    button.onTap = [self](QPointF) { if (self) self->onDisconnect(); };
    disconnect_ = new ClickableItem(std::move(button));
    row->addWidget(disconnect_);
    row->addSpacing(20);

    const bool dark = ApplicationTheme::themeOf(this) && ApplicationTheme::themeOf(this)->isDark();
    ClickableItemOptions dropdown;
    dropdown.type = ClickableItemType::dropdown;
    dropdown.dropdownWidth = accountsMenuWidth;
    dropdown.text = selected_ ? selected_->name : QString();
    dropdown.textStyle = ApplicationTheme::panelOf(this, PanelThemeLevel::level2).normal;
    // Each item carries its index in portfolios_ at the moment the header is built.
    for (int i = 0; i < static_cast<int>(portfolios_.size()); ++i) {
        DropdownMenuItem item;
        item.value = i;
        item.text = portfolios_[static_cast<std::size_t>(i)].name;
        item.textColor = QColor::fromRgba(dark ? 0xFFCFD8DC : 0xFF616161);
        dropdown.dropdownItems.push_back(std::move(item));
    }
    dropdown.onDropdownItemSelected = [self](const QVariant& value) {
        if (!self) return;
        const int index = value.toInt();
        // The index is checked again against the current list, since a later load can have cleared
        // or replaced it.
        if (index >= 0 && index < static_cast<int>(self->portfolios_.size()))
            self->chooseAccount(self->portfolios_[static_cast<std::size_t>(index)]);
    };
    accounts_ = new ClickableItem(std::move(dropdown));
    row->addWidget(accounts_);
    row->addStretch(1);
    headerBox_->addWidget(header_);
}

void BrokersPanel::refreshBalances() {
    std::vector<ExtDataRowPtr> rows;
    if (selected_)
        for (const Balance& balance : selected_->balances) rows.push_back(ExtDataRow::of(balance));
    // With no selected account the rows are empty, which empties the table.
    controller_->applyRowsByKey(std::move(rows), &sameBalanceRow);
}

bool BrokersPanel::showsCards() const { return stack_->currentWidget() == cardsPage_; }

std::vector<BrokerCardView*> BrokersPanel::cards() const {
    // findChildren searches recursively, so the cards inside the scroll area's flow widget are
    // found.
    const auto found = cardsPage_->findChildren<BrokerCardView*>();
    return {found.begin(), found.end()};
}

bool BrokersPanel::isLoading() const { return loading_ && failureMessage_.isEmpty(); }

QString BrokersPanel::failureText() const { return failureMessage_; }

void BrokersPanel::onBrokersEvent(int type) {
    const auto event = static_cast<BrokersServiceEventType>(type);
    // A connection, or another account chosen here or elsewhere: the accounts are read again.
    if (event != BrokersServiceEventType::onDisconnected && currentConnector()) {
        loadPortfolios();
        return;
    }
    selected_.reset();
    portfolios_.clear();
    refreshView();
}

void BrokersPanel::loadPortfolios() {
    if (!services_.brokers) return;
    // Each start gets a new generation. Example: load A gets 1 and load B gets 2; when A ends, 1 ≠
    // 2 and it is dropped, so only B is applied.
    const int generation = ++generation_;
    ++loadsStarted_;
    loading_ = true;
    failureMessage_.clear();
    portfolios_.clear();
    // The busy state shows before the asynchronous part starts.
    refreshView();
    // runLoad is static and takes a QPointer and the service pointer, so it reaches the panel only
    // through the checked pointer after each await.
    launch(this, runLoad(QPointer<BrokersPanel>(this), services_.brokers, generation), QStringLiteral("Loading the accounts"));
}

QCoro::Task<> BrokersPanel::runLoad(QPointer<BrokersPanel> self, BrokersService* brokers, int generation) {
    LoadResult result;
    std::exception_ptr failure;
    try {
        result.selected = co_await brokers->getPortfolio();
        // Without a selected account the list is not requested and stays empty.
        if (result.selected && self) result.accounts = co_await brokers->getPortfolios();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) self->failLoad(generation, errorText(failure));
    else self->applyLoad(generation, std::move(result));
}

void BrokersPanel::applyLoad(int generation, LoadResult result) {
    if (generation != generation_) return;  // a later load is on its way
    loading_ = false;
    selected_ = std::move(result.selected);
    portfolios_ = std::move(result.accounts);
    refreshBalances();
    refreshView();
}

void BrokersPanel::failLoad(int generation, const QString& message) {
    // Stale failures are logged too; only the check below keeps them off screen.
    LogService::error(message, QStringLiteral("Loading the accounts"));
    if (generation != generation_) return;
    loading_ = false;
    // The message must not be empty, because refreshView and isLoading treat an empty message as
    // no failure.
    failureMessage_ = message.isEmpty() ? QStringLiteral("Error") : message;
    refreshView();
}

void BrokersPanel::chooseAccount(const Portfolio& account) {
    if (!services_.brokers) return;
    // No state changes here; the service's event after setPortfolio starts the reload.
    launch(this, runChoose(services_.brokers, account), QStringLiteral("Choosing an account"));
}

QCoro::Task<> BrokersPanel::runChoose(BrokersService* brokers, Portfolio account) {
    // Another account is announced by the service, on which the panel reloads.
    co_await brokers->setPortfolio(std::move(account));
}

void BrokersPanel::onDisconnect() {
    launch(this, runDisconnect(QPointer<BrokersPanel>(this), services_), QStringLiteral("Disconnecting the broker"));
}

// The services are copied into the coroutine, so it never reads services_ after the panel is
// destroyed.
QCoro::Task<> BrokersPanel::runDisconnect(QPointer<BrokersPanel> self, TradingPanelsServices services) {
    if (services.brokers) co_await services.brokers->disconnectBroker();
    // The charts drop the candles of the broker that left.
    postRepositoryEvent(services.repositoryEvents, RepositoryEvent(RepositoryEventType::timeframeChanged));
    if (!self) co_return;
    ++self->generation_;  // a load still running belongs to the broker that left
    self->loading_ = false;
    self->selected_.reset();
    self->portfolios_.clear();
    self->refreshView();
}

// The panel is created without a parent; whoever places it takes ownership.
QWidget* buildBrokersPanel(const TradingPanelsServices& services) { return new BrokersPanel(services); }

}  // namespace zt
