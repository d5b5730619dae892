/*
 * Checks the default add-in's tool tree, its icons, its painters and its drawing registry against
 * fixed tables. The rows and moreRows tables are merged and sorted by position into the expected
 * pre-order of the tree, where a fractional position marks a child of a command list. expectNode
 * compares one node with one row, and the tests walk the tree in step with that sorted list.
 * Glyphs are checked against the Material Design Icons package's SCSS variables and against the
 * fonts themselves, the icons are painted to a screenshot, and each painter's class is
 * round-tripped through JSON via an AddInsRepository.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <map>
#include <set>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "addin_default/AddInDefault.h"
#include "core/drawing/IconFonts.h"
#include "presentation/widgets/Assets.h"
#include "presentation/PresentationFakes.h"
#include "support/TestSupport.h"
#include "models/addin/AddInsRepository.h"
#include "models/addin/drawing/DrawingCommand.h"

namespace zt::test {

namespace {

using Type = ToolsNodeDefinitionType;

// One entry of the tool tree: its place among the root's children (and in a list), what its
// factory makes, its icon (a glyph of a font, or an SVG) and its labels. A code point of 0
// checks the font family only.
struct Row {
    double position;  // 36.1, 36.2: the first and second child of the list at 36
    // A break_line row needs no other field: expectNode stops after checking that the node has no
    // factory, label, icon or SVG.
    Type type;
    // When set, the node's factory must exist and make an object of this class name; when null,
    // the node must have no factory.
    const char* className;
    const char* family;
    qint64 codePoint;
    // When set, the node must name this asset path, carry no font icon and load as a valid SVG;
    // family and codePoint are then ignored.
    const char* svg;
    // Labels are compared as UTF-8 text; labelIn picks one of the three by the localization in
    // use.
    const char* en;
    const char* fr;
    const char* es;
};

// Compared as strings with each icon's fontFamily in expectNode, so these must equal the family
// names the add-in stores.
constexpr const char* mdi = "Material Design Icons";
constexpr const char* material = "MaterialIcons";

// Top-level entries with exact code points, the break lines, and the two command lists with their
// children; the positions missing here are filled from moreRows.
const Row rows[] = {
    {0, Type::command, "DrawingCommandPointer", mdi, 0xF01BF, nullptr, "Selection pointer", "Pointeur de sélection",
     "Puntero de selección"},
    {1, Type::break_line, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {4, Type::command, "DrawingCommandLine", mdi, 0xF055E, nullptr, "Draw a line", "Dessiner une ligne",
     "Dibujar una línea"},
    {5, Type::command, "DrawingCommandLineHorizontal", "icon_line_horizontal", 0xE800, nullptr,
     "Draw a horizontal line", "Dessiner une ligne horizontale", "Dibujar una línea horizontal"},
    {6, Type::command, "DrawingCommandLineVertical", "icon_line_vertical", 0xE800, nullptr, "Draw a vertical line",
     "Dessiner une ligne verticale", "Dibujar una línea vertical"},
    {7, Type::command, "DrawingCommandPath", mdi, 0xF0561, nullptr, "Draw a path", "Dessiner un chemin",
     "Dibujar un camino"},
    {8, Type::command, "DrawingCommandParallels", "icon_parallels", 0xE800, nullptr, "Draw parallel lines",
     "Dessiner des lignes parallèles", "Dibujar líneas paralelas"},
    {11, Type::break_line, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {17, Type::break_line, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {18, Type::command, "DrawingCommandVolumeProfile", nullptr, 0, "assets/icons/icon_tool_volume_profile.svg",
     "Add a Volume Profile", "Ajouter un profil de volume", "Añadir un perfil de volumen"},
    {19, Type::break_line, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {21, Type::break_line, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {22, Type::command, "DrawingCommandOrderLong", "icon_order_long", 0xE801, nullptr, "Long order", "Ordre long",
     "Orden larga"},
    {23, Type::command, "DrawingCommandOrderShort", "icon_order_short", 0xE801, nullptr, "Short order", "Ordre court",
     "Orden corta"},
    {24, Type::break_line, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {25, Type::command, "DrawingCommandMeasure", nullptr, 0, "assets/icons/icon_tool_measure.svg", "Measure", "Mesurer",
     "Medir"},
    {26, Type::break_line, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {31, Type::command, "DrawingCommandArrow", nullptr, 0, "assets/icons/icon_tool_arrow.svg", "Arrow", "Flèche",
     "Flecha"},
    {33, Type::command, "DrawingCommandIcon", nullptr, 0, "assets/icons/icon_tool_icon.svg", "Icon", "Icone", "Icono"},
    {34, Type::break_line, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {35, Type::command, "DrawingCommandDeleteAll", mdi, 0xF01B4, nullptr, "Delete all the drawings",
     "Supprimer tous les dessins", "Eliminar todos los dibujos"},
    {36, Type::command_list, nullptr, material, 0xE8F4, nullptr, "", "", ""},
    {36.1, Type::command, "DrawingCommandShowAll", material, 0xE8F4, nullptr, "Display all drawings",
     "Afficher tous les dessins", "Mostrar todos los dibujos"},
    {36.2, Type::command, "DrawingCommandHideAll", material, 0xE8F5, nullptr, "Hide all drawings",
     "Masquer tous les dessins", "Ocultar todos los dibujos"},
    {37, Type::command_list, nullptr, material, 0xE899, nullptr, "", "", ""},
    {37.1, Type::command, "DrawingCommandLockAll", material, 0xE899, nullptr, "Lock all drawings",
     "Verrouiller tous les dessins", "Bloquear todos los dibujos"},
    {37.2, Type::command, "DrawingCommandUnlockAll", material, 0xE898, nullptr, "Unlock all drawings",
     "Déverrouiller tous les dessins", "Desbloquear todos los dibujos"},
};

// The rows of the shape, annotation, Fibonacci, Gann and pitchfork tools.
const Row moreRows[] = {
    {2, Type::command, "DrawingCommandRectangle", mdi, 0, nullptr, "Draw a rectangle", "Dessiner un rectangle",
     "Dibujar un rectángulo"},
    {3, Type::command, "DrawingCommandCircle", mdi, 0, nullptr, "Draw a circle", "Dessiner un cercle",
     "Dibujar un círculo"},
    {9, Type::command, "DrawingCommandQuad", mdi, 0, nullptr, "Draw a quad", "Dessiner un quadrilatère",
     "Dibujar un cuadrado"},
    {10, Type::command, "DrawingCommandTriangle", mdi, 0, nullptr, "Draw a triangle", "Dessiner un triangle",
     "Dibujar un triángulo"},
    {12, Type::command, "DrawingCommandFibonacciRetracement", nullptr, 0,
     "assets/icons/icon_tool_fibonacci_retracement.svg", "Draw a Fib. Retracement",
     "Dessiner un retracement de Fibonacci", "Dibujar un retroceso de Fibonacci"},
    {13, Type::command, "DrawingCommandFibonacciExtension", nullptr, 0, "assets/icons/icon_tool_fibonacci_extension.svg",
     "Draw a Fib. Extension", "Dessiner une extension de Fibonacci", "Dibujar una extensión de Fibonacci"},
    {14, Type::command, "DrawingCommandFibonacciChannel", nullptr, 0, "assets/icons/icon_tool_fibonacci_channel.svg",
     "Draw a Fib. Channel", "Dessiner un canal de Fibonacci", "Dibujar un canal de Fibonacci"},
    {15, Type::command, "DrawingCommandGannFan", nullptr, 0, "assets/icons/icon_tool_gann_fan.svg", "Gann Fan",
     "Éventail de Gann", "Abanico de Gann"},
    {16, Type::command, "DrawingCommandGannBox", nullptr, 0, "assets/icons/icon_tool_gann_box.svg", "Gann box",
     "Boite de Gann", "Caja de Gann"},
    {20, Type::command, "DrawingCommandPitchfork", nullptr, 0, "assets/icons/icon_tool_pitchfork.svg",
     "Add an Andrew's Pitchfork", "Ajouter une Fourche d'Andrew", "Agregar un Tridente de Andrew"},
    {27, Type::command, "DrawingCommandText", nullptr, 0, "assets/icons/icon_tool_text.svg", "Text", "Texte", "Texto"},
    {28, Type::command, "DrawingCommandTextCallout", nullptr, 0, "assets/icons/icon_tool_text_callout.svg",
     "Text callout", "Annotation textuelle", "Llamada de texto"},
    {29, Type::command, "DrawingCommandPriceCallout", nullptr, 0, "assets/icons/icon_tool_price_callout.svg",
     "Price callout", "Annotation de prix", "Llamada de precio"},
    {30, Type::command, "DrawingCommandComment", nullptr, 0, "assets/icons/icon_tool_comment.svg", "Comment",
     "Commentaire", "Comentario"},
    {32, Type::command, "DrawingCommandArrowMark", nullptr, 0, "assets/icons/icon_tool_arrow_mark.svg", "Arrow mark",
     "Marque de flèche", "Marca de flecha"},
};

// The painters' class names in list order.
const std::vector<const char*> painters = {
    "DrawingCommandRectangle", "DrawingCommandLine", "DrawingCommandLineHorizontal", "DrawingCommandLineVertical",
    "DrawingCommandParallels", "DrawingCommandCircle", "DrawingCommandPointer", "DrawingCommandTriangle",
    "DrawingCommandQuad", "DrawingCommandPath", "DrawingCommandOrderLong", "DrawingCommandOrderShort",
    "DrawingCommandFibonacciRetracement", "DrawingCommandFibonacciExtension", "DrawingCommandFibonacciChannel",
    "DrawingCommandPitchfork", "DrawingCommandMeasure", "DrawingCommandTextCallout", "DrawingCommandPriceCallout",
    "DrawingCommandComment", "DrawingCommandText", "DrawingCommandGannFan", "DrawingCommandGannBox",
    "DrawingCommandVolumeProfile", "DrawingCommandArrow", "DrawingCommandArrowMark", "DrawingCommandIcon"};

// The Material Design Icons glyphs of the tree by their names in the font's npm package.
const std::map<double, const char*> mdiNames = {
    {0, "cursor-default-outline"}, {2, "vector-rectangle"}, {3, "vector-circle-variant"}, {4, "vector-line"},
    {7, "vector-polyline"},        {9, "vector-square"},    {10, "vector-triangle"},      {35, "delete"},
};

// Concatenates both tables and sorts them by position, giving 42 rows: 38 top-level entries, with
// 36.1 and 36.2 right after 36 and 37.1 and 37.2 right after 37. That order equals a pre-order
// walk of the tree, which the glyph test relies on when it indexes nodes and rows with the same i.
std::vector<Row> expectedRows() {
    std::vector<Row> out(std::begin(rows), std::end(rows));
    out.insert(out.end(), std::begin(moreRows), std::end(moreRows));
    std::stable_sort(out.begin(), out.end(), [](const Row& a, const Row& b) { return a.position < b.position; });
    return out;
}

// Converts painters to QString for a direct vector comparison with the commandClassName results,
// so the order matters.
std::vector<QString> expectedPainters() {
    std::vector<QString> out;
    for (const char* name : painters) out.push_back(QString::fromLatin1(name));
    return out;
}

// A fractional position marks a list child: 36.1 differs from its floor 36, while 36 equals it.
bool isChild(const Row& row) { return row.position != std::floor(row.position); }

// Chooses by the identity of the localization singleton, not by its content; any object other than
// the French or Spanish one gets the English label.
const char* labelIn(const Row& row, const AppLocalizations& texts) {
    if (&texts == &AppLocalizations::french()) return row.fr;
    if (&texts == &AppLocalizations::spanish()) return row.es;
    return row.en;
}

// Checks one node against its row, with the row's position added to every failure message through
// SCOPED_TRACE. Break lines must be bare and end the check early. SVG icons must load through
// Assets::load and parse. Font icons must match the family, and also the code point unless the
// row's code point is 0.
void expectNode(const ToolsNodeDefinition& node, const Row& row, const AppLocalizations& texts) {
    SCOPED_TRACE(row.position);
    EXPECT_EQ(node.type, row.type);
    if (row.className) {
        ASSERT_TRUE(node.factory);
        // Makes a fresh tool from the factory only to read its class name.
        EXPECT_EQ(node.factory->create()->className(), row.className);
    } else {
        EXPECT_FALSE(node.factory);
    }
    if (row.type == Type::break_line) {
        EXPECT_FALSE(node.label);
        EXPECT_FALSE(node.icon || node.svg);
        return;
    }
    EXPECT_EQ(node.label, QString::fromUtf8(labelIn(row, texts)));
    if (row.svg) {
        EXPECT_EQ(node.svg, QString::fromLatin1(row.svg));
        EXPECT_FALSE(node.icon);
        // isValid is false when the loaded data does not parse as SVG; the path is streamed into
        // the failure message.
        QSvgRenderer picture(Assets::load(*node.svg));
        EXPECT_TRUE(picture.isValid()) << row.svg;
    } else {
        ASSERT_TRUE(node.icon);
        EXPECT_EQ(node.icon->fontFamily, QString::fromLatin1(row.family));
        // A code point of 0 in the row skips this check; those glyphs are checked by name in the
        // glyph test.
        if (row.codePoint) {
            EXPECT_EQ(node.icon->codePoint, row.codePoint);
        }
        EXPECT_FALSE(node.svg);
    }
}

}  // namespace

TEST(AddInDefaultTest, TheTreeHoldsItsRowsInOrderWithLabelsInEachLanguage) {
    const AppLocalizations* language = &AppLocalizations::english();
    // The localization is read through the lambda, which captures language by reference.
    // Reassigning language before each getToolsNodeDefinition call must therefore change the
    // labels of the next tree built by the same add-in.
    AddInDefault addIn([&]() -> const AppLocalizations& { return *language; });
    const std::vector<Row> expected = expectedRows();
    for (const AppLocalizations* texts :
         {&AppLocalizations::english(), &AppLocalizations::french(), &AppLocalizations::spanish()}) {
        language = texts;
        const ToolsNodeDefinition root = addIn.getToolsNodeDefinition();
        EXPECT_EQ(root.type, Type::command);
        // The root is a bare container: only its children carry content.
        EXPECT_FALSE(root.factory || root.label || root.icon || root.svg);
        // Index into root.children, advanced only for top-level rows so that it stays in step with
        // them.
        size_t top = 0;
        for (const Row& row : expected) {
            if (isChild(row)) continue;
            ASSERT_LT(top, root.children.size());
            const ToolsNodeDefinition& node = root.children[top++];
            expectNode(node, row, *texts);
            std::vector<Row> children;
            // Gathers this row's children, e.g. 36.1 and 36.2 for the row at 36; every other row
            // gets none, so its node must have no children.
            for (const Row& r : expected)
                if (isChild(r) && std::floor(r.position) == row.position) children.push_back(r);
            ASSERT_EQ(node.children.size(), children.size());
            for (size_t i = 0; i < children.size(); ++i) expectNode(node.children[i], children[i], *texts);
        }
        // Catches extra children after the last expected row.
        EXPECT_EQ(top, root.children.size());
    }
}

TEST(AddInDefaultTest, GlyphsAreThoseOfTheirNamesAndResolveInTheirFonts) {
    // The SCSS variables file lists each icon as "name": HEX, which the regex below captures into
    // codes; npmDir() must hold an installed @mdi/font package.
    QFile variables(npmDir() + "/node_modules/@mdi/font/scss/_variables.scss");
    ASSERT_TRUE(variables.open(QIODevice::ReadOnly));
    std::map<QString, qint64> codes;
    const QRegularExpression entry(QStringLiteral("\"([a-z0-9-]+)\": ([0-9A-F]+),"));
    for (auto it = entry.globalMatch(QString::fromUtf8(variables.readAll())); it.hasNext();) {
        const auto match = it.next();
        // The captured digits are parsed in base 16.
        codes[match.captured(1)] = match.captured(2).toLongLong(nullptr, 16);
    }
    QFont mdiFont(IconFonts::materialDesignIconsFamily());
    QFont materialFont(IconFonts::materialIconsFamily());
    const QRawFont mdiRaw = QRawFont::fromFont(mdiFont), materialRaw = QRawFont::fromFont(materialFont);
    // Both families must resolve to usable raw fonts before their glyph support is tested.
    ASSERT_TRUE(mdiRaw.isValid() && materialRaw.isValid());
    const ToolsNodeDefinition root = AddInDefault().getToolsNodeDefinition();
    // Flattened child first, then its grandchildren: the same pre-order as expectedRows, so
    // nodes[i] and expected[i] describe the same entry, which the size assertion guards.
    std::vector<const ToolsNodeDefinition*> nodes;
    for (const auto& child : root.children) {
        nodes.push_back(&child);
        for (const auto& grandChild : child.children) nodes.push_back(&grandChild);
    }
    std::vector<Row> expected = expectedRows();
    ASSERT_EQ(nodes.size(), expected.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        // SVG nodes and break lines have no glyph to check.
        if (!nodes[i]->icon) continue;
        const IconGlyph& glyph = *nodes[i]->icon;
        const auto cp = static_cast<uint>(glyph.codePoint);
        if (glyph.fontFamily == QLatin1String(IconFonts::kMaterialDesignIcons)) {
            // Every MDI glyph must be listed in mdiNames by its position; e.g. position 2 must
            // hold the code of vector-rectangle in the SCSS file. operator[] on codes yields 0 for
            // a name absent from the file, which then fails the comparison.
            ASSERT_TRUE(mdiNames.count(expected[i].position)) << expected[i].position;
            EXPECT_EQ(glyph.codePoint, codes[QString::fromLatin1(mdiNames.at(expected[i].position))])
                << mdiNames.at(expected[i].position);
            EXPECT_TRUE(mdiRaw.supportsCharacter(cp)) << expected[i].position;
        } else if (glyph.fontFamily == QLatin1String(IconFonts::kMaterialIcons)) {
            // Material Icons glyphs are only checked to exist in the font.
            EXPECT_TRUE(materialRaw.supportsCharacter(cp)) << expected[i].position;
        } else {
            // A one-glyph font of the application's own.
            const QString family = IconFonts::familyFor(glyph.fontFamily.value_or(QString()));
            // familyFor must map the family to itself, and that font must contain the glyph.
            EXPECT_EQ(family, glyph.fontFamily);
            EXPECT_TRUE(QRawFont::fromFont(QFont(family)).supportsCharacter(cp)) << expected[i].position;
        }
    }
}

// Draws each top-level entry's icon in its own 40 px cell of a 1600 x 40 strip, giving 40 cells
// for the 38 entries, and saves the strip for inspection. The only assertion is that the image
// saves.
TEST(AddInDefaultTest, TheTreesIconsPaint) {
    const ToolsNodeDefinition root = AddInDefault().getToolsNodeDefinition();
    QImage image(40 * 40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter canvas(&image);
    int x = 0;
    for (const auto& child : root.children) {
        // A 20 x 20 square centred in the cell, e.g. the third entry draws into x 90 to 110. x
        // advances even for break lines, which leave their cell blank.
        const QRectF cell(x * 40 + 10, 10, 20, 20);
        ++x;
        if (child.svg) {
            QSvgRenderer(Assets::load(*child.svg)).render(&canvas, cell);
        } else if (child.icon) {
            QFont font(IconFonts::familyFor(child.icon->fontFamily.value_or(QString())));
            font.setPixelSize(20);
            canvas.setFont(font);
            canvas.setPen(Qt::black);
            // fromUcs4 turns code points beyond U+FFFF into the surrogate pair that QString needs.
            const auto cp = static_cast<char32_t>(child.icon->codePoint);
            canvas.drawText(cell, Qt::AlignCenter, QString::fromUcs4(&cp, 1));
        }
    }
    // Ends painting so the image is complete before it is saved.
    canvas.end();
    EXPECT_TRUE(image.save(screenshotFolder() + "/tool_tree_icons.png"));
}

TEST(AddInDefaultTest, TheCompleteTreeCountsItsEntries) {
    // 38 entries = 28 commands + 8 break lines + 2 command lists; 32 factories = the 28 top-level
    // commands plus the 4 list children, since break lines and lists have none.
    const ToolsNodeDefinition root = AddInDefault().getToolsNodeDefinition();
    int commands = 0, breaks = 0, lists = 0, factories = 0;
    for (const auto& child : root.children) {
        commands += child.type == Type::command;
        breaks += child.type == Type::break_line;
        lists += child.type == Type::command_list;
        factories += child.factory ? 1 : 0;
        for (const auto& grandChild : child.children) factories += grandChild.factory ? 1 : 0;
    }
    EXPECT_EQ(breaks, 8);
    EXPECT_EQ(lists, 2);
    EXPECT_EQ(root.children.size(), 38u);
    EXPECT_EQ(commands, 28);
    EXPECT_EQ(factories, 32);
}

TEST(AddInDefaultTest, TwoTreesHoldDistinctFactoriesThatMakeFreshTools) {
    AddInDefault addIn;
    // Two trees from one add-in: a factory shared between them, or within one of them, fails the
    // set insertion.
    const auto a = addIn.getToolsNodeDefinition(), b = addIn.getToolsNodeDefinition();
    ASSERT_EQ(a.children.size(), b.children.size());
    std::set<const DrawingCommandFactory*> factories;
    for (const auto* tree : {&a, &b})
        for (const auto& child : tree->children) {
            if (child.factory) {
                // insert reports false in second when the pointer is already in the set.
                EXPECT_TRUE(factories.insert(child.factory.get()).second);
            }
            for (const auto& grandChild : child.children)
                EXPECT_TRUE(factories.insert(grandChild.factory.get()).second);
        }
    // Two create calls on the pointer's factory must return different objects.
    EXPECT_NE(a.children[0].factory->create(), a.children[0].factory->create());
}

TEST(AddInDefaultTest, PaintersComeInOrderAndTheirClassesReadBack) {
    // The repository holds one add-in instance; the painters below come from a separate
    // AddInDefault, so the order checked is that of getPainters itself.
    AddInsRepository repository;
    repository.add(std::make_shared<AddInDefault>());
    std::vector<QString> names;
    for (const auto& painter : AddInDefault().getPainters()) names.push_back(painter->commandClassName());
    EXPECT_EQ(names, expectedPainters());
    // Equal sizes prove that no class name repeats.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), static_cast<qsizetype>(names.size()));
    EXPECT_EQ(names.size(), 27u);
    // The repository's default tool is the selection pointer.
    EXPECT_EQ(repository.getDefaultToolsNodeDefinition().factory->create()->className(), "DrawingCommandPointer");
    // Every tool of the tree has its painter; the five global actions paint nothing.
    const QSet<QString> globalActions = {"DrawingCommandDeleteAll", "DrawingCommandShowAll", "DrawingCommandHideAll",
                                         "DrawingCommandLockAll", "DrawingCommandUnlockAll"};
    for (const Row& row : expectedRows()) {
        // Rows without a class (break lines and lists) and the five global actions are skipped.
        if (!row.className || globalActions.contains(row.className)) continue;
        EXPECT_NE(std::find(names.begin(), names.end(), QString::fromLatin1(row.className)), names.end()) << row.className;
    }
    for (const QString& name : names) {
        if (name == QLatin1String("DrawingCommandPointer")) continue;
        // A stored drawing of the class reads back as one, with its points.
        auto made = repository.drawingCommands().create(name);
        ASSERT_TRUE(made) << name.toStdString();
        made->points = {DrawingPoint{1000, 12.5}};
        const auto read = DrawingCommand::fromJson(made->toJson(), repository.drawingCommands());
        EXPECT_EQ(read->className(), name);
        EXPECT_EQ(read->points, made->points);
    }
}

}  // namespace zt::test
