/*
 * Implements a tag editor: a text field that offers suggestions in a floating popup, over a chip
 * area that draws the current tags and reports clicks on them. ChipTags drives the flow. Typing
 * refreshes the popup through optionsFor, a chosen option or Return appends to the tag list, a
 * chip click removes its tag, and each change rebuilds the chips and emits tagsChanged. ChipTags
 * and ChipsArea share one QStringList through a shared pointer, and chip geometry is recomputed
 * from that list on every measure, paint and click.
 */
#include "presentation/widgets/chip_tags/ChipTags.h"

#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/Icons.h"
#include "presentation/widgets/WindowBlending.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace zt {

namespace {
constexpr double chipSpacing = 3;
constexpr double chipHeight = 20;
constexpr double chipPaddingH = 6;
constexpr double cancelIconSize = 14;
// Popup rows are 200 px wide and 24 px high; the popup's height is the row count × 24.
constexpr double optionWidth = 200;
constexpr double optionHeight = 24;
}  // namespace

// ---- chips

ChipsArea::ChipsArea(std::shared_ptr<QStringList> tags, bool editable, QWidget* parent)
    : ThemedWidget(parent), tags_(std::move(tags)), editable_(editable) {
    // Only the chips are painted; the area's own background stays transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the column layout ask heightForWidth how tall the wrapped chips are at
    // the given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The width is the text advance plus padding on both sides, plus the 14 px cancel icon and a 4 px
// space when editable. Example: a 40 px tag gives 6 + 18 + 40 + 6 = 70 when editable and 52 when
// read-only.
QSizeF ChipsArea::chipSize(const QString& tag) const {
    const TextStyle& style = ApplicationTheme::panelOf(this, PanelThemeLevel::accent).normal;
    const double text = QFontMetricsF(style.font()).horizontalAdvance(tag);
    const double icon = editable_ ? cancelIconSize + 4 : 0;
    return {chipPaddingH + icon + text + chipPaddingH, chipHeight};
}

std::vector<QRectF> ChipsArea::chipRects(double width) const {
    std::vector<QRectF> rects;
    double x = 0, y = 0;
    for (const QString& tag : *tags_) {
        const QSizeF size = chipSize(tag);
        // A chip wraps only when it is not first in its row, so a chip wider than the area still
        // gets a row of its own. Example: at width 100, chips of 70 and 40 put the second at x =
        // 73, ending at 113, so it moves to y = 23.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += chipHeight + chipSpacing;
        }
        rects.emplace_back(QPointF(x, y), size);
        x += size.width() + chipSpacing;
    }
    return rects;
}

int ChipsArea::heightForWidth(int width) const {
    const auto rects = chipRects(width);
    // The height is the last chip's bottom, rounded up, or 0 with no tags; two rows give 23 + 20 =
    // 43.
    return rects.empty() ? 0 : static_cast<int>(std::ceil(rects.back().bottom()));
}

QSize ChipsArea::sizeHint() const {
    // The width is at least 200, so the hint still measures the chips when the area has not yet
    // been given a width.
    const int w = std::max(width(), 200);
    return {w, heightForWidth(w)};
}

void ChipsArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelThemeData& accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent);
    const double radius = *ApplicationTheme::of(this).prebuiltRadius();
    const auto rects = chipRects(width());
    for (size_t i = 0; i < rects.size(); ++i) {
        const QRectF& r = rects[i];
        painter.setPen(QPen(Qt::transparent, 1));
        painter.setBrush(accent.qbackground());
        // The half-pixel inset keeps the 1 px pen's stroke inside the chip's rect.
        painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        double x = r.left() + chipPaddingH;
        if (editable_) {
            paintIcon(painter, Icons::cancel, QRectF(x, r.top(), cancelIconSize, r.height()), cancelIconSize,
                      accent.normal.qcolor());
            x += cancelIconSize + 4;
        }
        painter.setFont(accent.normal.font());
        painter.setPen(accent.normal.qcolor());
        // The rect index matches the tag index because chipRects walks the tags in order.
        painter.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         (*tags_)[static_cast<qsizetype>(i)]);
    }
}

