/*
 * Drives a Node.js child process through its standard input and output, one request at a time.
 * evaluate and loadLibrary go through runLocked, which holds the async mutex and replaces a
 * missing or ended child. It replays remembered libraries when a restart marked them pending, then
 * calls exchange. exchange writes the encoded request and builds the reply from text that
 * readStandardOutput queues. It wakes on outputArrived until the reply completes, output
 * overflows, the child ends or the deadline passes. Each launch clears the output counters, the
 * queue and the decoders, and marks the child fresh.
 */
#include "core/js_engine/JSRuntimeAsyncNative.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QPointer>
#include <qcoro/qcorosignal.h>
#include <stdexcept>

#include "core/js_engine/NodeLocator.h"
#include "core/js_engine/NodeProtocol.h"

namespace zt {

namespace {

// The failure text when start has not run, when the runtime was destroyed during the lock wait, or
// when the child is not running as a request is written.
const QString notConnected = QStringLiteral("stdio is not connected");

// Rounds up, so 0.4 ms left waits 1 ms instead of being cut to 0.
std::chrono::milliseconds remainingOf(const QDeadlineTimer& deadline) {
    return std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
}

}  // namespace

JSRuntimeAsync::JSRuntimeAsync(JsAsyncOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

JSRuntimeAsync::~JSRuntimeAsync() { stopProcess(); }

qint64 JSRuntimeAsync::processId() const {
    return nodeProcess_ && nodeProcess_->state() == QProcess::Running ? nodeProcess_->processId()
                                                                      : 0;
}

// started_ is set only after launch returns, so a launch that throws leaves the runtime unstarted
// and a later start tries again.
QCoro::Task<> JSRuntimeAsync::start() {
    if (!started_) {
        launch();
        started_ = true;
    }
    co_return;
}

void JSRuntimeAsync::launch() {
    // A given nodePath is used as it stands; otherwise NodeLocator resolves one, and an empty
    // result makes start throw.
    const QString path = options_.nodePath.isEmpty() ? NodeLocator::resolve() : options_.nodePath;
    if (path.isEmpty())
        throw std::runtime_error("Node.js was found neither beside the application nor on the system path");

    auto* process = new QProcess(this);
    process->setProgram(path);
    process->setArguments({QStringLiteral("-e"), NodeProtocol::bootstrapScript()});
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Each handler checks that its process is still the current one, so signals of a replaced
    // child are ignored.
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        if (process == nodeProcess_) readStandardOutput();
    });
    connect(process, &QProcess::readyReadStandardError, this, [this, process] {
        if (process == nodeProcess_) readStandardError();
    });
    // The child's end also posts outputArrived, so a request waiting in exchange wakes and sees
    // that the process stopped.
    connect(process, &QProcess::finished, this, [this, process] {
        if (process == nodeProcess_)
            QMetaObject::invokeMethod(this, &JSRuntimeAsync::outputArrived, Qt::QueuedConnection);
    });

    // Cleared before the start, so nothing left from a former child is read as part of the new
    // one's reply.
    outputQueue_.clear();
    outputLength_ = 0;
    outputOverflow_ = false;
    outputFailure_.clear();
    stdoutDecoder_.resetState();
    stderrDecoder_.resetState();
    nodeProcess_ = process;
    // The first request this child serves gets the start-up allowance added to its deadline.
    freshChild_ = true;
    process->start();
    // Starting is a fork and exec: over in moments, and failures show at once.
    if (!process->waitForStarted(30000)) {
        const QString reason = process->errorString();
        stopProcess();
        throw std::runtime_error(
            QStringLiteral("Could not start Node.js (%1): %2").arg(path, reason).toStdString());
    }
}

// nodeProcess_ is cleared first, so the handlers' identity checks already fail. The connections
// are then cut, a running child is killed and awaited for up to 5 seconds, and the object is
// deleted from the event loop.
void JSRuntimeAsync::stopProcess() {
    if (!nodeProcess_) return;
    QProcess* process = nodeProcess_;
    nodeProcess_ = nullptr;
    disconnect(process, nullptr, this, nullptr);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
    }
    process->deleteLater();
}

void JSRuntimeAsync::restart() {
    stopProcess();
    // Libraries are replayed on the next request only if some were loaded. A launch that throws
    // skips the restarted signal.
    librariesPending_ = !libraries_.isEmpty();
    launch();
    emit restarted();
}

void JSRuntimeAsync::readStandardOutput() {
    // A decoding error fails the current reply, and the reset lets later output decode afresh.
    const QString text = stdoutDecoder_(nodeProcess_->readAllStandardOutput());
    if (stdoutDecoder_.hasError()) {
        outputFailure_ = QStringLiteral("The script process wrote malformed UTF-8");
        stdoutDecoder_.resetState();
    }
    outputLength_ += text.size();
    // The limit leaves room for the end marker besides the reply itself. Once it is passed, the
    // waiting exchange, or else the next request, replaces the stopped child.
    if (outputLength_ > options_.maxReplyLength + NodeProtocol::endResponseMarker.size()) {
        // Nothing more of it is kept: the child is stopped and replaced.
        outputOverflow_ = true;
        outputQueue_.clear();
        stopProcess();
    } else if (!text.isEmpty()) {
        outputQueue_.push_back(text);
    }
    // Waiting requests wake up from the event loop, not inside the process's own signal.
    QMetaObject::invokeMethod(this, &JSRuntimeAsync::outputArrived, Qt::QueuedConnection);
}

void JSRuntimeAsync::readStandardError() {
    QString text = stderrDecoder_(nodeProcess_->readAllStandardError());
    while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    if (!text.isEmpty()) qWarning().noquote() << QStringLiteral("Error: ") + text;
}

