#pragma once

#include "addin_default/commands/DrawingCommandPitchfork.h"
#include "addin_default/panels/DrawingEditionPanel.h"

namespace zt {

// The pitchfork's edition panel: background and one-colour switches, median line (colour,
// thickness), opacity, then the fifteen level slots. Its texts are the same in every language.
class PitchforkEditionPanel final : public DrawingEditionPanel {
    Q_OBJECT
public:
    PitchforkEditionPanel(std::shared_ptr<DrawingCommandPitchfork> drawing, DialogHostPort* host,
                          QWidget* parent = nullptr);

protected:
    QWidget* buildContent() override;

private:
    std::shared_ptr<DrawingCommandPitchfork> pitchfork_;
};

}  // namespace zt