void ChipsArea::mouseReleaseEvent(QMouseEvent* event) {
    // Every release is accepted, so it does not propagate to the parent.
    event->accept();
    if (!editable_ || event->button() != Qt::LeftButton) return;
    const auto rects = chipRects(width());
    // A click anywhere in a chip, not only on its icon, requests removal of that chip's tag.
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(event->position())) {
            emit removeRequested(static_cast<int>(i));
            return;
        }
}

// ---- options

SuggestionsPopup::SuggestionsPopup(QWidget* owner)
    : ThemedWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      blends_(WindowBlending::available()) {
    // The popup appears without taking focus from the text field.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SuggestionsPopup::setOptions(const QStringList& options) {
    options_ = options;
    // The first option is highlighted after every refresh, so Return takes it.
    highlighted_ = 0;
    setFixedSize(static_cast<int>(optionWidth), static_cast<int>(std::ceil(optionHeight * options_.size())));
    update();
}

QRectF SuggestionsPopup::optionRect(int index) const { return {0, index * optionHeight, optionWidth, optionHeight}; }

void SuggestionsPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelThemeData& level3 = ApplicationTheme::panelOf(this, PanelThemeLevel::level3);
    const PanelThemeData& level2 = ApplicationTheme::panelOf(this, PanelThemeLevel::level2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(level3.qbackground());
    // Without blending the rounded corners' outside would show black.
    if (blends_) painter.drawRoundedRect(QRectF(rect()), 3, 3);
    else painter.fillRect(rect(), level3.qbackground());
    // Text uses the default text style rather than a panel's style.
    const TextStyle style = ThemeManager::defaultTextStyle();
    painter.setFont(style.font());
    for (int i = 0; i < options_.size(); ++i) {
        const QRectF r = optionRect(i);
        if (i == highlighted_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(level2.qbackground());
            painter.drawRoundedRect(r, 3, 3);
        }
        painter.setPen(style.qcolor());
        painter.drawText(r.adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignVCenter, options_[i]);
    }
}

void SuggestionsPopup::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside every option does nothing.
    for (int i = 0; i < options_.size(); ++i)
        if (optionRect(i).contains(event->position())) {
            emit selected(options_[i]);
            return;
        }
}

// ---- editor

ChipTags::ChipTags(Options options, QWidget* parent) : ThemedWidget(parent), options_(std::move(options)) {
    // A null list is replaced, so every method may dereference options_.tags.
    if (!options_.tags) options_.tags = std::make_shared<QStringList>();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    field_ = new ExtendedTextField(std::nullopt, options_.hintText);
    field_->setMinimumWidth(200);
    input_ = field_->lineEdit();
    // The filter watches the input for focus loss, to hide the popup.
    input_->installEventFilter(this);
    // The field in a 26 px high box, aligned left and centred vertically.
    auto* box = new QWidget();
    box->setFixedHeight(26);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(field_, 0, Qt::AlignVCenter);
    wrapper_ = new DisableWidget(!options_.editable, box, this);
    column->addWidget(wrapper_);
    // The field row keeps a fixed height while taking the full width.
    wrapper_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addSpacing(3);
    chips_ = new ChipsArea(options_.tags, options_.editable, this);
    column->addWidget(chips_);
    column->addStretch(1);
    connect(chips_, &ChipsArea::removeRequested, this, &ChipTags::removeAt);
    // textEdited fires for user edits only, so the clear() in select does not reopen the popup.
    connect(input_, &QLineEdit::textEdited, this, &ChipTags::refreshOptions);
    // Return selects only while the popup is visible, which makes it take the highlighted option.
    connect(input_, &QLineEdit::returnPressed, this, [this] {
        if (popup_ && popup_->isVisible() && popup_->highlighted() >= 0)
            select(popup_->options()[popup_->highlighted()]);
    });
    rebuildChips();
    refreshInputLook();
}

