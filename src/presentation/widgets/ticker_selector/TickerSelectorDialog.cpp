/*
 * Runs a two-step ticker pick: broker cards first, then the ticker panel for the chosen connector.
 * A pick goes to `onSelected_` and, for the single type, closes the enclosing dialog. `setStep`
 * swaps the panel, rebuilds the navigation and may fade the new panel in. "Go back" sits in this
 * widget's own row or, inside an `ExtendedDialogActionScope`, as that scope's action. Callbacks
 * hold a `QPointer`, so they do nothing once the dialog is deleted.
 */
#include "presentation/widgets/ticker_selector/TickerSelectorDialog.h"

#include "core/log/LogService.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "presentation/widgets/ticker_selector/TickerSelectorBrokersPanel.h"
#include "presentation/widgets/ticker_selector/TickerSelectorPanel.h"
#include "presentation/widgets/ticker_selector/TickerSelectorTexts.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace zt {

namespace {
constexpr IconData tickerSelectorArrowBack{0xE5C4};
}  // namespace

QString tickerSelectorTypeText(TickerSelectorType type) {
    // The key is "TickerSelectorType." followed by the enum's name.
    return QStringLiteral("TickerSelectorType.") + QString::fromStdString(enumName(type));
}

TickerSelectorDialog::TickerSelectorDialog(BrokersService& brokers, TickerSelectedCallback onSelected,
                                           TickerSelectorType type, Options options, QWidget* parent)
    : ThemedWidget(parent), brokers_(brokers), onSelected_(std::move(onSelected)), type_(type), options_(options) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    navigation_ = new QWidget();
    auto* row = new QHBoxLayout(navigation_);
    row->setContentsMargins(5, 5, 5, 5);
    layout_->addWidget(navigation_);
    // The first panel is added here, after the navigation row, so it sits below it.
    setStep(Step::brokers);
}

QString TickerSelectorDialog::goBackKey() const { return LocalizedText(TickerSelectorTexts::goBack).resolve(this); }

void TickerSelectorDialog::showTickers(BrokerConnector* connector) {
    chosen_ = connector;
    setStep(Step::tickers);
}

void TickerSelectorDialog::showBrokers() { setStep(Step::brokers); }

void TickerSelectorDialog::showEvent(QShowEvent* event) {
    ThemedWidget::showEvent(event);
    const bool inDialog = ExtendedDialogActionScope::of(this) != nullptr;
    // After a rebuild, the navigation is hidden exactly when a scope is present. A mismatch means
    // the widget entered or left a scope since then, for instance when it was built before being
    // placed in a dialog.
    if (inDialog != navigation_->isHidden()) rebuildNavigation();
}

ClickableItem* TickerSelectorDialog::makeGoBack() {
    ClickableItemOptions options;
    options.text = TickerSelectorTexts::goBack;
    options.leftIcon = tickerSelectorArrowBack;
    options.height = 16;
    options.onTap = [self = QPointer<TickerSelectorDialog>(this)](QPointF) {
        if (self) self->showBrokers();
    };
    return new ClickableItem(options);
}

void TickerSelectorDialog::rebuildNavigation() {
    auto* row = static_cast<QHBoxLayout*>(navigation_->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {  // the tapped "Go back" may be running still
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (ExtendedDialogActionScope* scope = ExtendedDialogActionScope::of(this)) {
        navigation_->hide();
        // In a scope, the button is registered under the localized "Go back" key and removed by
        // that key on the brokers step.
        if (step_ == Step::tickers) scope->addAction(goBackKey(), makeGoBack());
        else scope->removeAction(goBackKey());
        return;
    }
    navigation_->show();
    if (step_ == Step::tickers) {
        // `goBack_` points at the latest button; earlier ones are already queued for deletion.
        goBack_ = makeGoBack();
        row->addWidget(goBack_);
        row->addStretch(1);
    } else {
        auto* space = new QWidget();
        space->setFixedHeight(20);
        row->addWidget(space);
    }
}

void TickerSelectorDialog::setStep(Step step) {
    step_ = step;
    if (panel_) {  // the card or button that asked for the step runs still
        // The old panel leaves the layout at once, so the new one takes its place; it is deleted
        // later.
        layout_->removeWidget(panel_);
        panel_->hide();
        panel_->deleteLater();
    }
    if (step == Step::brokers) {
        panel_ = new TickerSelectorBrokersPanel(brokers_, [self = QPointer<TickerSelectorDialog>(this)](
                                                              BrokerConnector* connector) {
            if (self) self->showTickers(connector);
        });
    } else {
        // The ticker panel uses the connector stored by the last `showTickers`.
        panel_ = new TickerSelectorPanel(type_ == TickerSelectorType::add,
                                         [self = QPointer<TickerSelectorDialog>(this)](const InstrumentPtr& instrument) {
                                             if (self) self->onPicked(instrument);
                                         },
                                         chosen_, brokers_);
    }
    layout_->addWidget(panel_, 1);
    rebuildNavigation();
    // A zero or negative fade shows the panel at full opacity straight away.
    if (options_.fadeMs <= 0) return;
    // The effect and the animation are children of the panel, so they go with it if the step
    // changes mid-fade.
    auto* effect = new QGraphicsOpacityEffect(panel_);
    effect->setOpacity(0);
    panel_->setGraphicsEffect(effect);
    auto* fade = new QVariantAnimation(panel_);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(options_.fadeMs);
    QPointer<QWidget> panel = panel_;
    // The effect is the connection's context, so the connection ends when the effect is deleted.
    connect(fade, &QVariantAnimation::valueChanged, effect, [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
    connect(fade, &QVariantAnimation::finished, panel_, [panel] {
        // Setting a null effect removes the one installed, so after the fade the panel paints
        // without it.
        if (panel) panel->setGraphicsEffect(nullptr);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void TickerSelectorDialog::onPicked(const InstrumentPtr& instrument) {
    if (onSelected_) onSelected_(instrument);
    // The other types keep the dialog open for further picks.
    if (type_ != TickerSelectorType::single) return;
    if (ExtendedDialog* dialog = ExtendedDialog::of(this)) {
        // This check keeps an already closed dialog from being closed a second time.
        if (!dialog->isClosed()) dialog->closeWith(QVariant());
    }
}

}  // namespace zt
