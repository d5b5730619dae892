#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include "addin_default/AddInDefault.h"
#include "models/addin/AddInsRepository.h"
#include "models/addin/drawing/DrawingCommand.h"

namespace zt::test {

namespace {

std::vector<const ToolsNodeDefinition*> commands(const ToolsNodeDefinition& root) {
    std::vector<const ToolsNodeDefinition*> out;
    for (const auto& child : root.children) {
        if (child.type == ToolsNodeDefinitionType::command) out.push_back(&child);
        for (const auto& grandChild : child.children) out.push_back(&grandChild);
    }
    return out;
}

}  // namespace

TEST(AddInDefaultTest, TheTreeListsThePointerFirstAndTheLineToolsAndGlobalActions) {
    const ToolsNodeDefinition root = AddInDefault().getToolsNodeDefinition();
    EXPECT_EQ(root.type, ToolsNodeDefinitionType::command);
    EXPECT_FALSE(root.factory);
    EXPECT_FALSE(root.label);
    QStringList classes;
    for (const ToolsNodeDefinition* node : commands(root)) {
        ASSERT_TRUE(node->factory);
        EXPECT_TRUE(node->icon || node->svg);
        classes << node->factory->create()->className();
    }
    EXPECT_EQ(classes, (QStringList{"DrawingCommandPointer", "DrawingCommandRectangle", "DrawingCommandCircle",
                                    "DrawingCommandLine", "DrawingCommandLineHorizontal", "DrawingCommandLineVertical",
                                    "DrawingCommandPath", "DrawingCommandParallels", "DrawingCommandQuad",
                                    "DrawingCommandTriangle", "DrawingCommandFibonacciRetracement",
                                    "DrawingCommandFibonacciExtension", "DrawingCommandFibonacciChannel",
                                    "DrawingCommandGannFan", "DrawingCommandGannBox", "DrawingCommandPitchfork",
                                    "DrawingCommandText", "DrawingCommandTextCallout",
                                    "DrawingCommandPriceCallout", "DrawingCommandComment", "DrawingCommandArrow",
                                    "DrawingCommandArrowMark", "DrawingCommandDeleteAll", "DrawingCommandShowAll",
                                    "DrawingCommandHideAll", "DrawingCommandLockAll", "DrawingCommandUnlockAll"}));
    int breaks = 0, lists = 0;
    for (const auto& child : root.children) {
        if (child.type == ToolsNodeDefinitionType::break_line) ++breaks;
        if (child.type == ToolsNodeDefinitionType::command_list) {
            ++lists;
            EXPECT_EQ(child.label, QString());
            EXPECT_EQ(child.children.size(), 2u);
        }
    }
    EXPECT_EQ(breaks, 5);
    EXPECT_EQ(lists, 2);
    EXPECT_EQ(root.children[1].type, ToolsNodeDefinitionType::break_line);
}

TEST(AddInDefaultTest, LabelsFollowTheActiveLanguageAtEachCall) {
    const AppLocalizations* language = &AppLocalizations::english();
    AddInDefault addIn([&]() -> const AppLocalizations& { return *language; });
    struct Expected {
        const AppLocalizations* texts;
        QString pointer, parallels, hideAll, quad, comment;
    };
    for (const Expected& e : {Expected{&AppLocalizations::english(), "Selection pointer", "Draw parallel lines", "Hide all drawings",
                                       "Draw a quad", "Comment"},
                              Expected{&AppLocalizations::french(), "Pointeur de sélection", "Dessiner des lignes parallèles",
                                       "Masquer tous les dessins", "Dessiner un quadrilatère", "Commentaire"},
                              Expected{&AppLocalizations::spanish(), "Puntero de selección", "Dibujar líneas paralelas",
                                       "Ocultar todos los dibujos", "Dibujar un cuadrado", "Comentario"}}) {
        language = e.texts;
        const ToolsNodeDefinition tree = addIn.getToolsNodeDefinition();
        QMap<QString, QString> labels;
        for (const ToolsNodeDefinition* node : commands(tree))
            labels.insert(node->factory->create()->className(), node->label.value_or(QString()));
        EXPECT_EQ(labels["DrawingCommandPointer"], e.pointer);
        EXPECT_EQ(labels["DrawingCommandParallels"], e.parallels);
        EXPECT_EQ(labels["DrawingCommandHideAll"], e.hideAll);
        EXPECT_EQ(labels["DrawingCommandQuad"], e.quad);
        EXPECT_EQ(labels["DrawingCommandComment"], e.comment);
    }
}

TEST(AddInDefaultTest, TwoTreesHoldDistinctFactoriesThatMakeFreshTools) {
    AddInDefault addIn;
    const auto a = addIn.getToolsNodeDefinition(), b = addIn.getToolsNodeDefinition();
    EXPECT_NE(a.children[0].factory, b.children[0].factory);
    EXPECT_NE(a.children[0].factory->create(), a.children[0].factory->create());
}

TEST(AddInDefaultTest, PaintersAreDistinctPerClassAndTheLineClassesReadBack) {
    AddInsRepository repository;
    repository.add(std::make_shared<AddInDefault>());
    QSet<QString> names;
    for (const auto& painter : repository.getPainters()) names.insert(painter->commandClassName());
    EXPECT_EQ(names.size(), 22);
    EXPECT_TRUE(names.contains("DrawingCommandPointer"));
    EXPECT_EQ(repository.getDefaultToolsNodeDefinition().factory->create()->className(), "DrawingCommandPointer");
    for (const char* name : {"DrawingCommandLine", "DrawingCommandLineHorizontal", "DrawingCommandLineVertical",
                             "DrawingCommandPath", "DrawingCommandParallels", "DrawingCommandArrow",
                             "DrawingCommandFibonacciRetracement", "DrawingCommandFibonacciExtension",
                             "DrawingCommandFibonacciChannel", "DrawingCommandPitchfork", "DrawingCommandGannFan",
                             "DrawingCommandGannBox", "DrawingCommandRectangle", "DrawingCommandCircle",
                             "DrawingCommandTriangle", "DrawingCommandQuad", "DrawingCommandText",
                             "DrawingCommandComment", "DrawingCommandPriceCallout", "DrawingCommandTextCallout",
                             "DrawingCommandArrowMark"}) {
        EXPECT_TRUE(names.contains(name)) << name;
        // A stored drawing of the class reads back as one, with its points.
        auto made = repository.drawingCommands().create(name);
        ASSERT_TRUE(made) << name;
        made->points = {DrawingPoint{1000, 12.5}};
        const auto read = DrawingCommand::fromJson(made->toJson(), repository.drawingCommands());
        EXPECT_EQ(read->className(), name);
        EXPECT_EQ(read->points, made->points);
    }
}

}  // namespace zt::test
