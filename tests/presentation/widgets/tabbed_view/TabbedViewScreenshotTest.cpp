#include "presentation/PresentationFakes.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/tabbed_view/TabbedViewShots.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

// Saved for review under the build's screenshots folder: the workspace themes (dark and light)
// and the Classic theme, each at rest and with a drag preview.
TEST(TabbedViewScreenshots, WorkspaceAndClassicThemesInFrench) {
    for (const char* name : {"dark", "light", "classic"}) {
        TabbedViewThemeData data = ClassicTheme::build();
        if (QByteArray(name) != "classic") {
            ScopedWindow window(QByteArray(name) == "dark", AppLocalizations::french());
            data = ThemeManager::getTabbedViewThemeData(window.scope);
        }
        for (bool dragging : {false, true}) {
            const QImage shot = tabbedViewsShot(data, dragging);
            const QString file = QStringLiteral("%1/tabbed_view_%2%3.png")
                                     .arg(screenshotFolder(), QString::fromLatin1(name),
                                          dragging ? QStringLiteral("_drag") : QString());
            EXPECT_TRUE(shot.save(file)) << file.toStdString();
        }
    }
}
