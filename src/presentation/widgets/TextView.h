#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/TextStyle.h"
#include "presentation/theming/ThemedWidget.h"

#include <functional>

namespace zt {

// A text painted in a theme style; a localised text follows the language of its scope.
class TextView : public ThemedWidget {
    Q_OBJECT
public:
    using StyleSource = std::function<TextStyle(const QWidget*)>;

    explicit TextView(LocalizedText text, StyleSource style = {}, QWidget* parent = nullptr);

    // The normal style of the surrounding panel.
    static StyleSource panelNormal();
    // ThemeManager's default text style.
    static StyleSource defaultText();

    void setText(LocalizedText text);
    QString text() const { return text_.resolve(this); }
    TextStyle style() const;
    void setAlignment(Qt::Alignment alignment);
    void setWordWrap(bool wrap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wordWrap_; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void remeasureIfChanged();

    LocalizedText text_;
    // The text the last size was measured for: a view made before it joined its scope was
    // measured in another language.
    mutable QString measured_;
    StyleSource style_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap_ = false;
};

}  // namespace zt
