/*
 * Provides the indicator script editor shown in a dialog: on the left, fields for name, version
 * and author, category chips and a list of declared properties; on the right, a JavaScript code
 * view above a console. Edits go to copy_, a working copy whose properties are filled by parsing
 * at construction and again by compile(). The original is changed only in onClose, which writes
 * the fields back, saves through the indicators service and restores the old values if saving
 * throws. The console keeps its lines in console_ and rebuilds them as HTML on each refresh and
 * theme change. showIndicatorCodeEditor creates the panel and connects the dialog's async close to
 * onClose.
 */
#include "pages/workspace/charting/indicators/IndicatorCodeEditorPanel.h"

#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include <QEasingCurve>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/log/LogService.h"
#include "models/user_context/IndicatorContext.h"
#include "pages/workspace/charting/indicators/IndicatorCellBuilder.h"
#include "pages/workspace/charting/indicators/IndicatorCompletionWords.h"
#include "presentation/ports/DialogHostPort.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/UIHelper.h"
#include "presentation/widgets/chip_tags/ChipTags.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/dialogs/AlertDialogBox.h"
#include "presentation/widgets/dialogs/ExtendedDialog.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"
#include "services/indicators/IndicatorsService.h"
#include "services/indicators/PropertiesParser.h"

namespace zt {

namespace {

// A working copy of an indicator: the same fields and copies of its properties.
std::shared_ptr<Indicator> copyOf(const Indicator& source) {
    // Properties are duplicated with copyWith instead of sharing the source's pointers; the other
    // fields are plain value copies.
    auto copy = std::make_shared<Indicator>();
    copy->builtIn = source.builtIn;
    copy->key = source.key;
    copy->name = source.name;
    copy->version = source.version;
    copy->code = source.code;
    copy->description = source.description;
    copy->author = source.author;
    copy->editable = source.editable;
    copy->needOwnSpace = source.needOwnSpace;
    copy->categories = source.categories;
    for (const PropertyPtr& property : source.properties) copy->properties.push_back(property->copyWith());
    return copy;
}

// The two highlighting themes of the code view, after atom-one-dark and atom-one-light.
struct CodeTheme {
    // One colour per highlight group: comment covers every comment style and string every
    // string-like style in applyCodeTheme.
    QRgb background, text, comment, keyword, string, number, builtIn, operatorColor;
};
constexpr CodeTheme atomOneDark{0xFF282C34, 0xFFABB2BF, 0xFF5C6370, 0xFFC678DD, 0xFF98C379,
                                0xFFD19A66, 0xFFE6C07B, 0xFF56B6C2};
constexpr CodeTheme atomOneLight{0xFFFAFAFA, 0xFF383A42, 0xFFA0A1A7, 0xFFA626A4, 0xFF50A14F,
                                 0xFF986801, 0xFFC18401, 0xFF0184BC};

// The property names of the properties box: blue-grey 100 in the dark theme, grey 700 otherwise.
constexpr QRgb propertyNameDark = 0xFFCFD8DC;
constexpr QRgb propertyNameLight = 0xFF616161;

// A box on a panel level's background, inside the application's margin.
class LevelBox final : public ThemedWidget {
public:
    // The child goes into this box's layout, with the theme margin on all four sides, read once at
    // construction.
    LevelBox(PanelThemeLevel level, QWidget* child, bool rounded) : level_(level), rounded_(rounded) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(child);
        const int m = qRound(ApplicationTheme::of(this).margin);
        layout->setContentsMargins(m, m, m, m);
    }

protected:
    // The background is read from the theme on every paint, so a theme change shows at the next
    // repaint without rebuilding the box.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(ApplicationTheme::panelOf(this, level_).backgroundColor));
        // Square corners unless the box was made rounded.
        const double radius = rounded_ ? ApplicationTheme::of(this).radius : 0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }

private:
    PanelThemeLevel level_;
    bool rounded_;
};

