#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>

#include "core/async/AsyncMutex.h"
#include "core/js_engine/IJSRuntime.h"

namespace zt {

struct JsAsyncOptions {
    // The Node.js executable; empty: found beside the application, then on the system path.
    QString nodePath;
    // How long one request may wait for its reply before the child is restarted.
    std::chrono::milliseconds requestTimeout{60000};
    // Added to the timeout of the first request a new child serves: Node's own start-up, which a
    // busy machine can stretch well beyond a short request timeout.
    std::chrono::milliseconds startupAllowance{10000};
    // Milliseconds since the epoch, used for request ids (the system clock when empty).
    std::function<qint64()> clockMs;
    // The most output (in characters) the child may write for one request, or while idle; more
    // fails the request and the child is replaced. Market lists run to a few megabytes.
    qsizetype maxReplyLength = 64 * 1024 * 1024;
};

// Runs code in a Node.js child process, one request at a time. A request that gets no reply
// within the request timeout, or a reply longer than the reply limit, fails and the child is
// replaced; a child that ended (or wrote too much while idle) is replaced at the next request.
// A replaced child gets the loaded libraries again before its next request; other state of the
// old child is gone (see `restarted`).
class JSRuntimeAsync : public QObject, public IJSRuntimeAsync {
    Q_OBJECT
public:
    explicit JSRuntimeAsync(JsAsyncOptions options = {}, QObject* parent = nullptr);
    ~JSRuntimeAsync() override;

    QCoro::Task<> start() override;
    QCoro::Task<JsEvaluationResult> evaluate(QString code, bool isAsync = false,
                                             Json args = nullptr) override;
    QCoro::Task<JsEvaluationResult> loadLibrary(QString code) override;

    // The running child's process id (0 when none).
    qint64 processId() const;

signals:
    // The child was replaced; globals that code (not libraries) defined are gone.
    void restarted();
    // Output or the end of the child arrived (internal wake-up of a waiting request).
    void outputArrived();

private:
    QCoro::Task<JsEvaluationResult> runLocked(QString command, QString code, Json args);
    QCoro::Task<JsEvaluationResult> exchange(QString command, QString code, Json args);
    void launch();
    void restart();
    void stopProcess();
    QString nextId();
    void readStandardOutput();
    void readStandardError();

    JsAsyncOptions options_;
    QProcess* nodeProcess_ = nullptr;
    std::deque<QString> outputQueue_;
    // Characters the child wrote since the current request started (or the last one ended).
    qsizetype outputLength_ = 0;
    bool outputOverflow_ = false;
    QString outputFailure_;
    QStringDecoder stdoutDecoder_{QStringDecoder::Utf8};
    QStringDecoder stderrDecoder_{QStringDecoder::Utf8};
    AsyncMutex lock_;
    QStringList libraries_;
    bool librariesPending_ = false;
    bool freshChild_ = false;  // no request has completed in the running child yet
    bool started_ = false;
    qint64 lastId_ = 0;
};

}  // namespace zt
