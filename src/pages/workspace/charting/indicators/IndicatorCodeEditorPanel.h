#pragma once

#include <QFont>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

#include "pages/workspace/charting/indicators/IndicatorViewsServices.h"
#include "presentation/theming/ThemedWidget.h"

class QBoxLayout;
class QsciScintilla;
class QTextEdit;
class QVariantAnimation;

namespace zt {

class ChipTags;
class ClickableItem;
class ExtendedTextField;

// One message of the editor's console.
struct IndicatorConsoleLine {
    QString text;
    bool error = false;
};

// The script editor of one indicator: its name, version, author and categories, its script with
// highlighting, folding and completion, the properties the script declares, a console under the
// code, a compile button and a favourite star.
//
// The editor works on a copy. Only a close that saves puts the fields, categories, code and
// properties into the catalogue's object (for a new indicator: the new object) and stores it; a
// close without saving leaves the catalogue, the stored file and the charts as they were. A
// built-in opens read-only and saves nothing.
class IndicatorCodeEditorPanel : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr double sizeFactor = 0.9;
    static constexpr int gutterWidth = 80;

    IndicatorCodeEditorPanel(IndicatorViewsServices services, IndicatorPtr indicator, QWidget* parent = nullptr);
    ~IndicatorCodeEditorPanel() override;

    // The words the code view completes, in this order.
    static const QStringList& completionWords();
    static const QStringList& categorySuggestions();

    // Runs the script once in the shared engine and reports in the console.
    void compile();
    void switchFavorite();
    // Whether the dialog may close: true after saving, or when the user agrees to leave
    // without saving.
    QCoro::Task<bool> onClose();

    const IndicatorPtr& indicator() const { return original_; }
    const Indicator& edited() const { return *copy_; }
    bool isEditable() const;
    const std::vector<IndicatorConsoleLine>& consoleLines() const { return console_; }
    QsciScintilla* codeView() const { return code_; }
    QTextEdit* consoleView() const { return consoleView_; }
    ExtendedTextField* nameField() const { return name_; }
    ExtendedTextField* versionField() const { return version_; }
    ExtendedTextField* authorField() const { return author_; }
    ChipTags* categoriesEditor() const { return categories_; }
    ClickableItem* compileButton() const { return compile_; }
    ClickableItem* favoriteButton() const { return favorite_; }
    // The property names the properties box lists.
    const QStringList& listedProperties() const { return listed_; }

protected:
    void appearanceChanged() override;

private:
    QWidget* buildLeft();
    QWidget* buildToolbar();
    QWidget* buildFields();
    QWidget* buildCategories();
    QWidget* buildCode();
    QWidget* buildConsole();
    ClickableItem* makeFavoriteButton();
    void rebuildProperties();
    void refreshConsole();
    void applyCodeTheme();
    QFont codeFont() const;
    void addConsoleLine(IndicatorConsoleLine line);
    void scrollConsoleToEnd();

    IndicatorViewsServices services_;
    IndicatorPtr original_;
    std::shared_ptr<Indicator> copy_;
    std::shared_ptr<QStringList> categoryList_;
    std::vector<IndicatorConsoleLine> console_;
    QsciScintilla* code_ = nullptr;
    QTextEdit* consoleView_ = nullptr;
    QVariantAnimation* consoleScroll_ = nullptr;
    ExtendedTextField* name_ = nullptr;
    ExtendedTextField* version_ = nullptr;
    ExtendedTextField* author_ = nullptr;
    ChipTags* categories_ = nullptr;
    ClickableItem* compile_ = nullptr;
    ClickableItem* favorite_ = nullptr;
    QBoxLayout* toolbarLayout_ = nullptr;
    QWidget* propertiesBox_ = nullptr;
    QBoxLayout* propertiesLayout_ = nullptr;
    QStringList listed_;
};

// The script editor in a dialog of 90 % of the window's width and height; completes when the
// dialog has closed. Its close button asks the editor whether it may close.
QCoro::Task<> showIndicatorCodeEditor(IndicatorViewsServices services, IndicatorPtr indicator);

}  // namespace zt
