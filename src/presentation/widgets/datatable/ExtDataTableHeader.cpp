/*
 * Builds and lays out a data table's header as a row of column groups. Each group holds a
 * reorderable title box, optionally a sort arrow, a resize handle and a text filter field.
 * ExtDataTableHeader::rebuild reuses the existing groups by column, creates missing ones through
 * the table's cell builder, refreshes their arrows and filters, then places them left to right. A
 * title box can be dragged by a floating copy and dropped on another title box, which asks the
 * table to move the column. Group presses either resize the column near its right end or count as
 * a header tap. Width changes, drops and taps are all sent back to the ExtendedDataTable, which
 * owns the columns.
 */
#include "presentation/widgets/datatable/ExtDataTableHeader.h"

#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/Icons.h"
#include "presentation/widgets/datatable/ExtCellBuilder.h"
#include "presentation/widgets/datatable/ExtFilterTextController.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <cmath>

namespace zt {

namespace {

constexpr double groupGap = 5;

// The filter field under a text column's title (small, no label), bound to the column's
// filter text.
QWidget* makeFilterField(ExtFilterTextController& filter, QWidget* parent) {
    // QPointer makes the onChanged lambda do nothing once the controller is destroyed, since the
    // field may outlive it.
    QPointer<ExtFilterTextController> target(&filter);
    ExtendedTextFieldOptions options;
    options.size = ExtendedTextFieldSize::small;
    options.onChanged = [target](const QString& text) {
        if (target) target->setText(text);
    };
    // The field starts with the controller's current text, so a rebuilt header shows the filter
    // already typed.
    auto* field = new ExtendedTextField(filter.text(), LocalizedText(), std::move(options), parent);
    return field;
}

// The height is clamped to 1–17 px: a field hinting 24 gets 17, and a missing field gets 0.
int fieldHeight(QWidget* field) { return field ? std::min(17, std::max(1, field->sizeHint().height())) : 0; }

// The copy of a title box that follows the pointer, on the level3 panel's box.
class ColumnDragCopy : public QWidget {
public:
    ColumnDragCopy(const QPixmap& picture, const PanelThemeData& level3, const ApplicationThemeData& app, QWidget* parent)
        : QWidget(parent), picture_(picture), level3_(level3), app_(app) {
        // The copy ignores the mouse, so the moves and the release keep going to the cell that
        // started the drag.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The size is taken from the grabbed picture in device-independent pixels, so on high-DPI
        // screens the copy matches the cell's logical size.
        resize(picture.deviceIndependentSize().toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintPanelBox(painter, QRectF(rect()), level3_, app_);
        painter.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
    const PanelThemeData& level3_;
    const ApplicationThemeData& app_;
};

}  // namespace

// ---- ReorderableColumnCell ----

ReorderableColumnCell::ReorderableColumnCell(ExtDataColumnPtr column, QWidget* title, DropCallback onDrop,
                                             QWidget* parent)
    : ThemedWidget(parent), column_(std::move(column)), title_(title), onDrop_(std::move(onDrop)) {
    // The object name is "T_" followed by the column id, which makes each title box findable by
    // id.
    setObjectName(QStringLiteral("T_") + column_->id);
    title_->setParent(this);
    // The title widget is transparent to the mouse, so presses on the text reach this cell and can
    // start a drag or a tap.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

ReorderableColumnCell::~ReorderableColumnCell() { delete copy_; }  // a drag cut short by a rebuild

void ReorderableColumnCell::setArrow(std::optional<bool> ascending) {
    // Changing the arrow changes the room left for the title, so the title is placed again before
    // repainting.
    arrow_ = ascending;
    placeTitle();
    update();
}

IconData ReorderableColumnCell::arrowIcon() const {
    if (!arrow_) return {};
    return *arrow_ ? Icons::arrowDownward : Icons::arrowUpward;
}

int ReorderableColumnCell::titleHeight() const {
    return std::max(title_->sizeHint().height(), arrow_ ? static_cast<int>(arrowSize) : 0);
}

void ReorderableColumnCell::placeTitle() {
    // The title keeps its natural width, cut to leave room for the arrow right after it.
    const int arrow = arrow_ ? static_cast<int>(arrowSize) : 0;
    const QSize hint = title_->sizeHint();
    // An invalid size hint falls back to the title's minimum width.
    const int natural = hint.isValid() ? hint.width() : title_->minimumWidth();
    // The title's natural width is clamped to the room left of the arrow. For example, a title 120
    // wide in a cell 100 wide with the arrow shown gets 100 minus the arrow size.
    title_->setGeometry(0, 0, std::clamp(natural, 0, std::max(0, width() - arrow)), height());
}

void ReorderableColumnCell::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    placeTitle();
}

void ReorderableColumnCell::paintEvent(QPaintEvent*) {
    if (!arrow_) return;
    QPainter painter(this);
    // QRect::right() is left + width − 1, so the + 1 puts the arrow directly after the title's
    // last pixel.
    const QRectF box(title_->geometry().right() + 1, (height() - arrowSize) / 2, arrowSize, arrowSize);
    paintIcon(painter, arrowIcon(), box, arrowSize,
              ThemeManager::defaultTextStyle().qcolor());
}

void ReorderableColumnCell::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    pressed_ = true;
    pressPoint_ = event->position();
}

void ReorderableColumnCell::mouseMoveEvent(QMouseEvent* event) {
    // Only movable columns can be dragged; a press on a fixed column can still end as a tap.
    if (!pressed_ || !(event->buttons() & Qt::LeftButton) || !column_->movable) return;
    // The copy is created once, after the pointer has moved the platform's drag distance
    // (Manhattan length) since the press. Smaller moves still end as a tap.
    if (!copy_ && (event->position() - pressPoint_).manhattanLength() >= QApplication::styleHints()->startDragDistance()) {
        const PanelThemeData& level3 = ApplicationTheme::panelOf(this, PanelThemeLevel::level3);
        // The copy is a snapshot from grab(), parented to the top-level window so it can float
        // above every other header cell.
        copy_ = new ColumnDragCopy(grab(), level3, ApplicationTheme::of(this), window());
        copy_->show();
        copy_->raise();
    }
    if (copy_) moveCopy(event->globalPosition());
}

void ReorderableColumnCell::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    event->accept();
    pressed_ = false;
    // A release with no copy means no drag started, so it is a tap, for example a request to sort
    // by this column.
    if (!copy_) {
        emit tapped();
        return;
    }
    delete copy_;
    // The cell under the pointer is looked up at release time; a drop outside every title box does
    // nothing.
    if (ReorderableColumnCell* target = targetAt(event->globalPosition())) target->acceptDrop(column_.get());
}

void ReorderableColumnCell::acceptDrop(const ExtDataColumn* dragged) {
    // The target's movability is checked here, while the dragged column was checked when the drag
    // started.
    if (!column_->movable) return;  // fixed columns keep their places
    try {
        if (onDrop_) onDrop_(dragged, column_.get());
    } catch (const std::exception& error) {
        // Errors from the move are logged instead of escaping the event handler.
        LogService::error(error, QStringLiteral("Moving a table column"));
    }
}

void ReorderableColumnCell::moveCopy(const QPointF& globalPosition) {
    // Subtracting the press point keeps the grabbed spot of the copy under the pointer, instead of
    // snapping its corner to it.
    const QPointF anchor = globalPosition - pressPoint_;  // the copy is held where it was grabbed
    copy_->move(copy_->parentWidget()->mapFromGlobal(anchor).toPoint());
}

ReorderableColumnCell* ReorderableColumnCell::targetAt(const QPointF& globalPosition) const {
    QWidget* top = window();
    // childAt finds the deepest widget under the point, and the loop walks up its parents to the
    // enclosing title box, if there is one.
    for (QWidget* w = top->childAt(top->mapFromGlobal(globalPosition).toPoint()); w; w = w->parentWidget())
        if (auto* cell = qobject_cast<ReorderableColumnCell*>(w)) return cell;
    return nullptr;
}

// ---- ExtColumnHeaderGroup ----

ExtColumnHeaderGroup::ExtColumnHeaderGroup(ExtendedDataTable* table, ExtDataColumnPtr column, QWidget* headerCell,
                                           QWidget* parent)
    : QWidget(parent), table_(table), column_(std::move(column)) {
    // The object name is "C_" followed by the column id.
    setObjectName(QStringLiteral("C_") + column_->id);
    // Mouse tracking lets mouseMoveEvent switch the resize cursor while no button is pressed.
    setMouseTracking(true);
    titleBox_ = new ReorderableColumnCell(
        column_, headerCell,
        [table](const ExtDataColumn* dragged, const ExtDataColumn* target) { table->moveColumn(dragged, target); },
        this);
    // Taps on the title box and non-drag presses on the group both end in headerTapped.
    connect(titleBox_, &ReorderableColumnCell::tapped, this, [this] { table_->headerTapped(*column_); });
}

QRectF ExtColumnHeaderGroup::handleRect() const {
    if (!column_->resizable) return {};
    const double box = column_->width - handleWidth;
    // rowWidth is the title box width (0 when the handle is wider than the column) plus the
    // handle. The row is centred in the group, and the handle sits right after the box.
    const double rowWidth = (box >= 0 ? box : 0) + handleWidth;
    const double left = (size_.width() - rowWidth) / 2;
    return QRectF(left + (box >= 0 ? box : 0), 0, handleWidth, rowHeight_);
}

void ExtColumnHeaderGroup::ensureField() {
    if (field_) return;
    // The controller is created on the column itself, so the filter text survives the group being
    // destroyed and rebuilt.
    if (!column_->filterController) column_->filterController = std::make_shared<ExtFilterTextController>();
    field_ = makeFilterField(*column_->filterController, this);
    // Every filter text change is reported to the table, which then re-filters its rows.
    connect(column_->filterController.get(), &ExtFilterTextController::textChanged, this,
            [this] { table_->filterTextChanged(); });
    field_->show();
}

void ExtColumnHeaderGroup::refresh(bool withArrow, bool ascending, bool withFilter) {
    // std::nullopt hides the arrow; otherwise the value tells the title box which arrow icon to
    // draw.
    titleBox_->setArrow(withArrow ? std::optional<bool>(ascending) : std::nullopt);
    // Hovering the title box shows this tooltip because its title passes the hover on to the
    // group.
    setToolTip(column_->tooltip.resolve(this));  // the title box passes the hover on to the group
    const double boxWidth = column_->resizable ? column_->width - handleWidth : column_->width;
    // A resizable column narrower than its handle leaves a negative box width; its title box is
    // then hidden and only the handle remains.
    const bool hasBox = boxWidth >= 0;
    hasBox_ = hasBox;
    // The row is at least as tall as the arrow, even when no arrow is shown.
    rowHeight_ = std::max(titleBox_->titleHeight(), static_cast<int>(ReorderableColumnCell::arrowSize));
    const double rowWidth = (hasBox ? boxWidth : 0) + (column_->resizable ? handleWidth : 0);

    // The field is created lazily and never removed afterwards, so its typed text and focus
    // survive later refreshes.
    if (withFilter && column_->filterType == ExtDataFilterType::text) ensureField();
    const double fieldWidth = field_ ? std::max(0.0, column_->width - 16) : 0;
    const double total = std::max(rowWidth, fieldWidth);
    // The title row and the field are both centred in the wider of the two. For a 100-wide,
    // non-resizable column with a filter, the field is 84 wide, total is 100, the row starts at 0
    // and the field at 8.
    const double rowLeft = (total - rowWidth) / 2;

    titleBox_->setVisible(hasBox);
    if (hasBox) titleBox_->setGeometry(QRectF(rowLeft, 0, boxWidth, rowHeight_).toRect());
    int height = static_cast<int>(rowHeight_);
    if (field_) {
        const int h = fieldHeight(field_);
        field_->setGeometry(QRectF((total - fieldWidth) / 2, rowHeight_ + fieldGap, fieldWidth, h).toRect());
        height += static_cast<int>(fieldGap) + h;
    }
    // size_ is kept for the header's layout through groupSize, not applied to the widget here.
    size_ = QSize(static_cast<int>(std::lround(total)), height);
    update();
}

void ExtColumnHeaderGroup::paintEvent(QPaintEvent*) {
    if (!column_->resizable) return;
    // The handle: two short vertical lines.
    QPainter painter(this);
    QColor color = ThemeManager::defaultTextStyle().qcolor();
    color.setAlphaF(0.7f);
    painter.setPen(QPen(color, 1));
    const QRectF handle = handleRect();
    const double top = handle.center().y() - 4, bottom = handle.center().y() + 4;
    // Snapping to a pixel centre with + 0.5 makes the 1-px lines crisp. The two lines sit 3 px
    // apart around the handle's centre and are 8 px tall.
    const double x = std::floor(handle.center().x()) + 0.5;
    painter.drawLine(QPointF(x - 1.5, top), QPointF(x - 1.5, bottom));
    painter.drawLine(QPointF(x + 1.5, top), QPointF(x + 1.5, bottom));
}

void ExtColumnHeaderGroup::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    pressed_ = true;
    moved_ = false;
    pressGlobal_ = event->globalPosition();
    // The starting width is saved so each move sets the width from the press-time value plus the
    // total offset, not cumulatively.
    startWidth_ = column_->width;
    // Only a drag that starts near the right end changes the width; all of the handle is.
    const double rowLeft = handleRect().isNull() ? 0 : handleRect().right() - column_->width;
    // Resizing starts only for resizable columns pressed in the last 24 px of the row. For a
    // column 100 wide, a press 80 px into the row counts (80 > 76), while a press 70 px in does
    // not.
    table_->header()->setResizing(column_->resizable && event->position().x() - rowLeft > column_->width - 24);
}

