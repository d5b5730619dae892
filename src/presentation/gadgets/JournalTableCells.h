#pragma once

#include "presentation/theming/LocalizedText.h"
#include "presentation/theming/TextStyle.h"
#include "presentation/widgets/datatable/ExtCell.h"
#include "presentation/widgets/datatable/ExtDataTableTypes.h"

#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace zt {

// The three text looks of the journal tables: the row's colour, the candle up colour and the
// candle down colour, all in the default table text style.
enum class JournalCellTone { normal, up, down };

TextStyle journalCellStyle(JournalCellTone tone, const QColor& rowColor);
QColor journalToneColor(JournalCellTone tone, const QColor& rowColor);
JournalCellTone journalSignTone(double value);
// A start-aligned text cut with an ellipsis; shown as plain text whatever it holds.
ExtCellPtr journalTextCell(QString text, JournalCellTone tone, const QColor& rowColor);
// An amount without trailing zeros, after the symbol and a blank when given ("$ 12.5").
QString journalAmountText(double value, const QString& symbol = {});

// Three-way comparisons of sort keys.
int journalCompareNumbers(double a, double b);
int journalCompareTexts(const QString& a, const QString& b);

// Widens the columns whose title would not fit its box in the widget's language (the header's
// text style and row padding), so no title is cut; narrower titles keep their width.
void journalFitColumnTitles(std::vector<ExtDataColumnPtr>& columns, const QWidget* context);

class ClickableItem;
class TextView;

// The journal gadgets' frame: an inner gap of 10 px, a header row (the title in the chart text
// style of 16 px bold, free space, then the tools), and a gap of 25 px above the content. The
// layout is the gadget's own (its content is added after these).
TextView* journalGadgetFrame(QWidget* gadget, LocalizedText title, QWidget* tools = nullptr);

// A strip of toggle buttons (one toggle group each), 2 px apart; `toggled` says which show as
// toggled, `onTap` gets the button's position.
QWidget* journalToggleStrip(const std::vector<LocalizedText>& texts, const std::function<bool(int)>& toggled,
                            const std::function<void(int)>& onTap, std::vector<ClickableItem*>* buttons = nullptr);

}  // namespace zt
