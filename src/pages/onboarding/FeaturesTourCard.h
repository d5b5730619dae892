#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "l10n/AppLocalizations.h"

class QLabel;

namespace zt {

class ClickableItem;

// What one step's card shows.
struct FeaturesTourCardContent {
    int number = 1;  // the step's place in the tour, from 1
    int count = 7;   // the steps of the tour
    TextId title = TextId::tourConnectUserTitle;
    TextId text = TextId::tourConnectUserText;
    QString picture;  // the step's picture, an SVG resource
};

// The step's picture, drawn to fill its box (cropped rather than stretched).
class FeaturesTourPicture final : public QWidget {
public:
    FeaturesTourPicture(const QString& path, QSize size, QWidget* parent = nullptr);
    const QString& path() const { return path_; }
    // Whether the picture could be read.
    bool isLoaded() const { return !pixmap_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString path_;
    QPixmap pixmap_;
};

// The card of one features-tour step, white with a blue-grey border: the title and the close
// control, the picture, the text, the step number out of the count and "Next" ("Done" on the last
// step). Its texts take the language of the anchor (the step's target), since the card itself
// is shown in the window's top layer, outside the scopes that hold the language; they are made
// when the card is shown, and made again when the language changes, at once while it shows.
class FeaturesTourCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 350;
    static constexpr int cardHeight = 400;
    static constexpr int pictureHeight = 200;

    FeaturesTourCard(FeaturesTourCardContent content, QWidget* anchor, std::function<void()> onNext,
                     std::function<void()> onClose, QWidget* parent = nullptr);

    const FeaturesTourCardContent& content() const { return content_; }
    // The parts, once the card has been shown; none before.
    QLabel* titleLabel() const { return title_; }
    QLabel* textLabel() const { return text_; }
    QLabel* countLabel() const { return count_; }
    FeaturesTourPicture* picture() const { return picture_; }
    ClickableItem* nextItem() const { return next_; }
    ClickableItem* closeItem() const { return close_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Follows the language changes of the scopes above the anchor.
    void followScopes();
    // Builds the parts in the anchor's language unless they are in it already.
    void retranslate();
    void build(const AppLocalizations& texts);

    FeaturesTourCardContent content_;
    QPointer<QWidget> anchor_;
    std::function<void()> onNext_;
    std::function<void()> onClose_;
    QString builtLanguage_;
    std::vector<QMetaObject::Connection> scopeConnections_;
    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* count_ = nullptr;
    FeaturesTourPicture* picture_ = nullptr;
    ClickableItem* next_ = nullptr;
    ClickableItem* close_ = nullptr;
};

}  // namespace zt
