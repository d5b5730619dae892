/*
 * Builds the icon picker: a recents section and a scrolled grid of every icon, each an IconGrid
 * that reports hovers, taps and long presses. A tap goes to select, which moves the icon to the
 * front of the recents, saves them, calls the selection handler and dismisses the enclosing
 * dialog. A long press toggles the icon as a favourite. Favourites and recents are stored as lists
 * of decimal code points in the settings store and read back by load; with no store, both start
 * empty and nothing is saved. The grids ask the dialog whether an icon is a favourite each time
 * they paint.
 */
#include "presentation/widgets/icon_selector/IconSelectorDialog.h"

#include "core/log/LogService.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace zt {

namespace {

constexpr double headerIconSize = 16;
constexpr double headerGap = 4;
constexpr int recentsGap = 8;

// A section heading: the history icon, a gap and the text.
class IconHeader : public ThemedWidget {
public:
    // A fixed height keeps the column layout from stretching the heading.
    explicit IconHeader(LocalizedText text) : text_(std::move(text)) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(ThemeManager::defaultTextStyle().font());
        // The width is the icon, the gap and the text's advance. The height is the taller of the
        // icon and the font's line height.
        return {static_cast<int>(std::ceil(headerIconSize + headerGap + metrics.horizontalAdvance(text_.resolve(this)))),
                static_cast<int>(std::max(headerIconSize, metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const TextStyle style = ThemeManager::defaultTextStyle();
        paintIcon(painter, IconSelectorDialog::history, QRectF(0, 0, headerIconSize, height()), headerIconSize,
                  style.qcolor());
        painter.setFont(style.font());
        painter.setPen(style.qcolor());
        painter.drawText(QRectF(headerIconSize + headerGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text_.resolve(this));
    }

private:
    LocalizedText text_;
};

// Code points as decimal text, the form that readCodePoints parses back.
QStringList codePointTexts(const std::vector<char32_t>& codes) {
    QStringList out;
    for (char32_t c : codes) out << QString::number(static_cast<quint32>(c));
    return out;
}

std::vector<char32_t> readCodePoints(SettingsStore* store, const char* key) {
    std::vector<char32_t> codes;
    if (!store) return codes;
    // A missing key reads as an empty list. Entries that do not parse as unsigned numbers are
    // skipped.
    for (const QString& text : store->getStringList(QString::fromLatin1(key)).value_or(QStringList())) {
        bool ok = false;
        const uint code = text.toUInt(&ok);
        if (ok) codes.push_back(static_cast<char32_t>(code));
    }
    return codes;
}

}  // namespace

// ---- grid

IconGrid::IconGrid(std::shared_ptr<Clock> clock, std::function<bool(IconData)> isFavourite, QWidget* parent)
    : ThemedWidget(parent), clock_(std::move(clock)), isFavourite_(std::move(isFavourite)) {
    // Mouse tracking lets the hover change without a button held down.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The height depends on the width, so the scroll area can size the grid to the width of its
    // viewport.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
}

void IconGrid::setIcons(std::vector<IconData> icons) {
    icons_ = std::move(icons);
    // Old cell indexes may not exist in the new list, so the hover, the press and the long-press
    // timer handle are all cleared.
    hovered_.reset();
    pressed_.reset();
    longPress_.reset();
    updateGeometry();
    update();
}

// The width shared among the columns after the gaps, never below 1. For example, width 400 in 6
// columns with spacing 4 gives (400 - 20) / 6 ≈ 63.3.
double IconGrid::cellSide(double width) const { return std::max(1.0, (width - (columns - 1) * spacing) / columns); }

QRectF IconGrid::cellRect(int index) const {
    const double side = cellSide(width());
    const int row = index / columns, column = index % columns;
    // Cells fill row by row; with 6 columns, index 7 is row 1, column 1.
    return {column * (side + spacing), row * (side + spacing), side, side};
}

int IconGrid::cellAt(QPointF position) const {
    // A linear scan; a point in a gap or past the last icon gives -1.
    for (int i = 0; i < static_cast<int>(icons_.size()); ++i)
        if (cellRect(i).contains(position)) return i;
    return -1;
}

int IconGrid::heightForWidth(int width) const {
    // Rows round up, so 13 icons in 6 columns make 3 rows. No icons give a height of 0.
    const int rows = (static_cast<int>(icons_.size()) + columns - 1) / columns;
    const double side = cellSide(width);
    return rows == 0 ? 0 : static_cast<int>(std::ceil(rows * side + (rows - 1) * spacing));
}

QSize IconGrid::sizeHint() const {
    // At least 400 wide, with the height that width needs.
    const int w = std::max(width(), 400);
    return {w, heightForWidth(w)};
}

void IconGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = ThemeManager::defaultTextStyle().qcolor();
    for (int i = 0; i < static_cast<int>(icons_.size()); ++i) {
        const QRectF cell = cellRect(i);
        if (hovered_ == i) {
            QColor grey = QColor::fromRgba(0xFF9E9E9E);
            grey.setAlphaF(0.2f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(grey);
            painter.drawRoundedRect(cell, 4, 4);
        }
        const IconData icon = icons_[static_cast<size_t>(i)];
        const bool favourite = isFavourite_ && isFavourite_(icon);
        const QRectF inner = cell.adjusted(4, 4, -4, -4);
        // The icon, and a small amber star below it for a favourite.
        const double iconTop = favourite ? inner.top() + (inner.height() - iconSize - starSize) / 2 : inner.top();
        const double iconHeight = favourite ? iconSize : inner.height();
        paintIcon(painter, icon, QRectF(inner.left(), iconTop, inner.width(), iconHeight), iconSize, color);
        if (favourite)
            paintIcon(painter, IconSelectorDialog::star, QRectF(inner.left(), iconTop + iconSize, inner.width(), starSize),
                      starSize, QColor::fromRgba(amber));
    }
}

void IconGrid::setHovered(std::optional<int> cell) {
    // Emits only on a real change, with the hovered icon or none.
    if (hovered_ == cell) return;
    hovered_ = cell;
    update();
    emit hoverChanged(cell ? std::optional(icons_[static_cast<size_t>(*cell)]) : std::nullopt);
}

void IconGrid::mouseMoveEvent(QMouseEvent* event) {
    const int cell = cellAt(event->position());
    setHovered(cell >= 0 ? std::optional(cell) : std::nullopt);
    // Leaving the pressed cell ends the press.
    if (pressed_ && cell != *pressed_) {
        pressed_.reset();
        longPress_.reset();
    }
}

void IconGrid::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    ThemedWidget::leaveEvent(event);
}

void IconGrid::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const int cell = cellAt(event->position());
    if (event->button() != Qt::LeftButton || cell < 0) return;
    pressed_ = cell;
    // A new press clears the flag left by the last long press, so this press can tap again.
    longPressFired_ = false;
    // The guard covers the grid being destroyed before the timer fires. The check of pressed_
    // covers a release or a move off the cell.
    QPointer<IconGrid> self(this);
    longPress_ = clock_->startTimer(std::chrono::milliseconds(longPressMs), [self, cell] {
        if (!self || self->pressed_ != cell) return;
        self->longPressFired_ = true;
        emit self->longPressed(self->icons_[static_cast<size_t>(cell)]);
    });
}

void IconGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    longPress_.reset();
    // pressed_ is cleared before the checks, so each press yields at most one tap.
    const std::optional<int> pressed = std::exchange(pressed_, std::nullopt);
    // There is no tap after a long press, or when the release lands on another cell.
    if (!pressed || longPressFired_ || cellAt(event->position()) != *pressed) return;
    emit tapped(icons_[static_cast<size_t>(*pressed)]);
}