// One property of the properties box: its name in a rounded box.
class PropertyNameBox final : public ThemedWidget {
public:
    // The height is fixed at 22 px; the layout sets the width.
    explicit PropertyNameBox(QString name) : name_(std::move(name)) { setFixedHeight(22); }
    const QString& name() const { return name_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PanelThemeData& level2 = ApplicationTheme::panelOf(this, PanelThemeLevel::level2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(level2.backgroundColor));
        // Inset one pixel at the top and bottom, leaving a visible gap between stacked boxes.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 4, 4);
        TextStyle style = ThemeManager::defaultTextStyle().withSize(11);
        painter.setFont(style.font());
        // The name colour depends only on whether the theme is dark.
        painter.setPen(QColor::fromRgba(ApplicationTheme::themeOf(this)->isDark() ? propertyNameDark : propertyNameLight));
        // The text is inset 6 px on each side and elided to width − 12, so a long name ends in an
        // ellipsis and does not spill over.
        painter.drawText(QRectF(rect()).adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(name_, Qt::ElideRight, width() - 12));
    }

private:
    QString name_;
};

// Escaping comes first; escaping after the replacement would turn the inserted <br> into literal
// text.
QString htmlEscaped(const QString& text) { return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")); }

}  // namespace

// Built once and handed to IndicatorCompletionWords as the code view's whole completion list.
const QStringList& IndicatorCodeEditorPanel::completionWords() {
    static const QStringList words = {"Paint",        "CoordinatesType", "Path",         "drawLine",
                                      "drawPath",     "drawFill",        "drawHistogram", "timestampToX",
                                      "priceToY",     "xToTimestamp",    "yToPrice",      "Candle",
                                      "sma",          "wma",             "ema",           "stdev"};
    return words;
}

// Offered by the category chips as suggestions.
const QStringList& IndicatorCodeEditorPanel::categorySuggestions() {
    static const QStringList suggestions = {"candlestick analysis", "chart patterns", "technical",
                                            "financial",            "forecasting",    "pivot points",
                                            "sentiment",            "volatility",     "volume"};
    return suggestions;
}

// categoryList_ is the same list that ChipTags edits through options.tags; onClose reads it back
// from there.
IndicatorCodeEditorPanel::IndicatorCodeEditorPanel(IndicatorViewsServices services, IndicatorPtr indicator,
                                                   QWidget* parent)
    : ThemedWidget(parent),
      services_(std::move(services)),
      original_(std::move(indicator)),
      copy_(copyOf(*original_)),
      categoryList_(std::make_shared<QStringList>(original_->categories)) {
    // The declarations of the stored script; a faulty one is reported at the next compile.
    try {
        // Fills copy_'s properties from the script's declarations, so the properties box lists
        // them before any compile; a parse error is swallowed and leaves whatever copyOf produced.
        PropertiesParser().parse(*copy_, copy_->code);
    } catch (const PropertiesParseError&) {
    }

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildLeft());
    auto* right = new QSplitter(Qt::Vertical);
    right->setChildrenCollapsible(false);
    right->addWidget(buildCode());
    right->addWidget(buildConsole());
    // Code 80 : console 20 on the right; left column 11 : right side 79, which gives the left
    // column about 12 percent of the width.
    right->setStretchFactor(0, 80);
    right->setStretchFactor(1, 20);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 11);
    splitter->setStretchFactor(1, 79);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PanelTheme(PanelThemeLevel::level3, splitter));
    // Must follow buildCode, since applyCodeTheme returns early without code_.
    applyCodeTheme();
}

IndicatorCodeEditorPanel::~IndicatorCodeEditorPanel() = default;

// Built-in indicators stay read-only even when marked editable; the fields, chips and code view
// follow this, and onClose skips saving.
bool IndicatorCodeEditorPanel::isEditable() const { return original_->editable && !original_->builtIn; }

// ---- layout

QWidget* IndicatorCodeEditorPanel::buildLeft() {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(buildToolbar());
    layout->addWidget(buildFields());
    layout->addWidget(buildCategories());

    // propertiesBox_ and propertiesLayout_ must exist before rebuildProperties fills them.
    propertiesBox_ = new QWidget;
    propertiesLayout_ = new QVBoxLayout(propertiesBox_);
    propertiesLayout_->setContentsMargins(0, 0, 0, 0);
    propertiesLayout_->setSpacing(3);
    auto* properties = new PanelTheme(PanelThemeLevel::level1, new LevelBox(PanelThemeLevel::level1, propertiesBox_, true));
    layout->addWidget(properties);
    layout->addStretch(1);
    rebuildProperties();
    return new LevelBox(PanelThemeLevel::level3, column, false);
}

