#include "pages/workspace/journal/JournalSection.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "models/user_context/JournalSectionContext.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"
#include "pages/workspace/journal/JournalEditableLayoutItemFactory.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/editable_layout/DragActions.h"
#include "presentation/widgets/editable_layout/EditableItemCreatePanel.h"
#include "presentation/widgets/editable_layout/EditableLayout.h"
#include "presentation/widgets/editable_layout/EditableLayoutController.h"
#include "presentation/widgets/editable_layout/EditableLayoutTestSupport.h"
#include "support/AsyncTestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

EditableLayoutItemPtr gadgetAt(int index, int x, int y) {
    auto item = JournalEditableLayoutItemFactory::makeItem(JournalEditableLayoutItemFactory::catalogue().at(index));
    item->x = x;
    item->y = y;
    return item;
}

// A journal section shown in a window, over a workspace whose chart page holds one journal.
struct JournalFixture {
    JournalFixture(bool dark, const AppLocalizations& texts, std::vector<EditableLayoutItemPtr> stored = {},
                   QString id = QStringLiteral("journal-1"))
        : window(dark, texts, QSize(1000, 560)) {
        auto page = std::make_shared<ChartPageContext>();
        stored_ = std::make_shared<JournalSectionContext>();
        stored_->id = QStringLiteral("journal-1");
        stored_->layoutItems = std::move(stored);
        page->sectionsContexts.push_back(stored_);
        user.pagesContexts.push_back(page);
        section = new JournalSection(id, {[this]() -> UserContext& { return user; }, window.host});
        window.window.scope->setContent(section);
        QApplication::processEvents();
    }

    std::vector<SectionContextPtr>& sections() { return user.findPageContext<ChartPageContext>()->sectionsContexts; }
    EditableLayout* grid() const { return section->gadgets()->layout(); }

    DialogWindow window;
    UserContext user;
    std::shared_ptr<JournalSectionContext> stored_;
    JournalSection* section = nullptr;
};

QString languageName(const AppLocalizations& texts) { return texts.languageCode(); }

// Every text of the view shows whole.
void expectNoClippedText(QWidget* root) {
    for (TextView* text : root->findChildren<TextView*>()) {
        if (!text->isVisible()) continue;
        SCOPED_TRACE(text->text().toStdString());
        EXPECT_LE(text->sizeHint().width(), text->width());
        EXPECT_LE(text->sizeHint().height(), text->height());
    }
}

}  // namespace

TEST(JournalSection, FindsItsContextOrAppendsOneWithTheDefaultGadgets) {
    JournalFixture stored(true, AppLocalizations::english(), {gadgetAt(3, 0, 0)});
    EXPECT_EQ(stored.section->context(), stored.stored_);
    EXPECT_EQ(stored.stored_->layoutItems.size(), 1u) << "a stored layout is used as it is";
    EXPECT_EQ(stored.sections().size(), 1u);

    JournalFixture fresh(true, AppLocalizations::english(), {}, QStringLiteral("journal-2"));
    ASSERT_EQ(fresh.sections().size(), 2u);
    EXPECT_EQ(fresh.sections()[1], fresh.section->context());
    EXPECT_EQ(fresh.section->context()->id, QStringLiteral("journal-2"));
    EXPECT_EQ(fresh.section->context()->layoutItems.size(), 16u);
    EXPECT_EQ(JournalSection::viewKey(QStringLiteral("journal-2")), QStringLiteral("journal_section_journal-2"));

    // The defaults are placed as addItem places them: nothing overlaps.
    const auto& items = fresh.section->context()->layoutItems;
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j) {
            const QRect a(items[i]->x, items[i]->y, items[i]->width, items[i]->height);
            const QRect b(items[j]->x, items[j]->y, items[j]->width, items[j]->height);
            EXPECT_FALSE(a.intersects(b)) << i << " and " << j;
        }
}

TEST(JournalSection, AddingFromTheCatalogueDialogPlacesAndStoresTheGadget) {
    JournalFixture journal(true, AppLocalizations::english(), {gadgetAt(0, 0, 0)});
    QSignalSpy stored(journal.section, &JournalSection::layoutStored);
    click(journal.section->gadgets()->editButton());
    EXPECT_TRUE(journal.section->controller().isEditing());

    click(journal.section->gadgets()->addButton());
    QPointer<ExtendedDialog> dialog = journal.window.openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->options().width, 400);
    EXPECT_EQ(dialog->options().height, 400);
    auto* panel = dialog->findChild<EditableItemCreatePanel*>();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->entries().size(), 16u);

    // A click outside leaves the dialog open.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    QApplication::processEvents();
    ASSERT_TRUE(dialog && !dialog->isClosed());

    ClickableItem* winRate = panel->entries()[3];
    EXPECT_EQ(winRate->text(), QStringLiteral("Win Rate"));
    click(winRate);
    click(panel->addButton());
    const auto& items = journal.section->context()->layoutItems;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->type, QStringLiteral("GadgetJournalMetric"));
    EXPECT_EQ(items[1]->parameter, QStringLiteral("AnalysisMetrics.winRate"));
    EXPECT_EQ(QPoint(items[1]->x, items[1]->y), QPoint(0, 1)) << "below the filter bar";
    EXPECT_GE(stored.count(), 1);
    EXPECT_TRUE(dialog && !dialog->isClosed()) << "the dialog stays open after Add";
    EXPECT_TRUE(winRate->isToggled() || panel->selection() == QStringLiteral("Win Rate"));

    click(panel->closeButton());
    EXPECT_TRUE(pumpUntil([&] { return !dialog || dialog->isClosed(); }));
}

