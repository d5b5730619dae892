/*
 * Tests AddInsRepository. With no add-in, each query throws AddInsError. With several add-ins, the
 * tools tree, the default tool and the painters come from the first one added. The drawing command
 * registry collects every add-in's classes. TestAddIn supplies a small tools tree, one painter and
 * one drawing class.
 */
#include <gtest/gtest.h>

#include <map>

#include "models/addin/AddInsRepository.h"
#include "models/addin/AddinTestSupport.h"

namespace zt {
namespace {

using test::DrawingCommandTestLine;

// The pointer tool's command; only its class name matters to these tests.
class DrawingCommandTestPointer : public DrawingCommand {
public:
    QString className() const override { return QStringLiteral("DrawingCommandTestPointer"); }
};

// Each create() returns a new Command, so every tool use gets its own drawing.
template <typename Command>
struct Factory : DrawingCommandFactory {
    std::shared_ptr<DrawingCommand> create() const override { return std::make_shared<Command>(); }
};

// Claims DrawingCommandTestLine by class name and draws nothing. Its only role is to be keyed and
// found.
struct LinePainter : DrawingCommandPainter {
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandTestLine::name); }
    void draw(DrawingCommand&, QPainter&, ChartingSnapshot&, const SubWindowSnapshot&) override {}
};

// An add-in with a pointer, a separator and a drop-down of one line tool.
class TestAddIn : public AddIn {
public:
    explicit TestAddIn(QString label) : label_(std::move(label)) {}

    // The tree is rebuilt on every call. The root's children are, in order, the labelled pointer
    // command (the default tool), a break line, and a command list holding one line tool. The
    // tests read index 0 and index 2.
    ToolsNodeDefinition getToolsNodeDefinition() const override {
        ToolsNodeDefinition pointer{ToolsNodeDefinitionType::command, std::make_shared<Factory<DrawingCommandTestPointer>>(),
                                    IconGlyph{0xE1CE, QStringLiteral("MaterialIcons"), {}, false}, {}, label_, {}};
        ToolsNodeDefinition line{ToolsNodeDefinitionType::command, std::make_shared<Factory<DrawingCommandTestLine>>(),
                                 {}, QStringLiteral("assets/icons/line.svg"), QStringLiteral("Line"), {}};
        ToolsNodeDefinition lines{ToolsNodeDefinitionType::command_list, {}, IconGlyph{0xE3C9, {}, {}, false}, {}, {}, {line}};
        ToolsNodeDefinition root;
        root.children = {pointer, ToolsNodeDefinition{ToolsNodeDefinitionType::break_line, {}, {}, {}, {}, {}}, lines};
        return root;
    }
    std::vector<DrawingCommandPainterPtr> getPainters() const override { return {std::make_shared<LinePainter>()}; }
    // Registers under the same name that DrawingCommandTestLine::className returns, so create by
    // class name finds it.
    void registerDrawingCommands(DrawingCommandRegistry& registry) const override {
        registry.add(QString::fromLatin1(DrawingCommandTestLine::name), [] { return std::make_shared<DrawingCommandTestLine>(); });
    }

private:
    QString label_;
};

TEST(AddInsRepository, WithoutAnAddInEveryQueryFails) {
    AddInsRepository repository;
    EXPECT_THROW(repository.getToolsNodeDefinition(), AddInsError);
    EXPECT_THROW(repository.getDefaultToolsNodeDefinition(), AddInsError);
    EXPECT_THROW(repository.getPainters(), AddInsError);
    // Unlike the other queries, the registry is simply empty rather than an error.
    EXPECT_TRUE(repository.drawingCommands().classNames().isEmpty());
}

TEST(AddInsRepository, QueriesReadTheFirstAddIn) {
    AddInsRepository repository;
    // The second add-in's label "Second" must never appear in any result.
    repository.add(std::make_shared<TestAddIn>(QStringLiteral("Pointer")));
    repository.add(std::make_shared<TestAddIn>(QStringLiteral("Second")));

    // The default tool is the first child of the first add-in's root, here the pointer labelled
    // "Pointer".
    const ToolsNodeDefinition defaultNode = repository.getDefaultToolsNodeDefinition();
    EXPECT_EQ(defaultNode, repository.getToolsNodeDefinition().children.front());
    EXPECT_EQ(defaultNode.label, std::optional<QString>(QStringLiteral("Pointer")));
    EXPECT_EQ(defaultNode.factory->create()->className(), QStringLiteral("DrawingCommandTestPointer"));
    EXPECT_EQ(repository.getToolsNodeDefinition(), repository.getToolsNodeDefinition()) << "built anew, equal";
    // The enum's text includes its type name as a prefix, "ToolsNodeDefinitionType.".
    EXPECT_EQ(enumInfoOf<ToolsNodeDefinitionType>().text(repository.getToolsNodeDefinition().children[2].type),
              "ToolsNodeDefinitionType.command_list");

    // The engine keys its painters by class name and finds a drawing's painter by its class.
    std::map<QString, DrawingCommandPainterPtr> painters;
    // Both add-ins give a LinePainter, but only the first add-in's list is returned, so the map
    // holds one entry.
    for (const auto& painter : repository.getPainters()) painters[painter->commandClassName()] = painter;
    ASSERT_EQ(painters.size(), 1u);
    EXPECT_TRUE(painters.count(DrawingCommandTestLine().className()));

    // Every add-in's drawing classes can be read back; the first registration holds.
    EXPECT_EQ(repository.drawingCommands().classNames(), QStringList{QString::fromLatin1(DrawingCommandTestLine::name)});
    EXPECT_EQ(repository.drawingCommands().create(QStringLiteral("DrawingCommandTestLine"))->className(),
              QStringLiteral("DrawingCommandTestLine"));
    // An unregistered class name gives nullptr rather than an exception.
    EXPECT_EQ(repository.drawingCommands().create(QStringLiteral("DrawingCommandSpiral")), nullptr);
}

// A root with no children has no first child, so the default tool query throws. An empty painter
// list is returned as is.
TEST(AddInsRepository, AnAddInWithoutToolsHasNoDefaultTool) {
    struct Empty : AddIn {
        ToolsNodeDefinition getToolsNodeDefinition() const override { return {}; }
        std::vector<DrawingCommandPainterPtr> getPainters() const override { return {}; }
        void registerDrawingCommands(DrawingCommandRegistry&) const override {}
    };
    AddInsRepository repository;
    repository.add(std::make_shared<Empty>());
    EXPECT_THROW(repository.getDefaultToolsNodeDefinition(), AddInsError);
    EXPECT_TRUE(repository.getPainters().empty());
}

}  // namespace
}  // namespace zt
