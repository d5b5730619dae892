#pragma once

#include "addin_default/commands/DrawingCommandGannBox.h"
#include "addin_default/commands/DrawingCommandGannFan.h"
#include "addin_default/panels/DrawingEditionPanel.h"

namespace zt {

// The Gann fan's edition panel: font size, line thickness, opacity, the ratio labels switch,
// then the nine ratio slots (active flag and colour). Its texts are the same in every language.
class GannFanEditionPanel final : public DrawingEditionPanel {
    Q_OBJECT
public:
    GannFanEditionPanel(std::shared_ptr<DrawingCommandGannFan> drawing, DialogHostPort* host, QWidget* parent = nullptr);

protected:
    QWidget* buildContent() override;

private:
    std::shared_ptr<DrawingCommandGannFan> fan_;
};

// The Gann box's edition panel: font size and text colour, grid line thickness and colour,
// opacity.
class GannBoxEditionPanel final : public DrawingEditionPanel {
    Q_OBJECT
public:
    GannBoxEditionPanel(std::shared_ptr<DrawingCommandGannBox> drawing, DialogHostPort* host, QWidget* parent = nullptr);

protected:
    QWidget* buildContent() override;

private:
    std::shared_ptr<DrawingCommandGannBox> box_;
};

}  // namespace zt