void ExtColumnHeaderGroup::mouseMoveEvent(QMouseEvent* event) {
    setCursor(handleRect().contains(event->position()) ? Qt::SplitHCursor : Qt::ArrowCursor);
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    const double dx = event->globalPosition().x() - pressGlobal_.x();
    // Moves under the drag distance are ignored until the first move passes it; after that every
    // move updates the width.
    if (!moved_ && std::abs(dx) < QApplication::styleHints()->startDragDistance()) return;
    moved_ = true;
    if (table_->header()->isResizing()) table_->setColumnWidth(*column_, startWidth_ + dx);
}

void ExtColumnHeaderGroup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    event->accept();
    pressed_ = false;
    // Resizing is cleared on every left release, so no other group continues a finished resize.
    table_->header()->setResizing(false);
    // A press-release without movement counts as a header tap, even when it started in the resize
    // zone.
    if (!moved_) table_->headerTapped(*column_);
}

// ---- ExtDataTableHeader ----

ExtDataTableHeader::ExtDataTableHeader(ExtendedDataTable* table, QWidget* parent)
    : ThemedWidget(parent), table_(table), spacer_(new QWidget(this)) {
    // The spacer at the left edge is named "DH".
    spacer_->setObjectName(QStringLiteral("DH"));
    // The header takes all the width it is given and only the height from sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

ExtColumnHeaderGroup* ExtDataTableHeader::group(const QString& id) const {
    for (ExtColumnHeaderGroup* g : groups_)
        if (g->column()->id == id) return g;
    return nullptr;
}

std::vector<QWidget*> ExtDataTableHeader::filterFields() const {
    std::vector<QWidget*> out;
    for (ExtColumnHeaderGroup* g : groups_)
        if (g->filterField()) out.push_back(g->filterField());
    return out;
}

void ExtDataTableHeader::rebuild() {
    const auto& controller = table_->controller();
    const auto& columns = controller.columns();
    // At least one text-filter column turns on the filter row for the refresh below.
    const bool anyFilter = std::any_of(columns.begin(), columns.end(),
                                       [](const auto& c) { return c->filterType == ExtDataFilterType::text; });
    std::vector<ExtColumnHeaderGroup*> next;
    for (const auto& column : columns) {
        // Groups are matched by column pointer, so a column kept across rebuilds keeps its group,
        // title and filter field.
        auto it = std::find_if(groups_.begin(), groups_.end(), [&](auto* g) { return g->column() == column; });
        ExtColumnHeaderGroup* g = nullptr;
        if (it != groups_.end()) {
            g = *it;
            // Matched groups are removed from groups_, so whatever remains after the loop belongs
            // to columns that are gone.
            groups_.erase(it);
        } else {
            QWidget* cell = table_->cellBuilder().buildHeaderCell(*column);
            // Columns whose builder returns no header cell get neither a group nor a gap in the
            // layout.
            if (!cell) continue;  // no header cell: no group and no gap
            g = new ExtColumnHeaderGroup(table_, column, cell, this);
            g->show();
        }
        // The arrow is shown only when the table sorts with a comparator and this column is the
        // sort column.
        const bool sortColumn = controller.hasComparator() && column->id == controller.sortColumnId();
        g->refresh(sortColumn, controller.ascending(), anyFilter);
        next.push_back(g);
    }
    // Stale groups are deleted only after all new ones exist, and groups_ then holds the groups in
    // column order.
    for (ExtColumnHeaderGroup* stale : groups_) delete stale;
    groups_ = std::move(next);

    QWidget* right = table_->options().headerRightContent;
    // The right-hand content is reparented once; later rebuilds find it already a child and leave
    // it alone.
    if (right && right->parentWidget() != this) {
        right->setParent(this);
        right->show();
    }
    right_ = right;
    placeChildren();
    updateGeometry();
}

void ExtDataTableHeader::placeChildren() {
    // The leading spacer is 5 px wide for tables with a comparator and 16 px otherwise.
    const int spacerWidth = table_->controller().hasComparator() ? 5 : 16;
    int x = spacerWidth;
    int height = 0;
    for (ExtColumnHeaderGroup* g : groups_) {
        const QSize size = g->groupSize();
        g->setGeometry(x, 0, size.width(), size.height());
        // Groups follow each other with a 5-px gap. With a 16-px spacer and groups 100 and 60
        // wide, the groups start at 16 and 121 and the right content at 186.
        x += size.width() + static_cast<int>(groupGap);
        height = std::max(height, size.height());
    }
    if (right_) {
        const int h = right_->sizeHint().height();
        // The right content fills whatever width is left after the last group, never less than 0.
        right_->setGeometry(x, 0, std::max(0, width() - x), h);
        height = std::max(height, h);
    }
    spacer_->setGeometry(0, 0, spacerWidth, height);
    // updateGeometry is called only when the height changes, since sizeHint reports only height_.
    if (height != height_) {
        height_ = height;
        updateGeometry();
    }
}

// A width of 0 leaves the width entirely to the parent's layout.
QSize ExtDataTableHeader::sizeHint() const { return {0, height_}; }

void ExtDataTableHeader::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    // The right content's width depends on the header width, so a resize lays out the children
    // again.
    placeChildren();
}

}  // namespace zt
