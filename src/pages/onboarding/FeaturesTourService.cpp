#include "pages/onboarding/FeaturesTourService.h"

#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <array>

#include "core/system/Uuid.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/showcaseview/ShowCaseWidget.h"
#include "presentation/widgets/showcaseview/Showcase.h"

namespace zt {

FeaturesTourService::FeaturesTourService() {
    for (FeaturesTourServiceStep step : enumInfoOf<FeaturesTourServiceStep>().values())
        keys_.append(QString::fromStdString(enumName(step)) + QLatin1Char('-') + Uuid::v4());
}

QString FeaturesTourService::keyOf(FeaturesTourServiceStep step) const { return keys_.at(static_cast<int>(step)); }

void FeaturesTourService::start(const QWidget* context) {
    ShowCaseWidget::of(context).startShowCase(keys_);
}

namespace {

// The card of each step: title, text and where it stands beside its target.
struct TourStep {
    const char* title;
    const char* text;
    TooltipPosition position;
};

const std::array<TourStep, 7>& tourSteps() {
    static const std::array<TourStep, 7> steps = {{
        {"Connect & Unlock Your Trading Potential",
         "Take the first step towards a seamless trading experience. Log in or create an account to access powerful "
         "tools, tailored insights, and the full potential of the platform. Your journey starts here\u2014connect now "
         "and dive into the markets with confidence!",
         TooltipPosition::bottom},
        {"Add Tickers/Symbols",
         "Open the window to add or manage your tickers and symbols for personalized market tracking.",
         TooltipPosition::bottom},
        {"Connect to Your Broker & Start Trading",
         "Link your broker account to unlock full trading capabilities. Analyze market trends, follow tickers, and "
         "execute trades seamlessly. This essential step allows you to access real-time data and start making "
         "informed trading decisions.",
         TooltipPosition::top},
        {"Technical Analysis Toolbox",
         "Explore a wide range of technical analysis tools to enhance your trading strategies. From drawing "
         "trendlines to volume profile and more, this section provides everything you need to analyze market "
         "movements effectively.",
         TooltipPosition::top_right},
        {"Order Creation",
         "Easily create and manage trading orders with precision. Choose from market, limit, or stop orders, and "
         "customize your parameters to execute trades aligned with your strategy.",
         TooltipPosition::bottom},
        {"Trading Journal Access",
         "Track and analyze your trading performance effortlessly. Access your detailed trading journal to review "
         "past trades, identify patterns, and refine your strategies.",
         TooltipPosition::bottom},
        {"Indicators",
         "Enhance your analysis with a wide range of customizable indicators. Visualize trends, identify "
         "opportunities, and make data-driven trading decisions.",
         TooltipPosition::top},
    }};
    return steps;
}

// The white card with a blue-grey border. Its content is made on its first show: the tour's
// targets are wrapped when the first screen is built, and few cards are ever seen.
class TourCard final : public QWidget {
public:
    TourCard(const TourStep& step, int number, QWidget* anchor) : step_(step), number_(number), anchor_(anchor) {
        setFixedSize(int(FeaturesTourService::cardWidth), int(FeaturesTourService::cardHeight));
    }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (layout()) return;
        build();
        // Made after this card's children were shown with it: shown and placed now.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
        layout()->activate();
    }

private:
    void build() {
        QWidget* anchor = anchor_;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 10, 10, 10);
        auto* top = new QHBoxLayout;
        auto* title = new QLabel(QString::fromUtf8(step_.title));
        title->setFont(QFont(QStringLiteral("Bebas Neue"), -1));
        title->setStyleSheet(QStringLiteral("color: black; font-size: 18px;"));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        top->addWidget(title, 1);
        ClickableItemOptions close;
        close.leftIcon = IconData{0xE5CD};
        close.backgroundColor = Color::fromArgb32(0xFFE0E0E0);
        close.onTap = [anchor](QPointF) { ShowCaseWidget::of(anchor).dismiss(); };
        top->addWidget(new ClickableItem(std::move(close)));
        column->addLayout(top);
        auto* text = new QLabel(QString::fromUtf8(step_.text));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignJustify);
        text->setStyleSheet(QStringLiteral("color: black; font-family: Comfortaa; font-size: 11px;"));
        column->addWidget(text);
        column->addStretch(1);
        auto* bottom = new QHBoxLayout;
        auto* count = new QLabel(QStringLiteral("%1 / 7").arg(number_));
        count->setStyleSheet(QStringLiteral("color: black; font-family: Comfortaa; font-size: 11px;"));
        bottom->addWidget(count);
        bottom->addStretch(1);
        ClickableItemOptions next;
        next.text = LocalizedText(number_ == 7 ? TextId::done : TextId::next);
        if (number_ != 7) next.leftIcon = IconData{0xE409};
        next.onTap = [anchor](QPointF) { ShowCaseWidget::of(anchor).next(); };
        bottom->addWidget(new ClickableItem(std::move(next)));
        column->addLayout(bottom);
    }

    const TourStep& step_;
    int number_;
    QWidget* anchor_;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor::fromRgba(0xFF607D8B));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

}  // namespace

QWidget* FeaturesTourService::build(FeaturesTourServiceStep step, QWidget* view) {
    const int index = static_cast<int>(step);
    const TourStep& card = tourSteps().at(static_cast<size_t>(index));
    ShowcaseOptions options;
    options.key = keyOf(step);
    options.child = view;
    options.width = cardWidth;
    options.height = cardHeight;
    options.tooltipPosition = card.position;
    options.content = new TourCard(card, index + 1, view);
    return new Showcase(std::move(options));
}

}  // namespace zt
