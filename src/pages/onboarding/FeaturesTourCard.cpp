/*
 * Builds the features-tour card and its picture. The card starts empty. On each show it follows
 * the language scopes above its anchor, and when the anchor's language differs from the one its
 * parts were built in, it deletes and rebuilds every part, so titleLabel() and the other accessors
 * then point at new widgets. The picture rasterizes its SVG once, in its constructor, and only
 * draws the pixmap when painting.
 */
#include "pages/onboarding/FeaturesTourCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"

namespace zt {

namespace {

constexpr IconData navigateNextIcon{0xE409};
const QColor cardBorder = QColor::fromRgb(0x607D8B);  // blue grey

// Black Comfortaa at 11 for the body, the count and the buttons; the close control swaps in white.
TextStyle cardTextStyle() {
    TextStyle style;
    style.family = QStringLiteral("Comfortaa");
    style.size = 11;
    style.color = colorFromArgb(0xFF000000);
    return style;
}

QFont cardTitleFont() {
    QFont font(QStringLiteral("Bebas Neue"));
    font.setPixelSize(18);
    return font;
}

QLabel* cardLabel(const QString& text, const QFont& font) {
    auto* label = new QLabel(text);
    label->setFont(font);
    // Plain text, so a translated string is never read as markup; the black text colour is set on
    // the label itself, against the card's white fill.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

}  // namespace

FeaturesTourPicture::FeaturesTourPicture(const QString& path, QSize size, QWidget* parent)
    : QWidget(parent), path_(path) {
    setFixedSize(size);
    QSvgRenderer renderer(path);
    // An unreadable file leaves the pixmap null: nothing is painted and isLoaded() is false.
    if (!renderer.isValid()) return;
    // Drawn once at twice the size, sharp on high-density screens too.
    const qreal ratio = 2;
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fill the box, keeping the picture's proportions: the overflow is cropped evenly.
    const QSizeF natural = renderer.defaultSize().isEmpty() ? QSizeF(size) : QSizeF(renderer.defaultSize());
    // With a 100×100 picture and a 348×200 box, the image is 696×400; the picture scales to
    // 696×696 and is drawn at y = −148, so 148 image pixels are cut from the top and 148 from the
    // bottom.
    const QSizeF scaled = natural.scaled(QSizeF(image.size()), Qt::KeepAspectRatioByExpanding);
    renderer.render(&painter, QRectF(QPointF((image.width() - scaled.width()) / 2, (image.height() - scaled.height()) / 2),
                                     scaled));
    painter.end();
    pixmap_ = QPixmap::fromImage(image);
    // The ratio of 2 makes the 696×400 pixmap paint as a 348×200 logical area.
    pixmap_.setDevicePixelRatio(ratio);
}

void FeaturesTourPicture::paintEvent(QPaintEvent*) {
    if (pixmap_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), pixmap_);
}

FeaturesTourCard::FeaturesTourCard(FeaturesTourCardContent content, QWidget* anchor, std::function<void()> onNext,
                                   std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      content_(std::move(content)),
      anchor_(anchor),
      onNext_(std::move(onNext)),
      onClose_(std::move(onClose)) {
    setFixedSize(cardWidth, cardHeight);
}

void FeaturesTourCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followScopes();
    retranslate();
}

void FeaturesTourCard::followScopes() {
    // Earlier connections are dropped first, so repeated shows don't handle one language change
    // several times.
    for (const QMetaObject::Connection& connection : scopeConnections_) disconnect(connection);
    scopeConnections_.clear();
    // The scope that holds the language may be any of those above the anchor.
    for (QWidget* w = anchor_ ? anchor_.data() : this; w; w = w->parentWidget()) {
        // Each ThemeScope on the way up is followed; with no anchor, the walk starts at the card
        // itself.
        if (auto* scope = qobject_cast<ThemeScope*>(w))
            scopeConnections_.push_back(connect(scope, &ThemeScope::appearanceChanged, this, [this] {
                // A hidden card catches up through retranslate() at its next show.
                if (isVisible()) retranslate();
            }));
    }
}

void FeaturesTourCard::retranslate() {
    const AppLocalizations& texts = appLocalizationsOf(anchor_ ? anchor_.data() : this);
    if (texts.languageCode() == builtLanguage_) return;
    build(texts);
    // Made after this card was shown: its parts are shown and placed now.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
    layout()->activate();
}

void FeaturesTourCard::build(const AppLocalizations& texts) {
    builtLanguage_ = texts.languageCode();
    // Every direct child and the old layout go first, so the fresh layout below can be installed
    // on the card; the part pointers are all reassigned below.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    delete layout();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);  // inside the border
    column->setSpacing(0);
    const QFont textFont = cardTextStyle().font();

    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 6, 6, 6);
    title_ = cardLabel(texts.text(content_.title), cardTitleFont());
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    top->addWidget(title_, 1);
    // The callback is copied into the tap handler instead of being reached through the card.
    const std::function<void()> onClose = onClose_;
    ClickableItemOptions close;
    close.leftIcon = Icons::close;
    close.iconSize = 18;
    close.height = 24;
    close.paddingh = 3;
    close.textStyle = cardTextStyle().withColor(colorFromArgb(0xFFFFFFFF));
    close.hoverTextStyle = close.textStyle;
    close.backgroundColor = colorFromArgb(0xFFBDBDBD);
    close.backgroundColorHover = colorFromArgb(0xFF9E9E9E);
    close.onTap = [onClose](QPointF) {
        if (onClose) onClose();
    };
    close_ = new ClickableItem(std::move(close));
    top->addWidget(close_, 0, Qt::AlignTop);
    column->addLayout(top);

    // Two pixels narrower than the card, matching the 1-pixel margins on each side: 348 for the
    // 350 card.
    picture_ = new FeaturesTourPicture(content_.picture, QSize(cardWidth - 2, pictureHeight));
    column->addWidget(picture_);

    text_ = cardLabel(texts.text(content_.text), textFont);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignJustify | Qt::AlignTop);
    text_->setContentsMargins(12, 10, 12, 0);
    column->addWidget(text_);
    // The stretch pushes the count and button row to the foot of the fixed-height card.
    column->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 0, 8, 8);
    // Step 4 of 7 reads "4 / 7".
    count_ = cardLabel(QStringLiteral("%1 / %2").arg(content_.number).arg(content_.count), textFont);
    bottom->addWidget(count_);
    bottom->addStretch(1);
    // On the last step, such as 7 of 7, the button reads "Done" and carries no arrow.
    const bool last = content_.number == content_.count;
    const std::function<void()> onNext = onNext_;
    ClickableItemOptions next;
    next.text = last ? texts.done() : texts.next();
    if (!last) next.leftIcon = navigateNextIcon;
    next.height = 26;
    next.paddingh = 8;
    next.textStyle = cardTextStyle();
    next.hoverTextStyle = cardTextStyle();
    next.backgroundColor = colorFromArgb(0xFFFFFFFF);
    next.backgroundColorHover = colorFromArgb(0xFFECEFF1);
    next.onTap = [onNext](QPointF) {
        if (onNext) onNext();
    };
    next_ = new ClickableItem(std::move(next));
    bottom->addWidget(next_);
    column->addLayout(bottom);
}

void FeaturesTourCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(cardBorder);
    painter.setBrush(Qt::white);
    // The half-pixel inset puts the 1-pixel border on whole pixels inside the widget; the children
    // paint over the white fill.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

}  // namespace zt