QStringList ChipTags::optionsFor(const QString& text, const QStringList& suggestions, const QStringList& tags) {
    QStringList options;
    if (text.isEmpty()) return options;
    // A single character offers every suggestion; from two characters on, only suggestions
    // containing the lower-cased, trimmed text are kept. Example: "ab" with suggestions tab and
    // bar keeps tab.
    if (text.size() == 1) {
        options = suggestions;
    } else {
        const QString needle = text.toLower().trimmed();
        for (const QString& s : suggestions)
            if (s.contains(needle)) options.append(s);
    }
    // One option removed for each equal tag.
    for (const QString& tag : tags) options.removeOne(tag);
    return options;
}

bool ChipTags::suggestionsShown() const { return popup_ && popup_->isVisible(); }

void ChipTags::refreshOptions() {
    // Options are filtered against the current tags, so chosen tags drop out of the popup.
    const QStringList options = optionsFor(input_->text(), options_.suggestions, *options_.tags);
    if (options.isEmpty()) {
        // With nothing to offer the popup is hidden but kept for reuse.
        if (popup_) popup_->hide();
        return;
    }
    if (!popup_) {
        // The popup is created only on the first non-empty result, parented to the editor.
        popup_ = new SuggestionsPopup(this);
        connect(popup_, &SuggestionsPopup::selected, this, &ChipTags::select);
    }
    popup_->setOptions(options);
    // The popup is placed in global coordinates at the input's bottom-left corner.
    popup_->move(input_->mapToGlobal(QPoint(0, input_->height())));
    popup_->show();
}

void ChipTags::select(const QString& option) {
    if (!options_.editable) return;
    if (popup_) popup_->hide();
    // The input is cleared even when the option is already a tag.
    input_->clear();
    // A duplicate leaves the list unchanged and emits no signal.
    if (options_.tags->contains(option)) return;
    options_.tags->append(option);
    rebuildChips();
    emit tagsChanged();
}

void ChipTags::removeAt(int index) {
    // Out-of-range indexes and read-only editors are ignored.
    if (!options_.editable || index < 0 || index >= options_.tags->size()) return;
    options_.tags->removeAt(index);
    rebuildChips();
    emit tagsChanged();
}

void ChipTags::rebuildChips() {
    // The area is hidden when empty, so the column holds only the field and the spacing.
    chips_->setVisible(!options_.tags->isEmpty());
    // updateGeometry makes the layout ask heightForWidth again after the row count changes.
    chips_->updateGeometry();
    chips_->update();
}

void ChipTags::refreshInputLook() {
    // The field takes its look and label from the scope; the popup follows its position.
    if (popup_ && popup_->isVisible()) popup_->move(input_->mapToGlobal(QPoint(0, input_->height())));
}

void ChipTags::appearanceChanged() {
    refreshInputLook();
    ThemedWidget::appearanceChanged();
}

void ChipTags::showEvent(QShowEvent* event) {
    // The scope above may have changed since the editor was made.
    refreshInputLook();
    ThemedWidget::showEvent(event);
}

void ChipTags::hideEvent(QHideEvent* event) {
    // The popup is a separate window, so it is hidden along with the editor.
    if (popup_) popup_->hide();
    ThemedWidget::hideEvent(event);
}

bool ChipTags::eventFilter(QObject* watched, QEvent* event) {
    // Focus loss hides the popup unless the mouse is over it, so a click on an option can still
    // reach its mouseReleaseEvent. The event is passed on unfiltered.
    if (watched == input_ && event->type() == QEvent::FocusOut && popup_ && !popup_->underMouse()) popup_->hide();
    return ThemedWidget::eventFilter(watched, event);
}

}  // namespace zt
