/*
 * Tests registration of the zentrel.trading link scheme on Windows and on XDG desktops, and
 * LinkDelivery's filtering and hand-off of login-callback links. The Windows handler writes into a
 * recording registry. The desktop handler writes into temporary data and config folders, checked
 * with the real xdg-mime. Hand-off runs the blocking second start on its own thread while the test
 * pumps the event loop for the running instance.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <thread>

#include "core/system/url_protocol/DesktopEntryProtocolHandler.h"
#include "core/system/url_protocol/LinkDelivery.h"
#include "core/system/url_protocol/WindowsProtocolHandler.h"
#include "support/AsyncTestSupport.h"
#include "support/QtPrinters.h"

using namespace zt;

namespace {

// Keeps every written value in call order and answers each write with 0, so the test sees exactly
// what register_ wrote.
struct RecordingRegistry final : RegistryWriter {
    QList<RegistryStringValue> written;
    long setStringValue(const RegistryStringValue& value) override {
        written.append(value);
        return 0;
    }
};

// An unreadable file gives an empty string, so the later contains checks fail instead of the test
// stopping.
QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

TEST(WindowsProtocolHandler, WritesTheThreeValuesWithAQuotedCommandAndWritesThemAgainOnTheNextStart) {
    RecordingRegistry registry;
    WindowsProtocolHandler handler(registry, R"(C:\Program Files\Zentrel Trading\zentrel.exe)");
    handler.register_(urlScheme);
    ASSERT_EQ(registry.written.size(), 3);
    const auto& w = registry.written;
    for (const auto& value : w) EXPECT_EQ(value.hive, "HKEY_CURRENT_USER");
    EXPECT_EQ(w[0].subKey, R"(SOFTWARE\Classes\zentrel.trading)");
    EXPECT_EQ(w[0].valueName, "");
    EXPECT_EQ(w[0].data, "URL:Zentrel.trading");
    EXPECT_EQ(w[1].subKey, R"(SOFTWARE\Classes\zentrel.trading)");
    EXPECT_EQ(w[1].valueName, "URL Protocol");
    EXPECT_EQ(w[1].data, "");
    // Sizes count two bytes per character plus two for the terminator, so the empty "URL Protocol"
    // value takes 2 bytes.
    EXPECT_EQ(w[1].dataSizeBytes, 2);
    EXPECT_EQ(w[2].subKey, R"(SOFTWARE\Classes\zentrel.trading\shell\open\command)");
    EXPECT_EQ(w[2].valueName, "");
    EXPECT_EQ(w[2].data, R"("C:\Program Files\Zentrel Trading\zentrel.exe" "%1")");
    EXPECT_EQ(w[2].dataSizeBytes, 2 * w[2].data.size() + 2);

    // A second start writes all three values again rather than skipping them.
    handler.register_(urlScheme);
    ASSERT_EQ(registry.written.size(), 6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w[i + 3].subKey, w[i].subKey);
        EXPECT_EQ(w[i + 3].valueName, w[i].valueName);
        EXPECT_EQ(w[i + 3].data, w[i].data);
    }
}

TEST(WindowsProtocolHandler, SanitizeQuotesArgumentTemplates) {
    const std::pair<QString, QString> cases[] = {
        {"%s", R"("%1")"},
        {R"(--link="%s")", R"("--link=\"%1\"")"},
        {"", R"("")"},
    };
    // sanitize wraps the template in double quotes, turns %s into %1 and escapes inner quotes with
    // a backslash; an empty template becomes "".
    for (const auto& [argument, expected] : cases) EXPECT_EQ(WindowsProtocolHandler::sanitize(argument), expected);
}

TEST(DesktopEntryProtocolHandler, RegistersTheDefaultHandlerThatXdgMimeReportsAndKeepsOtherDefaults) {
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) GTEST_SKIP() << "xdg-utils is not installed";
    QTemporaryDir home(QDir::tempPath() + "/zt-xdg-XXXXXX");  // xdg-mime cannot take blanks in its folders
    const QString data = home.filePath("data"), config = home.filePath("config");
    QDir().mkpath(config);
    {
        QFile list(config + "/mimeapps.list");
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // An older default for the scheme is seeded beside unrelated entries, so the checks below
        // show that register_ replaces only its own line.
        list.write("[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/zentrel.trading=old.desktop\n"
                   "\n[Added Associations]\nimage/png=viewer.desktop;\n");
    }
    // Unlike the folders, this path holds a blank, which the Exec line has to quote.
    const QString executable = home.filePath("Zentrel Trading/bin/zentrel");
    DesktopEntryProtocolHandler handler(executable, data, config);
    handler.register_(urlScheme);
    handler.register_(urlScheme);  // a second start changes nothing

    const QString entry = readFile(handler.desktopFilePath());
    EXPECT_TRUE(entry.contains("MimeType=x-scheme-handler/zentrel.trading;\n"));
    EXPECT_TRUE(entry.contains("Exec=\"" + executable + "\" %u\n")) << entry.toStdString();
    const QString list = readFile(handler.mimeAppsPath());
    EXPECT_EQ(list.count("x-scheme-handler/zentrel.trading="), 1);
    EXPECT_TRUE(list.contains("text/html=firefox.desktop"));
    EXPECT_TRUE(list.contains("[Added Associations]\nimage/png=viewer.desktop;"));

    QProcess xdg;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", data);
    env.insert("XDG_CONFIG_HOME", config);
    // The system-wide search folders point at a folder that does not exist, and the desktop
    // variables are removed, so xdg-mime reads only the config written here.
    env.insert("XDG_DATA_DIRS", home.filePath("none"));
    env.insert("XDG_CONFIG_DIRS", home.filePath("none"));
    env.remove("XDG_CURRENT_DESKTOP");
    env.remove("DE");
    xdg.setProcessEnvironment(env);
    xdg.start("xdg-mime", {"query", "default", "x-scheme-handler/zentrel.trading"});
    ASSERT_TRUE(xdg.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(xdg.readAllStandardOutput()).trimmed(), DesktopEntryProtocolHandler::desktopFileName)
        << xdg.readAllStandardError().toStdString();
}

TEST(DesktopEntryProtocolHandler, ExecArgumentsAreQuotedAsDesktopEntriesRequire) {
    const std::pair<QString, QString> cases[] = {
        {"/opt/Zentrel Trading/zentrel", R"("/opt/Zentrel Trading/zentrel")"},
        {"/opt/a\"b$c`d", R"("/opt/a\\"b\\$c\\`d")"},
        {"/opt/100%/x", R"("/opt/100%%/x")"},
        {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
    };
    // Two escape levels apply: a backslash before each ", $ and `, then every backslash doubled,
    // and % doubled, so /opt/100%/x becomes "/opt/100%%/x".
    for (const auto& [argument, expected] : cases)
        EXPECT_EQ(DesktopEntryProtocolHandler::quoteExecArgument(argument), expected) << argument.toStdString();
}

TEST(LinkDelivery, AcceptsOnlyLoginCallbackLinks) {
    const std::pair<const char*, bool> cases[] = {
        {"zentrel.trading://login-callback", true},
        {"zentrel.trading://login-callback?code=abc", true},
        {"zentrel.trading://login-callback/?code=abc#x", true},
        {"zentrel.trading://login-callback/other", false},
        {"zentrel.trading://evil.example.com?code=abc", false},
        {"zentrel.trading://user@login-callback", false},
        {"https://login-callback", false},
        {"--login-callback", false},
    };
    // A link passes only with the zentrel.trading scheme, host login-callback with no user part,
    // and a path of nothing or "/"; a query and fragment may follow.
    for (const auto& [link, ok] : cases) EXPECT_EQ(LinkDelivery::isLoginCallback(link), ok) << link;
    // A very long link is refused even when its form is valid.
    EXPECT_FALSE(LinkDelivery::isLoginCallback("zentrel.trading://login-callback?code=" + QString(5000, 'a')));
    EXPECT_EQ(LinkDelivery::linkFromArguments({"zentrel", "--x", "zentrel.trading://login-callback?code=1"}),
              QUrl("zentrel.trading://login-callback?code=1"));
    // With the link first and a file name after it, no link is taken from the arguments.
    EXPECT_FALSE(LinkDelivery::linkFromArguments({"zentrel.trading://login-callback", "file.txt"}));
}

TEST(LinkDelivery, ASecondStartHandsItsLinkToTheRunningInstance) {
    QTemporaryDir folder;
    const QString name = folder.filePath("links");
    LinkDelivery running(name);
    ASSERT_TRUE(running.listen());
    // The running instance already holds the name, so a second listen on it fails.
    EXPECT_FALSE(LinkDelivery(name).listen());  // one running instance per user

    QList<QUrl> received;
    QObject::connect(&running, &LinkDelivery::linkReceived, [&](const QUrl& url) { received.append(url); });
    auto handOff = [&](const QString& link) {
        std::atomic<int> result = -1;
        // handOff blocks until the running instance answers, and that answer needs this thread's
        // event loop, so it runs on a thread of its own; -1 means still waiting.
        std::thread second([&] { result = LinkDelivery::handOff(link, name) ? 1 : 0; });
        EXPECT_TRUE(test::pumpUntil([&] { return result >= 0; }));
        second.join();
        return result == 1;
    };
    EXPECT_TRUE(handOff("zentrel.trading://login-callback?code=xyz"));
    EXPECT_FALSE(handOff("zentrel.trading://elsewhere?code=xyz"));  // refused before sending

    // A foreign client that sends something else is refused by the running instance.
    std::atomic<int> answered = 0;
    QByteArray answer;
    std::thread foreign([&] {
        QLocalSocket socket;
        socket.connectToServer(name);
        socket.waitForConnected(3000);
        socket.write("file:///etc/passwd\n");
        socket.waitForBytesWritten(3000);
        // Reads until a whole reply line has arrived or three seconds pass with nothing new.
        while (!socket.canReadLine() && socket.waitForReadyRead(3000)) {
        }
        answer = socket.readLine();
        answered = 1;
    });
    EXPECT_TRUE(test::pumpUntil([&] { return answered == 1; }));
    foreign.join();
    EXPECT_EQ(answer, "refused\n");
    // Pumps 50 ms more so that any late linkReceived would be seen before the final check.
    test::pumpUntil([] { return false; }, 50);
    // Only the accepted hand-off was delivered; neither the refused link nor the foreign line ever
    // was.
    EXPECT_EQ(received, QList<QUrl>{QUrl("zentrel.trading://login-callback?code=xyz")});
}