TEST(JournalSection, CatalogueNamesFollowTheLanguageAndAnUnknownNameFails) {
    const AppLocalizations* texts = &AppLocalizations::french();
    JournalEditableLayoutItemFactory factory([&texts]() -> const AppLocalizations& { return *texts; });
    const QStringList french = factory.getKeys();
    ASSERT_EQ(french.size(), 16);
    EXPECT_EQ(french[3], QStringLiteral("Taux de réussite"));
    EXPECT_EQ(factory.createEditableLayoutItem(french[3])->parameter, QStringLiteral("AnalysisMetrics.winRate"));
    try {
        factory.createEditableLayoutItem(QStringLiteral("Win Rate"));
        FAIL() << "an English name is unknown in French";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unknown key: Win Rate");
    }
    texts = &AppLocalizations::english();
    EXPECT_EQ(factory.getKeys(),
              (QStringList{"Filter Bar", "Realized PnL", "Average PnL", "Win Rate", "Equity", "Unrealized PnL",
                           "Trades Count", "Trends", "Metrics Per Period", "Assets", "Profitable Tickers",
                           "Analysis Spots", "Biggest Profit", "Biggest Loss", "Distribution", "Drawdown"}));
}

TEST(JournalSection, ResetPutsTheDefaultsBackAtOnce) {
    JournalFixture journal(true, AppLocalizations::english(), {gadgetAt(4, 3, 3)});
    const auto before = journal.section->context()->layoutItems.front();
    click(journal.section->gadgets()->resetButton());
    const auto& items = journal.section->context()->layoutItems;
    ASSERT_EQ(items.size(), 16u);
    EXPECT_EQ(journal.window.root()->findChildren<ExtendedDialog*>().size(), 0) << "no question is asked";
    for (const auto& item : items) EXPECT_NE(item, before);
    EXPECT_EQ(items[0]->type, QStringLiteral("GadgetFilterBar"));
    EXPECT_EQ(QPoint(items[0]->x, items[0]->y), QPoint(0, 0));
}

TEST(JournalSection, Screenshots) {
    for (bool dark : {true, false})
        for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::french()}) {
            const QString look = QStringLiteral("%1_%2").arg(dark ? "dark" : "light", languageName(*texts));
            SCOPED_TRACE(look.toStdString());
            JournalFixture journal(dark, *texts,
                                   {gadgetAt(0, 0, 0), gadgetAt(3, 0, 1), gadgetAt(1, 5, 1), gadgetAt(6, 10, 1),
                                    gadgetAt(8, 0, 3), gadgetAt(15, 10, 3)});
            QWidget* root = journal.window.root();
            expectNoClippedText(root);
            EXPECT_TRUE(root->grab().save(screenshotFolder() + "/journal_grid_" + look + "_normal.png"));

            journal.section->controller().setEditing(true);
            QApplication::processEvents();
            expectNoClippedText(root);
            QWidget* viewport = journal.grid()->viewport();
            // The trades count five cells right, into free cells: a valid shadow.
            const QPoint trades(10 * 44 + 100, 44 + 50);
            hoverAt(viewport, trades);
            QTest::mousePress(viewport, Qt::LeftButton, {}, trades);
            QTest::mouseMove(viewport, trades + QPoint(220, 0));
            EXPECT_FALSE(journal.grid()->session().actions.front()->itemSession().invalid);
            EXPECT_TRUE(root->grab().save(screenshotFolder() + "/journal_grid_" + look + "_edit_valid.png"));
            // Then down onto the drawdown: refused, the shadow stays where it was, red.
            QTest::mouseMove(viewport, trades + QPoint(220, 88));
            EXPECT_TRUE(journal.grid()->session().actions.front()->itemSession().invalid);
            EXPECT_TRUE(root->grab().save(screenshotFolder() + "/journal_grid_" + look + "_edit_refused.png"));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, trades + QPoint(220, 88));

            click(journal.section->gadgets()->addButton());
            QPointer<ExtendedDialog> dialog = journal.window.openDialog();
            ASSERT_TRUE(dialog);
            auto* panel = dialog->findChild<EditableItemCreatePanel*>();
            ASSERT_TRUE(panel);
            click(panel->entries()[8]);
            QApplication::processEvents();
            expectNoClippedText(dialog);
            journal.window.screenshot(dialog, "journal_create_panel_" + look + ".png");
            click(panel->closeButton());
            EXPECT_TRUE(pumpUntil([&] { return !dialog || dialog->isClosed(); }));
        }
}
