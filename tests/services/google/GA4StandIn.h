/*
 * Runs a local Measurement Protocol collection endpoint and builds the analytics service's
 * dependencies against it, so a test can send events and then read back what arrived.
 * dependencies() points the service's collect URL at the server and hands it the shared fake clock
 * and a secret taken from apiSecret whenever the service asks for one. The server keeps requests
 * in arrival order. waitForRequests pumps the event loop until enough have arrived, and body,
 * params and serverValue read one back by its index. schemaErrors checks a body against a JSON
 * schema by running a node process.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrlQuery>
#include <memory>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include "core/http/DefaultHttpClient.h"
#include "services/google/DeviceIdProvider.h"
#include "services/google/GA4Service.h"
#include "services/settings/SettingsStore.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"

namespace zt::test {

// A Measurement Protocol collection endpoint on 127.0.0.1 and the analytics service pointed at
// it, with a secret that holds the query's own characters.
struct GA4StandIn {
    static constexpr const char* measurementId = "G-7Q2W4E6R8T";
    static inline const QString secret = QStringLiteral("k9&Zp+q/R=s_t-Uv%w1yX2");

    LocalHttpServer server;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    QString apiSecret = secret;

    GA4Service::Dependencies dependencies(SettingsStore& settings) {
        GA4Service::Dependencies deps;
        deps.http = std::make_shared<DefaultHttpClient>();
        deps.settings = &settings;
        deps.config.collectUrl = server.url(QString());
        deps.config.measurementId = QLatin1String(measurementId);
        // A copy: GCC 12 moves a captured member named in co_return.
        deps.apiSecret = [this]() -> QCoro::Task<std::optional<QString>> {
            const QString copy = apiSecret;
            co_return copy;
        };
        deps.clock = clock;
        deps.devices = std::make_shared<DeviceIdProvider>(settings);
        deps.userAgent = "ZentrelTrading/test (linux)";
        return deps;
    }

    // A query value as a server reads it: "+" is a space, then percent-decoding.
    static QString serverValue(const QByteArray& target, const QString& key) {
        // When the target has no '?', indexOf gives -1 and mid(0) treats the whole target as the
        // query.
        const QByteArray query = target.mid(target.indexOf('?') + 1);
        for (const QByteArray& pair : query.split('&')) {
            const qsizetype equal = pair.indexOf('=');
            if (QString::fromUtf8(pair.left(equal)) != key) continue;
            QByteArray value = pair.mid(equal + 1);
            // Plus signs become spaces before percent-decoding, so an encoded plus survives:
            // "a+b%2Bc" reads as "a b+c". An absent key and an empty value both give an empty
            // string.
            value.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        }
        return QString();
    }
    nlohmann::ordered_json body(qsizetype index) const {
        // An index that has not arrived yet gives an empty object instead of failing. A body that
        // is not JSON makes parse throw.
        if (index >= server.received().size()) return nlohmann::ordered_json::object();
        return nlohmann::ordered_json::parse(server.received().at(index).body.toStdString());
    }
    // This indexes a temporary non-const value, so missing "events", element or "params" yield
    // null instead of throwing.
    nlohmann::ordered_json params(qsizetype index) const { return body(index)["events"][0]["params"]; }
    // Checks a body against the protocol's documented limits with ajv-cli; "" when it passes,
    // else ajv's report.
    static QString schemaErrors(const QByteArray& body, const QString& folder) {
        // The file is overwritten on each call, so one folder can serve several checks in turn.
        const QString data = QDir(folder).filePath(QStringLiteral("body.json"));
        QFile file(data);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QStringLiteral("cannot write the body");
        file.write(body);
        file.close();
        QProcess ajv;
        ajv.start(QStringLiteral("node"),
                  {QDir(npmDir()).filePath(QStringLiteral("node_modules/ajv-cli/dist/index.js")), QStringLiteral("validate"),
                   QStringLiteral("-s"), sourcePath(QStringLiteral("tests/services/google/ga4_measurement_protocol.schema.json")),
                   QStringLiteral("-d"), data});
        // A run that takes over 60 seconds, crashes or exits non-zero is reported as failing, with
        // both output streams joined.
        if (!ajv.waitForFinished(60000)) return QStringLiteral("ajv did not finish");
        if (ajv.exitStatus() == QProcess::NormalExit && ajv.exitCode() == 0) return QString();
        return QString::fromUtf8(ajv.readAllStandardOutput() + ajv.readAllStandardError());
    }
    // Counts are cumulative over the server's life, so a second batch must wait for the total. The
    // result tells whether the count was reached.
    bool waitForRequests(qsizetype count) {
        return pumpUntil([&] { return server.received().size() >= count; });
    }
};

}  // namespace zt::test
