/*
 * Builds the replay control row of a chart from the controller's replay state and rebuilds it
 * after each change. Each tap or menu choice changes that state through the controller and then
 * calls rebuild. rebuild throws every control away and makes the row anew, so icons, labels and
 * toggles show the current state. While replay is off the row holds only the replay toggle; while
 * on, it adds the mode menu, play/pause, the two step buttons and the speed menu. Every callback
 * holds a QPointer to the widget and does nothing once the widget is gone.
 */
#include "pages/workspace/charting/ReplayWidget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include "models/candles/InstrumentTimeframe.h"
#include "pages/workspace/charting/ChartingSectionTexts.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeScope.h"

namespace zt {

namespace {

// Material icons glyphs of the replay controls.
constexpr IconData replayPlayIcon{0xE037};
constexpr IconData replayPauseIcon{0xE034};
constexpr IconData replaySkipPreviousIcon{0xE045};
constexpr IconData replaySkipNextIcon{0xE044};
constexpr IconData replayCalendarIcon{0xE935};
constexpr IconData replayShuffleIcon{0xE043};

// A button of the controls: a text, an icon or both.
ClickableItem* makeReplayButton(const QString& text, IconData icon, std::function<void()> tap,
                            std::shared_ptr<ClickableItemToggleGroup> toggle = {}) {
    ClickableItemOptions options;
    // An empty text leaves options.text unset, so the button shows only its icon.
    if (!text.isEmpty()) options.text = text;
    options.leftIcon = icon;
    options.toggleGroup = std::move(toggle);
    // The item passes a tap position, which these controls ignore; the wrapper drops it.
    options.onTap = [tap = std::move(tap)](QPointF) { tap(); };
    return new ClickableItem(std::move(options));
}

ClickableItem* makeReplayDropdown(const QString& face, std::vector<DropdownMenuItem> items, std::optional<double> width,
                              std::function<void(const QVariant&)> chosen, IconData icon = {}) {
    ClickableItemOptions options;
    options.text = face;
    options.leftIcon = icon;
    options.type = ClickableItemType::dropdown;
    options.dropdownItems = std::move(items);
    options.dropdownWidth = width;
    options.onDropdownItemSelected = std::move(chosen);
    return new ClickableItem(std::move(options));
}

DropdownMenuItem replayMenuEntry(QVariant value, const QString& text, IconData icon = {}) {
    DropdownMenuItem item;
    item.value = std::move(value);
    item.text = text;
    item.icon = icon;
    return item;
}

}  // namespace

const std::vector<double>& ReplayWidget::speeds() {
    // The speeds offered in the menu, in ascending order; the list is static, so every widget and
    // every rebuild share it.
    static const std::vector<double> all{0.5, 1, 2, 5, 10};
    return all;
}

QString ReplayWidget::speedText(double speed) {
    // Seventeen significant digits print the double without rounding, but whole numbers then lack
    // a point, so ".0" is appended: 1 gives "1", then "1.0x"; 0.5 stays "0.5x".
    QString text = QString::number(speed, 'g', 17);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text + QLatin1Char('x');
}

ReplayWidget::ReplayWidget(TradingWidgetControllerPtr controller, RandomSource random, QWidget* parent)
    : ThemedWidget(parent), controller_(std::move(controller)), random_(std::move(random)) {
    // The default uses QRandomGenerator::bounded, whose bound is exclusive, hence max + 1: max 0
    // always yields 0, and max 9 yields 0 to 9.
    if (!random_) random_ = [](qint64 max) { return static_cast<qint64>(QRandomGenerator::global()->bounded(static_cast<quint64>(max) + 1)); };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Maximum horizontally: the row never grows past its hint, so the toolbar's stretch takes the
    // spare room.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    rebuild();
}

QString ReplayWidget::modeLabel(ReplayMode mode) const {
    const AppLocalizations& texts = appLocalizationsOf(this);
    // These labels serve as both the menu values and the menu texts, so onModeChosen maps a chosen
    // label back to a mode through this same function.
    return mode == ReplayMode::random ? ChartingTexts::random.in(texts) : ChartingTexts::selectMoment.in(texts);
}

void ReplayWidget::showEvent(QShowEvent* event) {
    if (appLocalizationsOf(this).languageCode() != builtLanguage_) rebuild();
    ThemedWidget::showEvent(event);
}

void ReplayWidget::appearanceChanged() {
    rebuild();
    ThemedWidget::appearanceChanged();
}

void ReplayWidget::rebuild() {
    QLayout* row = layout();
    // Widgets go through deleteLater rather than delete because rebuild runs from inside these
    // buttons' own tap handlers. Deferred deletion keeps the tapped button alive until control
    // returns to the event loop.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // Cleared first so that the getters and fullWidth see null, not a dangling pointer, for any
    // control this pass does not make, such as everything but replay_ while replay is off.
    replay_ = mode_ = playPause_ = stepBack_ = stepForward_ = speed_ = nullptr;
    const AppLocalizations& texts = appLocalizationsOf(this);
    builtLanguage_ = texts.languageCode();
    QPointer<ReplayWidget> self(this);

    toggle_ = std::make_shared<ClickableItemToggleGroup>();
    // The replay button is the only member of this toggle group, at index 0; -1 shows it
    // untoggled.
    toggle_->setToggleIndex(controller_->replayIsEnabled() ? 0 : -1);
    replay_ = makeReplayButton(ChartingTexts::replay.in(texts), replayPlayIcon, [self] { if (self) self->onReplayTap(); }, toggle_);
    replay_->setTextShown(!compact_);
    row->addWidget(replay_);
    // With replay off, the row is just the replay button; rebuilt is still emitted so the toolbar
    // refits its row.
    if (!controller_->replayIsEnabled()) {
        emit rebuilt();
        return;
    }

    std::vector<DropdownMenuItem> modes;
    for (ReplayMode mode : {ReplayMode::selectDate, ReplayMode::random})
        modes.push_back(replayMenuEntry(modeLabel(mode), modeLabel(mode),
                                        mode == ReplayMode::random ? replayShuffleIcon : replayCalendarIcon));
    // Compact, the face shows the mode's icon in place of its label.
    const IconData modeIcon = !compact_ ? IconData{}
                              : controller_->replayMode() == ReplayMode::random ? replayShuffleIcon
                                                                                : replayCalendarIcon;
    // The face shows the current mode's label, and the chosen value arrives as that label string.
    mode_ = makeReplayDropdown(modeLabel(controller_->replayMode()), std::move(modes), 200.0, [self](const QVariant& value) {
        if (self) self->onModeChosen(value.toString());
    }, modeIcon);
    mode_->setTextShown(!compact_);
    // Play/pause rebuilds after switching so its icon shows the new playing state; the step
    // buttons have no state on their faces and do not rebuild.
    playPause_ = makeReplayButton({}, controller_->replayIsPlaying() ? replayPauseIcon : replayPlayIcon, [self] {
        if (!self) return;
        self->controller_->replaySwitchPlayPause();
        self->rebuild();
    });
    stepBack_ = makeReplayButton({}, replaySkipPreviousIcon, [self] { if (self) self->controller_->replayStepBackward(); });
    stepForward_ = makeReplayButton({}, replaySkipNextIcon, [self] { if (self) self->controller_->replayStepForward(); });
    std::vector<DropdownMenuItem> speedItems;
    for (double speed : speeds()) speedItems.push_back(replayMenuEntry(speed, speedText(speed)));
    // The face uses the same speedText as the entries, so a speed outside speeds() still shows
    // correctly, e.g. 3 as "3.0x".
    speed_ = makeReplayDropdown(speedText(controller_->replaySpeed()), std::move(speedItems), std::nullopt,
                            [self](const QVariant& value) {
                                if (self) self->onSpeedChosen(value.toDouble());
                            });
    for (QWidget* widget : std::initializer_list<QWidget*>{mode_, playPause_, stepBack_, stepForward_, speed_})
        row->addWidget(widget);
    emit rebuilt();
}

void ReplayWidget::setCompact(bool compact) {
    // Returning on no change matters: the toolbar calls this after every rebuilt signal and layout
    // request, and rebuild emits rebuilt, so rebuilding unconditionally would loop.
    if (compact == compact_) return;
    compact_ = compact;
    rebuild();
}

int ReplayWidget::fullWidth() const {
    int width = 0;
    // Controls not built while replay is off are null and add nothing; fullSizeHint gives the
    // width with labels shown, whatever the compact state.
    for (const ClickableItem* item : {replay_, mode_, playPause_, stepBack_, stepForward_, speed_})
        if (item) width += item->fullSizeHint().width();
    return width;
}

void ReplayWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A rounded panel in the level-2 panel colour fills the whole row, using the theme's radius.
    const double radius = *ApplicationTheme::of(this).prebuiltRadius();
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(box, ApplicationTheme::panelOf(this, PanelThemeLevel::level2).qbackground());
}

