#pragma once

#include "addin_default/commands/DrawingCommandFibonacciAbstract.h"
#include "addin_default/panels/DrawingEditionPanel.h"

namespace zt {

// The edition panel of the Fibonacci tools: text style (alignment, size), line (colour over
// thickness), opacity, the display switches with the levels format, then the fifteen level
// slots.
class FibonacciEditionPanelAbstract : public DrawingEditionPanel {
    Q_OBJECT
public:
    FibonacciEditionPanelAbstract(std::shared_ptr<DrawingCommandFibonacciAbstract> drawing, DialogHostPort* host,
                                  QWidget* parent = nullptr);

protected:
    QWidget* buildContent() override;

private:
    QWidget* styleBox();
    QWidget* alignmentToggle();
    QWidget* formatToggle();

    std::shared_ptr<DrawingCommandFibonacciAbstract> fibonacci_;
};

// The panels each Fibonacci tool returns: the shared panel on their drawing.
class FibonacciRetracementEditionPanel final : public FibonacciEditionPanelAbstract {
    Q_OBJECT
public:
    using FibonacciEditionPanelAbstract::FibonacciEditionPanelAbstract;
};

class FibonacciExtensionEditionPanel final : public FibonacciEditionPanelAbstract {
    Q_OBJECT
public:
    using FibonacciEditionPanelAbstract::FibonacciEditionPanelAbstract;
};

class FibonacciChannelEditionPanel final : public FibonacciEditionPanelAbstract {
    Q_OBJECT
public:
    using FibonacciEditionPanelAbstract::FibonacciEditionPanelAbstract;
};

}  // namespace zt
