#pragma once

#include <QDir>
#include <QFile>

#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"

namespace zt::test {

// Serves the coin pictures of the npm package cryptocurrency-icons 0.18.1 at "/svg/<code>.svg"
// on 127.0.0.1. "silent.svg" is never answered, "huge.svg" is a valid picture over 256 KB,
// "linked.svg" draws a local file; other unknown codes answer 404.
class CoinIconStandIn {
public:
    CoinIconStandIn() {
        server.respond = [](const ReceivedRequest& request) -> std::optional<ScriptedReply> {
            const QByteArray path = request.target;
            if (!path.startsWith("/svg/") || !path.endsWith(".svg")) return ScriptedReply{404, {}, "not found"};
            const QString code = QString::fromUtf8(path.mid(5, path.size() - 9));
            if (code == QLatin1String("silent")) return ScriptedReply{200, {}, {}, ScriptedReply::Kind::raw, true};
            if (code == QLatin1String("huge")) return ScriptedReply{200, {{"Content-Type", "image/svg+xml"}}, huge()};
            if (code == QLatin1String("linked")) return ScriptedReply{200, {}, linked()};
            const QByteArray svg = picture(code);
            if (svg.isEmpty()) return ScriptedReply{404, {}, "not found"};
            return ScriptedReply{200, {{"Content-Type", "image/svg+xml"}}, svg};
        };
    }

    // The base the icon service appends "<code>.svg" to.
    QString baseUrl() const { return server.url(QStringLiteral("/svg/")).toString(); }
    int requestsFor(const QString& code) const {
        int count = 0;
        for (const auto& r : server.received()) count += r.target == "/svg/" + code.toUtf8() + ".svg";
        return count;
    }

    // The package's colour picture of the code; empty when it has none.
    static QByteArray picture(const QString& code) {
        QFile file(QDir(npmDir()).filePath(QStringLiteral("node_modules/cryptocurrency-icons/svg/color/") + code +
                                           QStringLiteral(".svg")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A real picture padded with a comment to just over 256 KB.
    static QByteArray huge() {
        QByteArray svg = picture(QStringLiteral("btc"));
        svg.replace("</svg>", "<!--" + QByteArray(256 * 1024, 'x') + "--></svg>");
        return svg;
    }
    static QByteArray linked() {
        return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
               R"(viewBox="0 0 32 32"><image width="32" height="32" xlink:href="file:///etc/hostname"/></svg>)";
    }

    LocalHttpServer server;
};

}  // namespace zt::test
