#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>

#include "core/system/AppPaths.h"
#include "core/system/url_protocol/LinkDelivery.h"
#include "support/AsyncTestSupport.h"
#include "support/QtPrinters.h"

using namespace zt;

namespace {

// A separate start of the terminal, reduced to its single-instance step (tests/tools/instance_probe.cpp).
class Start {
public:
    explicit Start(const QString& serverName, const QString& link = {}, const QString& lockPath = {})
        : Start(arguments(serverName, link, lockPath), QProcessEnvironment::systemEnvironment()) {}
    // A start of the terminal's own socket and lock, with these data and runtime folders.
    Start(const QTemporaryDir& data, const QTemporaryDir& runtime, const QString& link = {})
        : Start(arguments(QStringLiteral("--default"), link, {}), folders(data, runtime)) {}
    Start(const QStringList& arguments, const QProcessEnvironment& environment) {
        process_.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/zt_instance_probe"));
        process_.setArguments(arguments);
        process_.setProcessEnvironment(environment);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                         [this] { output_ += QString::fromUtf8(process_.readAllStandardOutput()); });
        process_.start();
    }
    ~Start() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(2000);
    }

    QStringList lines() const { return output_.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // What the start became, once it said so ("" when it did not in time).
    QString role() {
        test::pumpUntil([this] { return !lines().isEmpty(); }, 30000);
        return lines().value(0);
    }
    bool waitForLines(int count) {
        return test::pumpUntil([&] { return lines().size() >= count; }, 10000);
    }
    bool hasEnded() {
        test::pumpUntil([this] { return process_.state() == QProcess::NotRunning; }, 10000);
        return process_.state() == QProcess::NotRunning && process_.exitStatus() == QProcess::NormalExit;
    }
    int exitCode() const { return process_.exitCode(); }
    // Ends it the way a crash does: no clean-up of its lock or socket.
    void crash() {
        process_.kill();
        process_.waitForFinished(5000);
    }

private:
    static QStringList arguments(const QString& serverName, const QString& link, const QString& lockPath) {
        QStringList arguments{serverName};
        if (!link.isEmpty()) arguments << link;
        if (!lockPath.isEmpty()) arguments << QStringLiteral("--lock=") + lockPath;
        return arguments;
    }
    static QProcessEnvironment folders(const QTemporaryDir& data, const QTemporaryDir& runtime) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        return environment;
    }

    QProcess process_;
    QString output_;
};

}  // namespace

TEST(SingleInstance, StartsAtTheSameTimeEndWithOneRunningInstanceThatTheOthersBringForward) {
    QTemporaryDir folder;
    const QString name = folder.filePath("links");
    std::vector<std::unique_ptr<Start>> starts;
    for (int i = 0; i < 3; ++i) starts.push_back(std::make_unique<Start>(name));

    int running = -1;
    int handedOver = 0;
    for (int i = 0; i < 3; ++i) {
        const QString role = starts[i]->role();
        if (role == "running") {
            EXPECT_EQ(running, -1) << "two instances run";
            running = i;
        } else {
            EXPECT_EQ(role, "handed-over");
            EXPECT_TRUE(starts[i]->hasEnded());
            EXPECT_EQ(starts[i]->exitCode(), 0);
            ++handedOver;
        }
    }
    ASSERT_GE(running, 0);
    EXPECT_EQ(handedOver, 2);
    // Each later start asked the running one for its window.
    ASSERT_TRUE(starts[running]->waitForLines(3));
    EXPECT_EQ(starts[running]->lines(), QStringList({"running", "activated", "activated"}));
}

TEST(SingleInstance, AStartAfterACrashTakesOverTheLeftLockAndSocket) {
    QTemporaryDir folder;
    const QString name = folder.filePath("links");
    {
        Start crashed(name);
        ASSERT_EQ(crashed.role(), "running");
        crashed.crash();
    }
    ASSERT_TRUE(QFileInfo::exists(name));            // the socket is left behind
    ASSERT_TRUE(QFileInfo::exists(name + ".lock"));  // and so is the lock

    Start next(name);
    EXPECT_EQ(next.role(), "running");
    {
        // A link opened now reaches the new instance.
        Start withLink(name, "zentrel.trading://login-callback?code=abc");
        EXPECT_EQ(withLink.role(), "handed-over");
        EXPECT_TRUE(withLink.hasEnded());
    }
    ASSERT_TRUE(next.waitForLines(2));
    EXPECT_EQ(next.lines().value(1), "link zentrel.trading://login-callback?code=abc");
}

