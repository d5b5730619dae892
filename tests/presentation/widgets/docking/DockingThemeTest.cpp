/*
 * Checks the docking theme's icon code points against the installed icon font stylesheets and
 * fonts, then the equality and hashing rules of DockingThemeData. It also checks that views find
 * the nearest DockingTheme above them, or one shared default, and that a changed theme sends its
 * change event only when the data differ by that equality.
 */
#include "core/drawing/IconFonts.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/docking/theme/DockingTheme.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFont>
#include <QRawFont>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zt;

namespace {

// The code point a stylesheet gives for a name, read with the pattern; -1 when absent.
qint64 dockingThemeCodePoint(const QString& path, const QString& pattern) {
    QFile file(path);
    // A missing file or a pattern without a match gives -1, so the comparison fails instead of the
    // test crashing.
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const auto match = QRegularExpression(pattern).match(QString::fromUtf8(file.readAll()));
    // Capture group 1 holds the code point written in hexadecimal.
    return match.hasMatch() ? match.captured(1).toLongLong(nullptr, 16) : -1;
}

class ThemeChangeCounter : public QWidget {
public:
    int changes = 0;
    bool event(QEvent* event) override {
        // Counts only docking theme change events; every event is still passed on to QWidget.
        if (event->type() == DockingThemeChangeEvent::eventType()) ++changes;
        return QWidget::event(event);
    }
};

}  // namespace

TEST(DockingThemeTest, IconsAreThoseOfTheirNamesInTheInstalledFonts) {
    // The stylesheets come from the npm-installed MDI package and a system material icons package;
    // both fonts must also contain the glyphs.
    const QString mdiCss = test::npmDir() + QStringLiteral("/node_modules/@mdi/font/css/materialdesignicons.css");
    const QString materialScss = QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss");
    const DockingThemeData data;
    EXPECT_EQ(data.maximizeIcon.codePoint, dockingThemeCodePoint(mdiCss, QStringLiteral(R"re(\.mdi-dock-window::before \{\s*content: "\\([0-9A-F]+)")re")));
    EXPECT_EQ(data.dragIcon.codePoint, dockingThemeCodePoint(mdiCss, QStringLiteral(R"re(\.mdi-drag-vertical::before \{\s*content: "\\([0-9A-F]+)")re")));
    EXPECT_EQ(data.restoreIcon.codePoint, dockingThemeCodePoint(materialScss, QStringLiteral(R"re("web_asset": ([0-9a-f]+),)re")));

    const QRawFont mdi = QRawFont::fromFont(QFont(IconFonts::materialDesignIconsFamily()));
    const QRawFont material = QRawFont::fromFont(QFont(IconFonts::materialIconsFamily()));
    EXPECT_TRUE(mdi.supportsCharacter(static_cast<uint>(data.maximizeIcon.codePoint)));
    EXPECT_TRUE(mdi.supportsCharacter(static_cast<uint>(data.dragIcon.codePoint)));
    EXPECT_TRUE(material.supportsCharacter(static_cast<uint>(data.restoreIcon.codePoint)));
    EXPECT_EQ(data.maximizeIcon.fontFamily, QString::fromLatin1(IconFonts::kMaterialDesignIcons));
    EXPECT_EQ(data.restoreIcon.fontFamily, QString::fromLatin1(IconFonts::kMaterialIcons));
}

TEST(DockingThemeTest, EqualByRestoreAndMaximiseIconsHashedByAllThree) {
    DockingThemeData a, b;
    b.iconSize = 30;
    b.dragIcon.codePoint = 0xF0001;
    // Icon size and the drag icon do not count towards equality, yet the hash still tells these
    // two apart.
    EXPECT_EQ(a, b);  // size and drag icon do not count
    EXPECT_NE(qHash(a), qHash(b));
    b = a;
    b.maximizeIcon.codePoint = 0xF0001;
    EXPECT_FALSE(a == b);
    b = a;
    b.restoreIcon.fontFamily = QStringLiteral("Other");
    EXPECT_FALSE(a == b);
    EXPECT_EQ(qHash(a), qHash(DockingThemeData{}));
}

TEST(DockingThemeTest, ViewsReadTheNearestThemeOrTheDefaultAndHearOfRealChanges) {
    QWidget loose;
    // A widget with no theme above it gets the default data, whose icon size is 14.
    EXPECT_EQ(DockingTheme::of(&loose).iconSize, 14);
    EXPECT_EQ(&DockingTheme::of(&loose), &DockingTheme::of(nullptr));  // made once

    DockingTheme theme(ThemeManager::getDockingThemeData());
    auto* view = new ThemeChangeCounter;
    auto* middle = new QWidget;
    view->setParent(middle);
    theme.setContent(middle);
    // The theme set on a parent reaches a grandchild view; its icon size is 15.
    EXPECT_EQ(DockingTheme::of(view).iconSize, 15);

    DockingThemeData bigger = theme.data();
    bigger.iconSize = 20;
    theme.setData(bigger);  // equal by the theme's equality: nobody is told
    EXPECT_EQ(view->changes, 0);
    EXPECT_EQ(DockingTheme::of(view).iconSize, 20);
    DockingThemeData other = bigger;
    other.restoreIcon.codePoint = 0xE5D0;
    // A different restore icon makes the data unequal, so the view hears of the change once.
    theme.setData(other);
    EXPECT_EQ(view->changes, 1);
}
