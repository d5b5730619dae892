#pragma once

#include <QString>

namespace zt {

// The system clipboard as plain text. Both operations may raise when the clipboard cannot be
// reached.
class TextClipboard {
public:
    virtual ~TextClipboard() = default;
    // The text held; empty when there is none.
    virtual QString text() = 0;
    virtual void setText(const QString& text) = 0;
};

// The desktop's clipboard, through the application's.
class SystemTextClipboard final : public TextClipboard {
public:
    QString text() override;
    void setText(const QString& text) override;
};

}  // namespace zt