// ---- selector

IconSelectorDialog::IconSelectorDialog(std::vector<IconData> icons, std::function<void(IconData)> onSelected,
                                       SettingsStore* store, std::shared_ptr<Clock> clock, QWidget* parent)
    : ThemedWidget(parent), icons_(std::move(icons)), onSelected_(std::move(onSelected)), store_(store) {
    // Both grids read the dialog's favourites, so a toggle in either grid shows in both once they
    // repaint.
    auto isFavourite = [this](IconData icon) { return this->isFavourite(icon); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The recents section is a heading, a gap, a grid and a gap. It is hidden as a whole while
    // there are no recents.
    recentsSection_ = new QWidget();
    auto* recentsColumn = new QVBoxLayout(recentsSection_);
    recentsColumn->setContentsMargins(0, 0, 0, 0);
    recentsColumn->setSpacing(0);
    recentsColumn->addWidget(new IconHeader(TextId::recents));
    recentsColumn->addSpacing(recentsGap);
    recentsGrid_ = new IconGrid(clock, isFavourite);
    recentsColumn->addWidget(recentsGrid_);
    recentsColumn->addSpacing(recentsGap);
    column->addWidget(recentsSection_);

    column->addWidget(new IconHeader(TextId::allIcons));
    column->addSpacing(recentsGap);
    allGrid_ = new IconGrid(clock, isFavourite);
    allGrid_->setIcons(icons_);
    scroll_ = new QScrollArea();
    scroll_->setFrameShape(QFrame::NoFrame);
    // Resizable, so the grid follows the viewport's width and takes its height from
    // heightForWidth; the fixed height makes the list scroll.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFixedHeight(static_cast<int>(allIconsHeight));
    // The backgrounds are left unfilled so the dialog's own background shows through.
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(allGrid_);
    allGrid_->setAutoFillBackground(false);
    column->addWidget(scroll_);

    for (IconGrid* grid : {recentsGrid_, allGrid_}) {
        connect(grid, &IconGrid::tapped, this, &IconSelectorDialog::select);
        connect(grid, &IconGrid::longPressed, this, &IconSelectorDialog::toggleFavourite);
        // A hover from either grid overwrites the one before it.
        connect(grid, &IconGrid::hoverChanged, this, [this](std::optional<IconData> icon) { hovered_ = icon; });
    }
    // Runs after both grids exist, because refreshRecents uses them.
    load();
}

void IconSelectorDialog::load() {
    favourites_ = readCodePoints(store_, SettingsKeys::favoriteIcons);
    recents_.clear();
    for (char32_t code : readCodePoints(store_, SettingsKeys::recentIcons)) {
        auto it = std::find_if(icons_.begin(), icons_.end(), [code](IconData i) { return i.codePoint == code; });
        // Stored code points missing from the icon list show as the helpOutline icon. Reading
        // stops at maxRecents.
        recents_.push_back(it != icons_.end() ? *it : helpOutline);
        if (static_cast<int>(recents_.size()) == maxRecents) break;
    }
    refreshRecents();
}

void IconSelectorDialog::refreshRecents() {
    recentsGrid_->setIcons(recents_);
    recentsSection_->setVisible(!recents_.empty());
    // The all-icons grid is only repainted; its icons do not change.
    allGrid_->update();
}

bool IconSelectorDialog::isFavourite(IconData icon) const {
    return std::find(favourites_.begin(), favourites_.end(), icon.codePoint) != favourites_.end();
}

void IconSelectorDialog::toggleFavourite(IconData icon) {
    const auto it = std::find(favourites_.begin(), favourites_.end(), icon.codePoint);
    // A second long press on a favourite removes it again.
    if (it != favourites_.end()) favourites_.erase(it);
    else favourites_.push_back(icon.codePoint);
    if (store_) {
        store_->setStringList(QString::fromLatin1(SettingsKeys::favoriteIcons), codePointTexts(favourites_));
        // The change is written and synced at once.
        store_->sync();
    }
    recentsGrid_->update();
    allGrid_->update();
}

void IconSelectorDialog::select(IconData icon) {
    // Removes the icon by code point, puts it at the front, then drops the oldest entry past
    // maxRecents. Picking the second recent again moves it to first without changing the count.
    std::erase_if(recents_, [icon](IconData r) { return r.codePoint == icon.codePoint; });
    recents_.insert(recents_.begin(), icon);
    if (static_cast<int>(recents_.size()) > maxRecents) recents_.pop_back();
    if (store_) {
        std::vector<char32_t> codes;
        for (IconData r : recents_) codes.push_back(r.codePoint);
        store_->setStringList(QString::fromLatin1(SettingsKeys::recentIcons), codePointTexts(codes));
        store_->sync();
    }
    refreshRecents();
    // The recents are saved before the handler runs, so a handler that throws still leaves the
    // choice recorded; its exception is logged.
    try {
        if (onSelected_) onSelected_(icon);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Icon selector"));
    }
    // Closes the enclosing dialog when there is one; shown anywhere else, the selector stays open.
    if (ExtendedDialog* dialog = ExtendedDialog::of(this)) dialog->dismiss();
}

QCoro::Task<> showIconSelectorDialog(DialogHostPort& host, std::vector<IconData> icons,
                                     std::function<void(IconData)> onSelected, SettingsStore* store,
                                     std::shared_ptr<Clock> clock) {
    // Made without a parent and passed to showExtendedDialog with the fixed width and top. This
    // task finishes when that call's task does.
    auto* content = new IconSelectorDialog(std::move(icons), std::move(onSelected), store, std::move(clock));
    ExtendedDialogOptions options;
    options.width = IconSelectorDialog::dialogWidth;
    options.dialogTop = IconSelectorDialog::dialogTop;
    co_await showExtendedDialog(host, content, std::move(options));
}

}  // namespace zt
