/*
 * Renders the data table as PNG screenshots for each pairing of dark or light theme with English
 * or French texts. Each pairing builds two tables. The first has a comparator, filters, a header
 * item, a descending PRICE sort, a typed NAME filter, a selected row and a fully hovered row; it
 * is checked for the selection, the sort arrow and uncut titles before saving. The second is a
 * plain table with a selected first row. Files are named from the theme and language code, and the
 * plain table's file has a `_reorderable` suffix.
 */
#include "presentation/widgets/datatable/DataTableFixture.h"

#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// Only SYMBOL and NAME get a text filter, and only when `filters` is set. The three untitled
// columns have empty titles, and two of them share the id "ACTION".
std::vector<ExtDataColumnPtr> titledColumns(bool french, bool filters) {
    const auto filter = filters ? ExtDataFilterType::text : ExtDataFilterType::none;
    // French titles are picked here so that the header text matches the language of the
    // localizations passed to the harness.
    return {ExtDataColumn::make("SYMBOL", french ? "Symbole" : "Symbol", 100, true, filter),
            ExtDataColumn::make("NAME", french ? "Nom de l'actif" : "Asset name", 150, true, filter),
            ExtDataColumn::make("PRICE", french ? "Prix" : "Price", 80, true),
            ExtDataColumn::make("EXPAND", "", -1),
            ExtDataColumn::make("ACTION", "", -1),
            ExtDataColumn::make("ACTION", "", -1)};
}

std::vector<ExtDataRowPtr> sampleRows() {
    return {quote("BTCUSDT", "Bitcoin", 64210.5), quote("ETHUSDT", "Ethereum", 3120.25),
            quote("SOLUSDT", "Solana", 142.8),     quote("XRPUSDT", "Ripple", 0.52),
            quote("ADAUSDT", "Cardano", 0.45),     quote("DOGEUSDT", "Dogecoin", 0.16)};
}

// An ASSERT inside this void helper returns only from the helper, so a failed grab skips the save
// but the calling test goes on.
void save(QWidget* widget, const QString& name) {
    const QImage shot = widget->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(screenshotFolder() + QLatin1Char('/') + name));
}

}  // namespace

// A sorted table with filters, a selected and a hovered row and action icons; and a table
// without a comparator, with its drag handles. Both in dark and light, English and French.
TEST(ExtendedDataTableScreenshots, SortedFilteredSelectedHoveredAndReorderable) {
    for (bool dark : {true, false}) {
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            // The language code both picks the column titles and names the output file.
            const bool french = texts->languageCode() == QLatin1String("fr");
            const QString name = QStringLiteral("datatable_%1_%2").arg(dark ? "dark" : "light", texts->languageCode());
            SCOPED_TRACE(name.toStdString());
            ExtendedDataTableOptions options;
            options.headerRightContent = new ClickableItem({.text = TextId::reset});
            TableHarness h(true, titledColumns(french, true), sampleRows(), options, dark, *texts);
            h.window.scope->resize(560, 250);
            h.controller->setSortColumnId("PRICE");
            h.controller->setAscending(false);
            h.controller->update();
            // The cast fails, and the test stops, if the NAME column's filter field is not an
            // ExtendedTextField.
            auto* field = qobject_cast<ExtendedTextField*>(h.header()->group("NAME")->filterField());
            ASSERT_NE(field, nullptr);
            QTest::keyClicks(field->lineEdit(), "o");
            settle();
            // Selection is set by row index, so displayed position 1 of the sorted, filtered list
            // is first mapped to its row index.
            h.controller->setSelectedRowIndex(h.table->rowIndexAt(1));
            h.controller->update();  // the selected look shows at the next rebuild
            settle();
            QTest::mouseMove(h.list(), h.rowCenter(2));
            settle();
            // Jumping the hover animation to its end makes the screenshot show the full hover look
            // rather than a frame partway through the fade.
            h.list()->rowViewAt(2)->hoverAnimation()->setCurrentTime(ExtendedListRow::hoverAnimationMs);
            settle();
            EXPECT_TRUE(h.list()->rowViewAt(1)->isSelected());
            // A descending sort shows the upward arrow.
            EXPECT_EQ(h.header()->group("PRICE")->titleBox()->arrowIcon(), Icons::arrowUpward);
            // No title is cut.
            for (auto* group : h.header()->groups()) {
                auto* title = qobject_cast<ExtHeaderTitle*>(group->titleBox()->title());
                ASSERT_NE(title, nullptr);
                // The shown text equals the full text only when the title was not shortened to fit
                // its box.
                EXPECT_EQ(title->shownText(), title->text());
            }
            save(h.window.scope, name + QStringLiteral(".png"));

            // A false first argument builds the table without a comparator, as the other test
            // file's comparator-less case does. The options are left at their defaults.
            TableHarness plain(false, titledColumns(french, false), sampleRows(), {}, dark, *texts);
            plain.window.scope->resize(560, 200);
            plain.controller->setSelectedRowIndex(0);
            plain.controller->update();
            settle();
            save(plain.window.scope, name + QStringLiteral("_reorderable.png"));
        }
    }
}
