#pragma once

#include <QString>
#include <QHashFunctions>
#include <QtGlobal>
#include <functional>

namespace zt {

// The identity of a docking area: a text given by the host ("watch_list") or an automatic id,
// whose text form is "area id: " and its number. An automatic id never equals a text.
class DockingId {
public:
    DockingId(QString text) : text_(std::move(text)) {}  // NOLINT: texts are ids
    DockingId(const char* text) : text_(QString::fromUtf8(text)) {}  // NOLINT
    static DockingId automatic(quint64 number);

    bool isAutomatic() const { return automatic_; }
    quint64 number() const { return number_; }
    // The text, or "area id: " and the number for an automatic id.
    QString toString() const;

    friend bool operator==(const DockingId& a, const DockingId& b) {
        return a.automatic_ == b.automatic_ && (a.automatic_ ? a.number_ == b.number_ : a.text_ == b.text_);
    }
    friend size_t qHash(const DockingId& id, size_t seed = 0) {
        return id.automatic_ ? ::qHash(id.number_, seed) : ::qHash(id.text_, seed);
    }

private:
    DockingId() = default;
    QString text_;
    quint64 number_ = 0;
    bool automatic_ = false;
};

// Numbers for automatic ids. Random 62-bit numbers by default, so that an id read back from a
// saved text as "area id: N" does not meet a new automatic id of the same number.
using DockingIdSource = std::function<quint64()>;
DockingIdSource randomDockingIds();
// A new automatic id from the default source.
DockingId newAutomaticDockingId();

}  // namespace zt
