#pragma once

#include "core/collection/ObservableList.h"

#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace zt {

// One column of a ListTableModel: its key, its header text and the value of a row for a role.
template <typename T>
struct TableColumn {
    QString id;
    QString title;
    std::function<QVariant(const T& row, int role)> value;
};

// The one table model of the application: rows of any type under column descriptors. The rows
// are set as a whole, changed in place, or follow an ObservableList, whose inserts, removals and
// updates arrive as the matching row signals so views keep their state.
template <typename T>
class ListTableModel : public QAbstractTableModel {
public:
    using Column = TableColumn<T>;

    explicit ListTableModel(std::vector<Column> columns = {}, QObject* parent = nullptr)
        : QAbstractTableModel(parent), columns_(std::move(columns)) {}

    const std::vector<Column>& columns() const { return columns_; }
    void setColumns(std::vector<Column> columns) {
        beginResetModel();
        columns_ = std::move(columns);
        endResetModel();
    }
    // The header texts changed (a new language): the views repaint their headers.
    void refreshHeader() {
        if (!columns_.empty()) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(columns_.size()) - 1);
    }

    const std::vector<T>& items() const { return items_; }
    const T& item(int row) const { return items_.at(static_cast<std::size_t>(row)); }

    void setItems(std::vector<T> items) {
        beginResetModel();
        items_ = std::move(items);
        endResetModel();
    }

    void insertItems(int position, std::vector<T> items) {
        if (items.empty()) return;
        beginInsertRows({}, position, position + static_cast<int>(items.size()) - 1);
        items_.insert(items_.begin() + position, std::make_move_iterator(items.begin()),
                      std::make_move_iterator(items.end()));
        endInsertRows();
    }

    void removeItems(int position, int count) {
        if (count <= 0) return;
        beginRemoveRows({}, position, position + count - 1);
        items_.erase(items_.begin() + position, items_.begin() + position + count);
        endRemoveRows();
    }

    void setItem(int position, T item) {
        items_.at(static_cast<std::size_t>(position)) = std::move(item);
        refreshItems(position, 1);
    }

    // One cell changed in place.
    void refreshCell(int position, int column) {
        const QModelIndex at = index(position, column);
        emit dataChanged(at, at);
    }

    // The rows changed in place: every column of them.
    void refreshItems(int first, int count) {
        if (count <= 0 || columns_.empty()) return;
        emit dataChanged(index(first, 0), index(first + count - 1, static_cast<int>(columns_.size()) - 1));
    }

    // Takes the list's content now and applies its later changes as they are announced.
    void follow(ObservableList<T>& list) {
        subscription_ = list.listen([this](const ObservableEvent<T>& event) {
            for (const auto& change : event.changes) {
                if (change.sequence <= applied_) continue;  // already in the rows taken
                applyChange(change);
                applied_ = change.sequence;
            }
        });
        applied_ = list.sequence();
        setItems(list.toList());
    }
    void stopFollowing() { subscription_.cancel(); }
    bool isFollowing() const { return subscription_.isActive(); }

    void applyChange(const ListChange<T>& change) {
        const int at = static_cast<int>(change.index);
        switch (change.kind) {
            case ListChangeKind::inserted: insertItems(at, change.items); break;
            case ListChangeKind::removed: removeItems(at, static_cast<int>(change.count())); break;
            case ListChangeKind::updated:
                std::copy(change.items.begin(), change.items.end(), items_.begin() + at);
                refreshItems(at, static_cast<int>(change.count()));
                break;
            case ListChangeKind::reset: setItems(change.items); break;
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(items_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        const Column& column = columns_[static_cast<std::size_t>(index.column())];
        if (!column.value) return {};
        return column.value(items_[static_cast<std::size_t>(index.row())], role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
        return columns_[static_cast<std::size_t>(section)].title;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    }

private:
    std::vector<Column> columns_;
    std::vector<T> items_;
    StreamSubscription subscription_;
    std::uint64_t applied_ = 0;
};

}  // namespace zt
