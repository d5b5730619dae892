#pragma once

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

#include "models/user/UserAccount.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/Icons.h"

class QPainter;

namespace zt {

class CurrencyAsset;
using CurrencyAssetPtr = std::shared_ptr<const CurrencyAsset>;

namespace AccountProfileParts {

inline constexpr int currencyViewWidth = 100;
inline constexpr int currencyPictureSize = 16;

// The currency's 16 by 16 picture; the generic picture when it has none, or when the code is
// not of three letters.
QImage currencyPicture(const QString& code);
// The currency view: its picture, its symbol and, at the right end, its code.
void paintCurrency(QPainter& painter, const QRectF& box, const CurrencyAsset& currency, const QFont& font,
                   const QColor& color);
// The mark of the provider the user last signed in with.
void paintProviderMark(QPainter& painter, AuthenticationProvider provider, const QRectF& box);

}  // namespace AccountProfileParts

// A text button with its icon on the right; the whole of it takes the tap.
class ProfileTextButton : public ThemedWidget {
    Q_OBJECT
public:
    ProfileTextButton(LocalizedText text, IconData icon, std::function<void()> onTap, QWidget* parent = nullptr);

    QString text() const { return text_.resolve(this); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void appearanceChanged() override;

private:
    LocalizedText text_;
    IconData icon_;
    std::function<void()> onTap_;
    bool hovered_ = false;
};

// The list of the currency drop-down, one currency view per row, scrolled by the wheel when
// longer than its visible rows.
class CurrencyMenu : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 24;
    static constexpr int visibleRows = 12;

    CurrencyMenu(QWidget* owner, std::vector<CurrencyAssetPtr> currencies,
                 std::function<void(const CurrencyAssetPtr&)> onChosen);

    int count() const { return static_cast<int>(currencies_.size()); }
    const CurrencyAssetPtr& currency(int index) const { return currencies_.at(static_cast<size_t>(index)); }
    int firstVisible() const { return first_; }
    // The row's rectangle while it is in view; empty otherwise.
    QRect rowRect(int index) const;
    // Brings the row into view.
    void scrollTo(int index);
    // Closes the menu and hands over the currency, as a tap on its row does.
    void choose(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int indexAt(const QPoint& pos) const;
    int shownRows() const;

    std::vector<CurrencyAssetPtr> currencies_;
    std::function<void(const CurrencyAssetPtr&)> onChosen_;
    int first_ = 0;
    int hovered_ = -1;
};

}  // namespace zt