QString JSRuntimeAsync::nextId() {
    // Ids follow the clock but rise strictly: a clock reading 1000 on three calls gives 1000, 1001
    // and 1002, and a clock that goes back still gives lastId_ + 1.
    const qint64 now =
        options_.clockMs ? options_.clockMs() : QDateTime::currentMSecsSinceEpoch();
    lastId_ = std::max(now, lastId_ + 1);  // two requests in one millisecond stay apart
    return QString::number(lastId_);
}

QCoro::Task<JsEvaluationResult> JSRuntimeAsync::evaluate(QString code, bool isAsync, Json args) {
    // Makes the code the body of an async arrow function that is called at once, so a return
    // statement in it gives the result.
    if (isAsync) code = QStringLiteral("(async () => {") + code + QStringLiteral("})()");
    co_return co_await runLocked(QStringLiteral("eval"), std::move(code), std::move(args));
}

QCoro::Task<JsEvaluationResult> JSRuntimeAsync::loadLibrary(QString code) {
    co_return co_await runLocked(QStringLiteral("loadLibrary"), std::move(code), nullptr);
}

QCoro::Task<JsEvaluationResult> JSRuntimeAsync::runLocked(QString command, QString code,
                                                          Json args) {
    // Watches the object across the lock wait, so a runtime destroyed meanwhile ends the request
    // with notConnected instead of touching its members.
    QPointer<JSRuntimeAsync> self(this);
    AsyncMutex::Guard guard = co_await lock_.lock();
    if (!self) co_return JsEvaluationResult::failure(notConnected);
    try {
        if (!started_) co_return JsEvaluationResult::failure(notConnected);
        // Replaces a child stopped for overflow or one that ended on its own before this request
        // is written.
        if (!nodeProcess_ || nodeProcess_->state() != QProcess::Running) restart();
        if (librariesPending_) {
            librariesPending_ = false;
            // Iterates over a copy of the list and stops at the first library that fails,
            // returning its result.
            for (const QString& library : QStringList(libraries_)) {
                JsEvaluationResult loaded =
                    co_await exchange(QStringLiteral("loadLibrary"), library, nullptr);
                if (loaded.isError) co_return loaded;
            }
        }
        JsEvaluationResult result = co_await exchange(command, code, args);
        // Only a library that loaded without error is remembered, and only once, for replay into
        // later children.
        if (command == QStringLiteral("loadLibrary") && !result.isError &&
            !libraries_.contains(code))
            libraries_ << code;
        co_return result;
    } catch (const std::exception& e) {
        co_return JsEvaluationResult::failure(QString::fromUtf8(e.what()));
    } catch (...) {
        co_return JsEvaluationResult::failure(QStringLiteral("The script request failed"));
    }
}

QCoro::Task<JsEvaluationResult> JSRuntimeAsync::exchange(QString command, QString code,
                                                         Json args) {
    // Each exchange starts from empty output state, so text an idle child wrote earlier is not
    // taken as this reply.
    const QString id = nextId();
    outputQueue_.clear();
    outputLength_ = 0;
    outputOverflow_ = false;
    outputFailure_.clear();
    // With the defaults, a fresh child's first request gets 60000 + 10000 = 70000 ms; later ones
    // get 60000 ms.
    QDeadlineTimer deadline(options_.requestTimeout +
                            (freshChild_ ? options_.startupAllowance : std::chrono::milliseconds{0}));

    // The child is checked before each piece, since it can end between writes.
    for (const QByteArray& piece : NodeProtocol::encodeRequest(id, command, code, args)) {
        if (!nodeProcess_ || nodeProcess_->state() != QProcess::Running)
            co_return JsEvaluationResult::failure(notConnected);
        nodeProcess_->write(piece);
    }

    NodeProtocol::ReplyAssembler reply;
    while (true) {
        // Chunks go into the assembler only until the reply is complete; any that remain are
        // dropped after the loop.
        while (!outputQueue_.empty() && !reply.isComplete()) {
            reply.append(outputQueue_.front());
            outputQueue_.pop_front();
        }
        if (reply.isComplete()) break;
        // readStandardOutput already stopped the child; the restart launches its replacement
        // before the failure returns.
        if (outputOverflow_) {
            restart();
            co_return JsEvaluationResult::failure(
                QStringLiteral("The script process's reply is longer than %1 characters; the process was restarted")
                    .arg(options_.maxReplyLength));
        }
        // Checked after the queue is drained, so a child that wrote its whole reply and then
        // exited still answers.
        if (!nodeProcess_ || nodeProcess_->state() != QProcess::Running)
            co_return JsEvaluationResult::failure(
                QStringLiteral("The script process ended before it answered"));
        // The child is restarted so a late answer cannot land in the next request's frame.
        if (deadline.hasExpired()) {
            restart();
            co_return JsEvaluationResult::failure(
                QStringLiteral("The script process did not answer within %1 ms and was restarted")
                    .arg(options_.requestTimeout.count()));
        }
        // Waits for outputArrived or the time left, then loops to check output, overflow, the
        // child and the deadline again.
        co_await qCoro(this, &JSRuntimeAsync::outputArrived, remainingOf(deadline));
    }
    // A completed exchange ends the start-up allowance for this child.
    freshChild_ = false;
    outputQueue_.clear();  // anything after the end marker is not part of any reply
    outputLength_ = 0;     // the output of an idle child counts from here
    // Bytes that were not UTF-8 fail this reply only: its end marker was awaited, so the
    // next request starts on a frame of its own.
    if (!outputFailure_.isEmpty()) co_return JsEvaluationResult::failure(outputFailure_);
    co_return NodeProtocol::decodeReply(reply.reply(), id);
}

}  // namespace zt