TEST(SingleInstance, InOneProcessTheSecondClaimWaitsForTheFirstAndNeverRunsBesideIt) {
    QTemporaryDir folder;
    const QString name = folder.filePath("links");
    LinkDelivery first(name, name + ".lock");
    ASSERT_EQ(first.claim(std::nullopt), LinkDelivery::Claim::running);
    // The first cannot answer while this thread waits: the second gives up, and does not run.
    LinkDelivery second(name, name + ".lock");
    EXPECT_EQ(second.claim(std::nullopt, std::chrono::milliseconds(300)), LinkDelivery::Claim::unavailable);
    EXPECT_FALSE(second.isListening());
    EXPECT_TRUE(first.isListening());
}

TEST(SingleInstance, TwoSessionsWithTheirOwnRuntimeFoldersShareOneInstancePerDataFolder) {
    // A desktop session and an ssh session: one data folder, two runtime folders (socket names).
    QTemporaryDir data, desktopRuntime, sshRuntime;
    const QString lock = data.filePath(".instance.lock");
    Start desktop(desktopRuntime.filePath("links"), {}, lock);
    ASSERT_EQ(desktop.role(), "running");
    {
        Start ssh(sshRuntime.filePath("links"), "zentrel.trading://login-callback?code=xyz", lock);
        EXPECT_EQ(ssh.role(), "handed-over");
        EXPECT_TRUE(ssh.hasEnded());
    }
    ASSERT_TRUE(desktop.waitForLines(2));
    EXPECT_EQ(desktop.lines().value(1), "link zentrel.trading://login-callback?code=xyz");
}

// Two data folders (two profiles of one user) share the runtime folder: each keeps its own
// instance and its own socket, and a link opened for one reaches that one only.
TEST(SingleInstance, TwoDataFoldersSharingOneRuntimeFolderEachKeepTheirInstanceAndLinks) {
    QTemporaryDir runtime, firstData, secondData;
    Start first(firstData, runtime);
    ASSERT_EQ(first.role(), "running");
    Start second(secondData, runtime);
    ASSERT_EQ(second.role(), "running");
    {
        Start withLink(firstData, runtime, "zentrel.trading://login-callback?code=first");
        EXPECT_EQ(withLink.role(), "handed-over");
        EXPECT_TRUE(withLink.hasEnded());
    }
    {
        Start plain(secondData, runtime);
        EXPECT_EQ(plain.role(), "handed-over");
        EXPECT_TRUE(plain.hasEnded());
    }
    ASSERT_TRUE(first.waitForLines(2));
    ASSERT_TRUE(second.waitForLines(2));
    EXPECT_EQ(first.lines(), QStringList({"running", "link zentrel.trading://login-callback?code=first"}));
    EXPECT_EQ(second.lines(), QStringList({"running", "activated"}));
}

TEST(SingleInstance, TheDefaultLockLiesInTheDataFolderWhateverTheRuntimeFolder) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir one, two;
    qputenv("XDG_RUNTIME_DIR", one.path().toUtf8());
    const QString firstLock = LinkDelivery::defaultLockPath();
    const QString firstName = LinkDelivery::defaultServerName();
    qputenv("XDG_RUNTIME_DIR", two.path().toUtf8());
    EXPECT_EQ(LinkDelivery::defaultLockPath(), firstLock);
    EXPECT_NE(LinkDelivery::defaultServerName(), firstName);
    EXPECT_EQ(QFileInfo(firstLock).absolutePath(), QDir(AppPaths::applicationSupportFolder()).absolutePath());
    if (saved.isNull()) qunsetenv("XDG_RUNTIME_DIR");
    else qputenv("XDG_RUNTIME_DIR", saved);
}