QWidget* IndicatorCodeEditorPanel::buildToolbar() {
    auto* bar = new QWidget;
    toolbarLayout_ = new QHBoxLayout(bar);
    toolbarLayout_->setContentsMargins(0, 0, 0, 0);
    toolbarLayout_->setSpacing(0);
    ClickableItemOptions options;
    options.type = ClickableItemType::button;
    options.leftIcon = IndicatorIcons::arrowRight;
    options.tooltip = LocalizedText(TextId::indicatorCompile);
    options.onTap = [this](QPointF) { compile(); };
    compile_ = new ClickableItem(std::move(options));
    toolbarLayout_->addWidget(compile_);
    toolbarLayout_->addSpacing(5);
    // Kept in favorite_ so that switchFavorite can swap it for a fresh button.
    favorite_ = makeFavoriteButton();
    toolbarLayout_->addWidget(favorite_);
    toolbarLayout_->addStretch(1);
    return bar;
}

ClickableItem* IndicatorCodeEditorPanel::makeFavoriteButton() {
    ClickableItemOptions options;
    options.type = ClickableItemType::button;
    // The icon is fixed when the button is made, from the current favourite state; switchFavorite
    // replaces the whole button rather than the icon.
    options.leftIcon = services_.isFavorite(*original_) ? IndicatorIcons::star : IndicatorIcons::starBorder;
    options.tooltip = LocalizedText(TextId::indicatorFavoriteTooltip);
    options.onTap = [this](QPointF) { switchFavorite(); };
    return new ClickableItem(std::move(options));
}

QWidget* IndicatorCodeEditorPanel::buildFields() {
    auto* box = new QWidget;
    LayoutGrid::Options grid;
    grid.rowGap = 0;
    LayoutGrid* layout = UIHelper::buildLayoutGrid(7, grid, box);
    auto field = [&](const QString& text, TextId label) {
        ExtendedTextFieldOptions options;
        // Each field uses the mandatory formatter, and onClose separately refuses to save when any
        // trimmed value is empty.
        options.formatter = std::make_shared<ExtendedTextFieldFormatterMandatory>();
        options.isEditable = isEditable();
        return new ExtendedTextField(text, LocalizedText(label), std::move(options));
    };
    // The fields start from the original, not the copy; their text reaches the indicator only in
    // onClose.
    name_ = field(original_->name, TextId::indicatorNameHelp);
    version_ = field(original_->version, TextId::indicatorVersionLabel);
    author_ = field(original_->author, TextId::indicatorAuthorHelp);
    auto title = [](TextId text, TextId help) { return UIHelper::buildTextWithBubble(text, help); };
    layout->addPlacement({title(TextId::indicatorsColumnName, TextId::indicatorNameHelp), 5, 0, 0});
    layout->addPlacement({name_, 4, 1, 0});
    layout->addPlacement({title(TextId::indicatorsColumnVersion, TextId::indicatorVersionHelp), 5, 2, 0});
    layout->addPlacement({version_, 2, 3, 0});
    layout->addPlacement({title(TextId::indicatorsColumnAuthor, TextId::indicatorAuthorHelp), 5, 4, 0});
    layout->addPlacement({author_, 4, 5, 0});
    layout->addPlacement({title(TextId::indicatorsColumnCategories, TextId::indicatorCategoriesHelp), 5, 6, 0});
    return box;
}

QWidget* IndicatorCodeEditorPanel::buildCategories() {
    ChipTags::Options options;
    options.hintText = LocalizedText(TextId::indicatorEnterCategories);
    options.tags = categoryList_;
    // The chips offer the fixed category list while editing the shared categoryList_.
    options.suggestions = categorySuggestions();
    options.chipPosition = ChipPosition::below;
    options.editable = isEditable();
    categories_ = new ChipTags(std::move(options));
    return categories_;
}

