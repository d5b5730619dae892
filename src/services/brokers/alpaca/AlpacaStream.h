#pragma once

#include "core/notices/NoticeBoard.h"
#include "core/system/Clock.h"
#include "services/brokers/alpaca/AlpacaWS.h"

#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class QWebSocket;

namespace zt {

// One market-data WebSocket of the Alpaca connector with its state. A stream the server closed
// is opened again after 1 s, then 2 s, 4 s ... at most 60 s between tries, until it is closed
// from this side; each reopened socket starts at connecting, so the next server message has it
// authenticate and subscribe again.
class AlpacaStream {
public:
    static constexpr std::chrono::milliseconds firstReopenDelay{1000};
    static constexpr std::chrono::milliseconds maxReopenDelay{60000};

    AlpacaStream(QString name, std::shared_ptr<Clock> clock);
    ~AlpacaStream();
    AlpacaStream(const AlpacaStream&) = delete;
    AlpacaStream& operator=(const AlpacaStream&) = delete;

    // Opens the socket and completes once it is ready; raises ServerException when it cannot be
    // opened. A stream already open is closed first.
    QCoro::Task<> open(QUrl url);
    // Closes the socket with the normal closure code; nothing reopens it. State: connecting.
    void close();
    bool isOpen() const;
    // Sends a text frame on the open socket; false when there is none.
    bool send(const QString& text);

    AlpacaDataStreamState state() const;
    void setState(AlpacaDataStreamState state);
    // The stream works again: the next reopening waits 1 s.
    void resetReopenDelay();

    // Each text frame the server sends.
    void setOnFrame(std::function<void(const QString& frame)> onFrame);
    // Where a socket that ended is told, with the text, until the stream streams again or is
    // closed; none: nothing is told.
    void setNotices(std::shared_ptr<NoticeBoard> notices, QString lostText);
    const QString& name() const;

    // What the socket's handlers and timers share with the stream; they hold it weakly.
    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace zt
