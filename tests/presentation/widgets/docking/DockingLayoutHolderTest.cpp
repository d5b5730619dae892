#include <gtest/gtest.h>

#include "models/user_context/ChartingSectionContext.h"
#include "presentation/widgets/docking/DockingLayoutHolder.h"
#include "presentation/widgets/docking/layout/DockingErrors.h"

namespace zt {
namespace {

// The section view: the default areas, ids by their text.
class SectionView : public LayoutParserMixin, public AreaBuilderMixin {};

const QString layout = QStringLiteral("V1:3:1(R;1;r;1.0;;;;2,3),2(I;5;tools;;105.0;100.0;;F),3(I;6;orders;1.0;;;;F)");

TEST(DockingLayoutHolder, OneControllerPerSectionOutlivesTheViews) {
    DockingLayoutHolders holders;
    auto holder = holders.holderFor(QStringLiteral("charting_section"));
    EXPECT_EQ(holders.holderFor(QStringLiteral("charting_section")), holder);
    EXPECT_NE(holders.holderFor(QStringLiteral("other")), holder);

    ChartingSectionContext section;
    section.dockingLayout.dockingLayout = layout;
    {
        SectionView view;
        holder->attach(view, view);
        section.dockingLayout.setLayoutParser(holder);  // builds from the saved text
        ASSERT_NE(holder->controller().findDockingItem(QStringLiteral("orders")), nullptr);
        holder->controller().removeItemByIds({QStringLiteral("tools")});
        section.onLeavingSection();
        EXPECT_EQ(section.dockingLayout.dockingLayout, QStringLiteral("V1:1:1(I;6;orders;1.0;;;;F)"));
        holder->detach();
    }
    // No view: the tree is not live, so entering builds nothing and leaving keeps the text.
    section.dockingLayout.dockingLayout = layout;
    section.onEnteringSection();
    section.onLeavingSection();
    EXPECT_EQ(section.dockingLayout.dockingLayout, layout);

    // A new view finds the same controller and rebuilds from the text.
    SectionView next;
    holder->attach(next, next);
    section.onEnteringSection();
    EXPECT_EQ(holder->controller().layoutAreas().size(), 3u);
    section.applyDockingTemplate(QString());
    EXPECT_EQ(holder->controller().root(), nullptr);
    EXPECT_EQ(section.dockingLayout.dockingLayout, QString());

    // A text that does not read reaches the caller and leaves the tree as it was.
    section.dockingLayout.dockingLayout = layout;
    section.onEnteringSection();
    section.dockingLayout.dockingLayout = QStringLiteral("V2:broken");
    EXPECT_THROW(section.onEnteringSection(), DockingStateError);
    EXPECT_EQ(holder->controller().layoutAreas().size(), 3u);
}

}  // namespace
}  // namespace zt