void ReplayWidget::onReplayTap() {
    // Turning replay off also resets the mode to selectDate. Turning it on applies the current
    // mode, and for random that seeks a start at once.
    const bool enabled = !controller_->replayIsEnabled();
    controller_->setReplayIsEnabled(enabled);
    if (!enabled) controller_->setReplayMode(ReplayMode::selectDate);
    controller_->replayEnabled(enabled);
    if (enabled) onModeChange(controller_->replayMode());
    rebuild();
}

void ReplayWidget::onModeChosen(const QString& label) {
    // A label that matches no mode, such as one built in a language used before a switch, leaves
    // the mode unchanged; onModeChange still runs with the stored mode.
    for (ReplayMode mode : {ReplayMode::selectDate, ReplayMode::random})
        if (modeLabel(mode) == label) {
            controller_->setReplayMode(mode);
            break;
        }
    onModeChange(controller_->replayMode());
    rebuild();
}

void ReplayWidget::onSpeedChosen(double speed) {
    controller_->setReplaySpeed(speed);
    rebuild();
}

void ReplayWidget::onModeChange(ReplayMode mode) {
    controller_->setReplayMode(mode);
    if (mode == ReplayMode::random) startAtRandom();
}

void ReplayWidget::startAtRandom() {
    const auto& candles = controller_->candles;
    // Without candles there is nothing to seek, and a non-positive timeframe duration would break
    // the division below.
    if (!candles || candles->length() == 0) return;
    // The candles are ordered newest first: first() is the newest and last() the oldest.
    const qint64 newest = candles->first().time;
    const qint64 oldest = candles->last().time;
    const qint64 step = InstrumentTimeframeExtension::toDuration(candles->timeframe()).count();
    if (step <= 0) return;
    // span counts whole timeframes between the oldest and newest candle; a 24-hour gap at one-hour
    // candles gives 24.
    const qint64 span = (newest - oldest) / step;
    // Over 10 timeframes or fewer there is no room to draw from: the oldest candle.
    const qint64 k = span > 10 ? 10 + std::clamp<qint64>(random_(span - 11), 0, span - 11) : 0;
    const qint64 start = oldest + k * step;
    // The replay engine is seeked, and the chart is moved to the same moment.
    controller_->replaySeekTo(start);
    controller_->moveAt(start);
}

}  // namespace zt