QWidget* IndicatorCodeEditorPanel::buildCode() {
    code_ = new QsciScintilla;
    // The lexer is parented to the code view, so it is destroyed with it.
    auto* lexer = new QsciLexerJavaScript(code_);
    code_->setLexer(lexer);
    // The completion list holds exactly the editor's words. QsciAPIs would prepare them on a
    // thread of its own that reads the lexer, racing the lexer's destruction when the editor
    // closes early.
    new IndicatorCompletionWords(lexer, completionWords());
    // Completion draws on the lexer's API words, opens after one typed character and matches case.
    code_->setAutoCompletionSource(QsciScintilla::AcsAPIs);
    code_->setAutoCompletionThreshold(1);
    code_->setAutoCompletionCaseSensitivity(true);
    code_->setMarginType(0, QsciScintilla::NumberMargin);
    code_->setMarginWidth(0, gutterWidth);
    code_->setMarginLineNumbers(0, true);
    code_->setMarginWidth(1, 0);  // no error markers
    code_->setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);
    code_->setFrameShape(QFrame::NoFrame);
    // The line is as wide as the longest line: no scroll bar for short scripts.
    code_->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTH, 1);
    code_->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTHTRACKING, 1);
    // Loaded from the copy, which at this point holds the original's code.
    code_->setText(copy_->code);
    code_->setReadOnly(!isEditable());
    code_->setTabWidth(2);
    code_->setIndentationsUseTabs(false);
    code_->setUtf8(true);
    // The same scroll bar style as the settings dialog, with the vertical bar always shown.
    code_->setStyleSheet(QLatin1String(indicatorScrollBarStyle));
    code_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return code_;
}

QWidget* IndicatorCodeEditorPanel::buildConsole() {
    consoleView_ = new QTextEdit;
    consoleView_->setReadOnly(true);
    consoleView_->setFrameShape(QFrame::NoFrame);
    // With no background fill of its own, the console shows the level3 background painted by its
    // LevelBox.
    consoleView_->setAttribute(Qt::WA_TranslucentBackground);
    consoleView_->viewport()->setAutoFillBackground(false);
    consoleView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The animation drives the console's scroll bar value over 500 ms, easing out.
    consoleScroll_ = new QVariantAnimation(this);
    consoleScroll_->setDuration(500);
    consoleScroll_->setEasingCurve(QEasingCurve::OutCubic);
    connect(consoleScroll_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        consoleView_->verticalScrollBar()->setValue(value.toInt());
    });
    return new LevelBox(PanelThemeLevel::level3, consoleView_, false);
}

// Both repaint with the new theme: the code view's colours and fonts are reapplied, and the
// console HTML is rebuilt because it embeds colours.
void IndicatorCodeEditorPanel::appearanceChanged() {
    applyCodeTheme();
    refreshConsole();
    ThemedWidget::appearanceChanged();
}

QFont IndicatorCodeEditorPanel::codeFont() const {
    // The code style is in pixels; the code view sizes its fonts in points.
    const TextStyle style = ThemeManager::defaultCodeEditorTextStyle();
    QFont font = style.font();
    // For example, a 14 px style at 96 dpi gives 14 × 72 / 96 = 10.5 pt; max(1, …) keeps a zero
    // DPI from dividing by zero.
    font.setPointSizeF(style.size * 72.0 / std::max(1, code_->logicalDpiY()));
    return font;
}

void IndicatorCodeEditorPanel::applyCodeTheme() {
    // Returns early while the code view does not exist yet.
    if (!code_) return;
    auto* lexer = static_cast<QsciLexerJavaScript*>(code_->lexer());
    const bool dark = ApplicationTheme::themeOf(this)->isDark();
    const CodeTheme& theme = dark ? atomOneDark : atomOneLight;
    const QFont font = codeFont();
    const QColor background = QColor::fromRgba(theme.background);
    lexer->setDefaultFont(font);
    // Style -1 sets every style, so the styles not recoloured below keep this font, paper and text
    // colour.
    lexer->setFont(font, -1);
    lexer->setDefaultPaper(background);
    lexer->setPaper(background, -1);
    lexer->setDefaultColor(QColor::fromRgba(theme.text));
    lexer->setColor(QColor::fromRgba(theme.text), -1);
    using L = QsciLexerJavaScript;
    for (int style : {L::Comment, L::CommentLine, L::CommentDoc, L::CommentLineDoc, L::CommentDocKeyword})
        lexer->setColor(QColor::fromRgba(theme.comment), style);
    lexer->setColor(QColor::fromRgba(theme.keyword), L::Keyword);
    lexer->setColor(QColor::fromRgba(theme.builtIn), L::KeywordSet2);
    for (int style : {L::DoubleQuotedString, L::SingleQuotedString, L::UnclosedString, L::Regex,
                      L::HashQuotedString, L::RawString})
        lexer->setColor(QColor::fromRgba(theme.string), style);
    lexer->setColor(QColor::fromRgba(theme.number), L::Number);
    lexer->setColor(QColor::fromRgba(theme.operatorColor), L::Operator);
    // The margins, fold margin and paper share the theme background, and the line numbers use the
    // comment colour.
    code_->setMarginsFont(font);
    code_->setMarginsBackgroundColor(background);
    code_->setMarginsForegroundColor(QColor::fromRgba(theme.comment));
    code_->setFoldMarginColors(background, background);
    code_->setCaretForegroundColor(QColor::fromRgba(theme.text));
    code_->setPaper(background);
}

