#pragma once

#include "core/enums/EnumInfo.h"
#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/ThemedWidget.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class QLineEdit;

namespace zt {

class DisableWidget;
class ExtendedTextField;

// Where the chips stand relative to the input.
ZT_ENUM(ChipPosition, below)

// The chips of a tag editor, in a wrapping flow; a tap on a chip removes it when editable.
class ChipsArea : public ThemedWidget {
    Q_OBJECT
public:
    ChipsArea(std::shared_ptr<QStringList> tags, bool editable, QWidget* parent = nullptr);

    // The chip rectangles for a width, in list order.
    std::vector<QRectF> chipRects(double width) const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void removeRequested(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSizeF chipSize(const QString& tag) const;

    std::shared_ptr<QStringList> tags_;
    bool editable_;
};

// The list of options below the input.
class SuggestionsPopup : public ThemedWidget {
    Q_OBJECT
public:
    explicit SuggestionsPopup(QWidget* owner);
    void setOptions(const QStringList& options);
    const QStringList& options() const { return options_; }
    int highlighted() const { return options_.isEmpty() ? -1 : highlighted_; }
    QRectF optionRect(int index) const;

signals:
    void selected(const QString& option);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStringList options_;
    int highlighted_ = 0;
    bool blends_;
};

// Edits a list of short texts: an input with suggestions and the tags as removable chips
// below it. The caller owns the tags and the suggestions (stored in lower case).
class ChipTags : public ThemedWidget {
    Q_OBJECT
public:
    struct Options {
        LocalizedText hintText;
        std::shared_ptr<QStringList> tags;
        QStringList suggestions;
        ChipPosition chipPosition = ChipPosition::below;
        bool editable = true;
    };

    explicit ChipTags(Options options, QWidget* parent = nullptr);

    // The options for an input text: none for an empty text, every suggestion for one
    // character, else those containing the lower-cased, trimmed text; less the present tags.
    static QStringList optionsFor(const QString& text, const QStringList& suggestions, const QStringList& tags);

    // The line edit of the tag field.
    QLineEdit* input() const { return input_; }
    ExtendedTextField* field() const { return field_; }
    ChipsArea* chips() const { return chips_; }
    DisableWidget* inputWrapper() const { return wrapper_; }
    SuggestionsPopup* suggestionsPopup() const { return popup_; }
    bool suggestionsShown() const;
    const QStringList& tags() const { return *options_.tags; }
    // Appends the option unless it is already a tag or the editor is read only.
    void select(const QString& option);
    void removeAt(int index);

signals:
    void tagsChanged();

protected:
    void appearanceChanged() override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshInputLook();
    void refreshOptions();
    void rebuildChips();

    Options options_;
    ExtendedTextField* field_;
    QLineEdit* input_;
    DisableWidget* wrapper_;
    ChipsArea* chips_;
    QPointer<SuggestionsPopup> popup_;
};

}  // namespace zt