// ---- properties box and console

void IndicatorCodeEditorPanel::rebuildProperties() {
    // Deletes every item and its widget, so a rebuild never stacks on top of old names; the title
    // bubble is recreated each time.
    while (QLayoutItem* item = propertiesLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    propertiesLayout_->addWidget(
        UIHelper::buildTextWithBubble(TextId::indicatorProperties, TextId::indicatorPropertiesHelp));
    // listed_ mirrors the names shown, in the same order as copy_'s properties.
    listed_.clear();
    for (const PropertyPtr& property : copy_->properties) {
        propertiesLayout_->addWidget(new PropertyNameBox(property->name));
        listed_.append(property->name);
    }
}

void IndicatorCodeEditorPanel::addConsoleLine(IndicatorConsoleLine line) {
    // Lines pile up for the panel's lifetime; none is shown until refreshConsole runs.
    console_.push_back(std::move(line));
}

// Rebuilds the whole HTML from every line on each call, using the level3 error style for error
// lines and the success style for the rest.
void IndicatorCodeEditorPanel::refreshConsole() {
    if (!consoleView_) return;
    const PanelThemeData& panel = ApplicationTheme::panelOf(this, PanelThemeLevel::level3);
    QString html;
    for (const IndicatorConsoleLine& line : console_) {
        const TextStyle& style = line.error ? panel.error : panel.success;
        // Each line becomes a div with its style's colour name and pixel size, and the escaped
        // text, so "a<b" appears as a&lt;b.
        html += QStringLiteral("<div style=\"color:%1; font-size:%2px;\">%3</div>")
                    .arg(style.qcolor().name(), QString::number(style.size), htmlEscaped(line.text));
    }
    consoleView_->setHtml(html);
}

// setValue on a scroll bar is clamped to its range, so the end value of maximum + 500 stops at the
// bottom even if the maximum grows once the new HTML is laid out.
void IndicatorCodeEditorPanel::scrollConsoleToEnd() {
    QScrollBar* bar = consoleView_->verticalScrollBar();
    // Stopping first lets a new compile restart the scroll from the current position.
    consoleScroll_->stop();
    consoleScroll_->setStartValue(bar->value());
    consoleScroll_->setEndValue(bar->maximum() + 500);
    consoleScroll_->start();
}

// ---- actions

void IndicatorCodeEditorPanel::compile() {
    // Compiles against copy_, so any properties the engine yields land on the working copy, not on
    // the original.
    const QString text = code_->text();
    JsEvaluationResult result;
    try {
        result = services_.compileEngine().compile(*copy_, text);
    } catch (const std::exception& error) {
        // An engine failure is the script's problem as far as the user can tell.
        addConsoleLine({QString::fromUtf8(error.what()), true});
        refreshConsole();
        scrollConsoleToEnd();
        return;
    }
    // An error without a message adds nothing and leaves the properties box as it was.
    if (result.isError && result.message.isEmpty()) return;
    if (result.isError) {
        addConsoleLine({LocalizedText(TextId::indicatorErrorAtLine).resolve(this) + QStringLiteral(": ") +
                            QString::number(result.line),
                        true});
        addConsoleLine({result.message, true});
    } else {
        addConsoleLine({LocalizedText(TextId::indicatorCompilationCompleted).resolve(this), false});
    }
    // The properties box is rebuilt after every compile that reports, whether it succeeded or
    // failed.
    rebuildProperties();
    refreshConsole();
    scrollConsoleToEnd();
}

void IndicatorCodeEditorPanel::switchFavorite() {
    // Switches the original's favourite state, then swaps in a new button showing the new state.
    services_.switchFavorite(*original_);
    ClickableItem* fresh = makeFavoriteButton();
    // replaceWidget returns the layout item of the old button, which is deleted here; the button
    // itself is deleted later because this runs from inside its own tap handler.
    delete toolbarLayout_->replaceWidget(favorite_, fresh);
    favorite_->deleteLater();
    favorite_ = fresh;
    const ChartingContextPtr chart = services_.currentChart();
    // updateContext runs only when the indicator is placed on the current chart.
    if (chart && services_.indicators->getContext(*chart, *original_)) services_.indicators->updateContext();
}

QCoro::Task<bool> IndicatorCodeEditorPanel::onClose() {
    // A read-only indicator closes at once, without saving or asking.
    if (!isEditable()) co_return true;
    const QString name = name_->text().trimmed();
    const QString version = version_->text().trimmed();
    const QString author = author_->text().trimmed();
    YesNoDialogOptions question;
    // The save is tried only when all three trimmed fields are non-empty; otherwise the user is
    // asked the save question and nothing is stored.
    if (!name.isEmpty() && !version.isEmpty() && !author.isEmpty()) {
        Indicator& target = *original_;
        struct Fields {
            QString name, version, author, code;
            QStringList categories;
            std::vector<PropertyPtr> properties;
        };
        // A snapshot of the fields about to change, used to roll back if saving throws.
        Fields before{target.name, target.version, target.author, target.code, target.categories, target.properties};
        target.name = name;
        target.version = version;
        target.author = author;
        target.code = code_->text();
        target.categories = *categoryList_;
        // The properties come from copy_, that is from the last parse or compile, and are not
        // re-parsed from the saved code text.
        target.properties = copy_->properties;
        target.setEventSink(target.eventSink());
        try {
            // On success the dialog closes without asking.
            services_.indicators->saveIndicator(original_);
            // The charts running it take the new script.
            services_.indicators->updateContext();
            co_return true;
        } catch (const std::exception& error) {
            // Not stored: the catalogue keeps what it had, the editor what was typed.
            target.name = std::move(before.name);
            target.version = std::move(before.version);
            target.author = std::move(before.author);
            target.code = std::move(before.code);
            target.categories = std::move(before.categories);
            target.properties = std::move(before.properties);
            const QString reason = QString::fromUtf8(error.what());
            LogService::error(error, QStringLiteral("The indicator %1 could not be saved").arg(name));
            addConsoleLine({reason, true});
            refreshConsole();
            scrollConsoleToEnd();
            question.text = LocalizedText(LocalizedText(TextId::indicatorSaveFailedQuestion).resolve(this) +
                                          QStringLiteral("\n\n") + reason);
        }
    } else {
        question.text = LocalizedText(TextId::indicatorSaveQuestion);
    }
    DialogHostPort* host = services_.host;
    // The answer is the result of the close request that the dialog's onCloseAsync awaits.
    co_return co_await showYesNoDialog(*host, QString(), std::move(question));
}

QCoro::Task<> showIndicatorCodeEditor(IndicatorViewsServices services, IndicatorPtr indicator) {
    // The dialog is sized from the root widget of the dialog host.
    QWidget* root = dialogRootOf(*services.host);
    auto* panel = new IndicatorCodeEditorPanel(services, std::move(indicator));
    // With a QPointer the close callback returns true instead of calling onClose on a panel that
    // is already gone.
    QPointer<IndicatorCodeEditorPanel> editor(panel);
    ExtendedDialogOptions options;
    // Width and height are the root's size times sizeFactor.
    options.width = root->width() * IndicatorCodeEditorPanel::sizeFactor;
    options.height = root->height() * IndicatorCodeEditorPanel::sizeFactor;
    options.wrapContent = false;
    // Clicking outside the dialog does not dismiss it.
    options.barrierDismissible = false;
    options.onCloseAsync = [editor]() -> QCoro::Task<bool> {
        if (!editor) co_return true;
        co_return co_await editor->onClose();
    };
    co_await showExtendedDialog(*services.host, panel, std::move(options));
}

}  // namespace zt
