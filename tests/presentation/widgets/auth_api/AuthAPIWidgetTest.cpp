/*
 * Tests the dialog that asks for a broker's API key, and its AuthAPIDialogPrompt, against an
 * in-memory secure store. ApiKeyDialogFixture owns the store, a LocalVaultService over it, a
 * DialogWindow host, the BrokerApiKey the dialog fills, and the list of URLs its opener received.
 * open starts AuthAPIWidget::show as a task and returns once the widget has loaded any remembered
 * keys. storeKeys seeds the remember flag and a JSON map of keys. The tests cover environment
 * switching, connect and close outcomes, per-broker saving and forgetting, keyrings that refuse
 * with a localized one-line notice, links, and screenshots.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "core/json/Json.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/auth_api/AuthAPIWidget.h"
#include "presentation/widgets/dialogs/DialogTestSupport.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/tradingwidget/clipboard/BriefNotice.h"
#include "services/local_vault/KeychainSecureStore.h"
#include "services/local_vault/LocalVaultService.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"

using namespace zt;
using namespace zt::test;

namespace {

// The keys are converted to QString so they can be looked up directly in
// MemorySecureStore::values().
const QString rememberKey = QString::fromLatin1(LocalVaultService::brokerOauthapiRemember);
const QString secretsKey = QString::fromLatin1(LocalVaultService::brokerOauthapiSecrets);

struct ApiKeyDialogFixture {
    explicit ApiKeyDialogFixture(bool dark = true, const AppLocalizations& texts = AppLocalizations::english())
        : window(dark, texts, QSize(700, 620)) {}

    // Declared before vault because members are built in declaration order, and vault is
    // initialised from this store.
    std::shared_ptr<MemorySecureStore> secrets = std::make_shared<MemorySecureStore>();
    LocalVaultService vault{secrets};
    DialogWindow window;
    QList<QUrl> opened;
    std::shared_ptr<BrokerApiKey> apiKey = std::make_shared<BrokerApiKey>();

    // The opener records every URL and reports success, so link tests need no browser. It captures
    // this, so the returned dependencies must not outlive the fixture.
    AuthAPIWidget::Dependencies dependencies() {
        return {vault, QUrl(QStringLiteral("https://vendor.example/")), [this](const QUrl& url) {
                    opened << url;
                    return true;
                }};
    }
    // The flags go straight into the request. As the tests use them, sandboxSwitch false leaves
    // the dialog with no live button, and passphrase true gives it a passphrase field.
    AuthAPIRequest request(bool sandboxSwitch = true, bool passphrase = false) {
        QImage logo(32, 32, QImage::Format_ARGB32);
        logo.fill(QColor(0xF0, 0xB9, 0x0B));
        return {QStringLiteral("Binance"), logo, sandboxSwitch, passphrase, QUrl(QStringLiteral("https://www.binance.com/"))};
    }
    // Opens the dialog and waits until the remembered keys are in its fields.
    std::pair<std::shared_ptr<TaskOutcome<bool>>, AuthAPIWidget*> open(AuthAPIRequest r) {
        auto shown = startTask(AuthAPIWidget::show(window.host, std::move(r), apiKey, dependencies()));
        ExtendedDialog* dialog = window.openDialog();
        EXPECT_TRUE(dialog);
        auto* widget = dialog ? dialog->findChild<AuthAPIWidget*>() : nullptr;
        EXPECT_TRUE(widget);
        // Waiting for isLoading to end makes the fields reflect the store. The never-true
        // condition then pumps the event loop for a fixed span so that late updates land.
        if (widget) pumpUntil([&] { return !widget->isLoading(); });
        pumpUntil([] { return false; }, 50);
        return {shown, widget};
    }
    void writeNow(const QString& key, const QString& value) {
        // MemorySecureStore finishes a write without any event loop turn, which is why done is
        // checked right after startTask.
        auto outcome = startTask(secrets->write(key, value));
        EXPECT_TRUE(outcome->done);
    }
    void storeKeys(bool remember) {
        writeNow(rememberKey, remember ? QStringLiteral("true") : QStringLiteral("false"));
        // Entries are keyed by "live_" or "sandbox_" followed by the broker's name, and each holds
        // key, secret and passphrase. A second broker's entry lets tests check that other brokers
        // are kept or dropped.
        writeNow(secretsKey, QStringLiteral(R"({"live_Binance":{"key":"lk","secret":"ls","passphrase":""},)"
                                                  R"("live_OKX":{"key":"ok","secret":"os","passphrase":"op"}})"));
    }
};

// Runs the task to the end and calls get, so an exception thrown by the task reaches the caller
// (EXPECT_THROW relies on this). If the pump times out, the ASSERT returns early and get is never
// called.
template <typename T>
void finish(QCoro::Task<T> task) {
    auto outcome = startTask(std::move(task));
    ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
    outcome->get();
}

// Uses EXPECT rather than ASSERT because gtest allows ASSERT only in functions that return void.
template <typename T>
T runOutcome(QCoro::Task<T> task) {
    auto outcome = startTask(std::move(task));
    EXPECT_TRUE(pumpUntil([&] { return outcome->done; }));
    return outcome->get();
}

QStringList fieldTexts(AuthAPIWidget* widget) {
    return {widget->keyField()->text(), widget->secretField()->text()};
}

}  // namespace

// With the remember flag false, stored keys are not shown and the box is unchecked. With it true,
// the live keys fill the fields. The sandbox has no entry, so switching to it empties the fields,
// and switching back refills them.
TEST(AuthAPIWidget, RememberedKeysFollowTheEnvironment) {
    {
        ApiKeyDialogFixture f;
        f.storeKeys(false);
        auto [shown, widget] = f.open(f.request());
        ASSERT_TRUE(widget);
        EXPECT_EQ(fieldTexts(widget), (QStringList{"", ""}));
        EXPECT_FALSE(widget->rememberBox()->isChecked());
    }
    ApiKeyDialogFixture f;
    f.storeKeys(true);
    auto [shown, widget] = f.open(f.request());
    ASSERT_TRUE(widget);
    EXPECT_TRUE(widget->rememberBox()->isChecked());
    EXPECT_EQ(fieldTexts(widget), (QStringList{"lk", "ls"}));
    // The secret must not be shown as plain text.
    EXPECT_TRUE(widget->secretField()->lineEdit()->echoMode() != QLineEdit::Normal);

    click(widget->sandboxButton());
    ASSERT_TRUE(pumpUntil([&] { return widget->isSandbox() && !widget->isLoading(); }));
    EXPECT_EQ(fieldTexts(widget), (QStringList{"", ""}));
    // Pressing the highlighted button changes the environment too.
    click(widget->sandboxButton());
    ASSERT_TRUE(pumpUntil([&] { return !widget->isSandbox() && !widget->isLoading(); }));
    pumpUntil([] { return false; }, 30);
    EXPECT_EQ(fieldTexts(widget), (QStringList{"lk", "ls"}));
}

TEST(AuthAPIWidget, ConnectTakesTheFieldsAsTheyReadAndAnswersTheRememberChoice) {
    ApiKeyDialogFixture f;
    // No environment switch and a passphrase field, so the result must come back as a live key
    // carrying the passphrase.
    auto [shown, widget] = f.open(f.request(false, true));
    ASSERT_TRUE(widget);
    EXPECT_FALSE(widget->liveButton());
    QTest::keyClicks(widget->keyField()->lineEdit(), QStringLiteral("typed-key"));
    QTest::keyClicks(widget->secretField()->lineEdit(), QStringLiteral("typed-secret"));
    QTest::keyClicks(widget->passphraseField()->lineEdit(), QStringLiteral("typed-pass"));
    click(widget->rememberBox());
    EXPECT_TRUE(widget->rememberApiKey());
    click(widget->connectButton());
    ASSERT_TRUE(pumpUntil([&] { return shown->done; }));
    EXPECT_TRUE(shown->get());
    EXPECT_EQ(f.apiKey->key, "typed-key");
    EXPECT_EQ(f.apiKey->secret, "typed-secret");
    EXPECT_EQ(f.apiKey->passphrase, "typed-pass");
    EXPECT_FALSE(f.apiKey->isSandbox);
    // Connecting alone writes nothing to the store.
    EXPECT_TRUE(f.secrets->values().isEmpty());  // stored only after a successful connection
}

TEST(AuthAPIWidget, ConnectWithEmptyFieldsAndTheCloseButtonLeaveNoKey) {
    ApiKeyDialogFixture f;
    auto [shown, widget] = f.open(f.request());
    ASSERT_TRUE(widget);
    click(widget->connectButton());
    ASSERT_TRUE(pumpUntil([&] { return shown->done; }));
    // Empty fields make the dialog answer false and leave the key empty.
    EXPECT_FALSE(shown->get());
    EXPECT_TRUE(f.apiKey->isEmpty());

    // A click outside keeps it open; the close button empties the key.
    f.apiKey->key = QStringLiteral("left over");
    auto [again, second] = f.open(f.request());
    ASSERT_TRUE(second);
    ExtendedDialog* dialog = f.window.openDialog();
    // A click near the dialog's corner must not end the task.
    click(dialog, QPoint(3, 3));
    pumpUntil([] { return false; }, 50);
    EXPECT_FALSE(again->done);
    click(dialog->closeButton());
    ASSERT_TRUE(pumpUntil([&] { return again->done; }));
    EXPECT_FALSE(again->get());
    EXPECT_TRUE(f.apiKey->isEmpty());
}

// Saving with remember on merges the sandbox entry into the existing map. The other broker's entry
// and the live entry survive, and the flag is stored as "true".
TEST(AuthAPIWidget, SavingRemembersPerBrokerAndForgettingDropsEveryBroker) {
    ApiKeyDialogFixture f;
    f.storeKeys(true);
    AuthAPIDialogPrompt prompt(f.window.host, f.dependencies());
    finish(prompt.secureSaveKeys(f.request(), BrokerApiKey{"sk", "ss", "", true}, true));
    const Json stored = Json::parse(f.secrets->values().value(secretsKey).toStdString());
    EXPECT_EQ(stored["sandbox_Binance"], (Json{{"key", "sk"}, {"secret", "ss"}, {"passphrase", ""}}));
    EXPECT_EQ(stored["live_OKX"]["key"], "ok");
    EXPECT_EQ(stored["live_Binance"]["key"], "lk");
    EXPECT_EQ(f.secrets->values().value(rememberKey), "true");

    // "Remember me" off writes nothing: the keys of every broker and the stored choice go.
    finish(prompt.secureSaveKeys(f.request(), BrokerApiKey{"k", "s", "", false}, false));
    EXPECT_FALSE(f.secrets->values().contains(secretsKey));
    EXPECT_FALSE(f.secrets->values().contains(rememberKey));
    auto [shown, widget] = f.open(f.request());
    ASSERT_TRUE(widget);
    EXPECT_FALSE(widget->rememberBox()->isChecked());
    EXPECT_EQ(fieldTexts(widget), (QStringList{"", ""}));
}

// A secure store that keeps nothing, as a keyring that is locked, refuses or has no daemon:
// every call fails with the store's own (D-Bus) words; writes are counted.
class RefusingStore final : public SecureStore {
public:
    static constexpr const char* dbusText =
        "org.freedesktop.DBus.Error.ServiceUnknown: The name org.freedesktop.secrets was not provided by any "
        ".service files";
    int writes = 0;
    QCoro::Task<std::optional<QString>> read(QString) override {
        // Because the body contains co_return, it is a coroutine. The exception is stored in the
        // task and rethrown when the task is awaited, not when read is called.
        throw SecureStoreError(dbusText);
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString, QString) override {
        ++writes;
        throw SecureStoreError(dbusText);
        co_return;
    }
    QCoro::Task<void> remove(QString) override {
        throw SecureStoreError(dbusText);
        co_return;
    }
};

// Looks at the whole top-level window, not only root's children, and keeps only the notices that
// are visible.
QStringList noticesOver(QWidget* root) {
    QStringList texts;
    for (BriefNotice* notice : root->window()->findChildren<BriefNotice*>())
        if (notice->isVisible()) texts << notice->text();
    return texts;
}

// Without a keyring, "Remember me" off asks nothing of the store that could fail; a key the user
// asked to remember that cannot be kept is told in one line, in the user's language, never in
// the store's words, and the connection it follows is not failed.
TEST(AuthAPIWidget, WithoutAKeyringForgettingWritesNothingAndAKeyNotKeptIsToldInOneLine) {
    // texts is a reference to one of the AppLocalizations objects. A null screenshot skips saving
    // an image for that language.
    struct Case {
        const AppLocalizations& texts;
        const char* sentence;
        const char* screenshot;
    };
    for (const Case& c : {Case{AppLocalizations::english(), "Could not store the key: the system keyring is unavailable",
                               "auth_api_key_not_stored_en.png"},
                          Case{AppLocalizations::french(),
                               "Impossible d’enregistrer la clé : le trousseau du système est indisponible",
                               "auth_api_key_not_stored_fr.png"},
                          Case{AppLocalizations::spanish(),
                               "No se pudo guardar la clave: el llavero del sistema no está disponible", nullptr}}) {
        SCOPED_TRACE(c.texts.languageCode().toStdString());
        ApiKeyDialogFixture f(true, c.texts);
        auto store = std::make_shared<RefusingStore>();
        LocalVaultService vault(store);
        auto clock = std::make_shared<FakeClock>();
        // A vault over the refusing store replaces the fixture's vault. There is no base URL and
        // no opener, and a FakeClock is supplied.
        AuthAPIWidget::Dependencies deps{vault, std::nullopt, {}, nullptr, clock};
        AuthAPIDialogPrompt prompt(f.window.host, deps);

        finish(prompt.secureSaveKeys(f.request(), BrokerApiKey{"k", "s", "", false}, false));
        // Remember off must not attempt any write, and must show no notice.
        EXPECT_EQ(store->writes, 0);
        EXPECT_TRUE(noticesOver(f.window.root()).isEmpty());

        finish(prompt.secureSaveKeys(f.request(), BrokerApiKey{"k", "s", "", false}, true));
        // At least one write was attempted. The assertion is GE because only the attempt matters
        // here, not the count.
        EXPECT_GE(store->writes, 1);
        // Exactly one visible notice, in the case's language.
        EXPECT_EQ(noticesOver(f.window.root()), QStringList{QString::fromUtf8(c.sentence)});
        if (c.screenshot) {
            EXPECT_TRUE(f.window.root()->grab().save(screenshotFolder() + QLatin1Char('/') + QLatin1String(c.screenshot)));
        }
    }
}

// Sets an environment variable for a scope, then puts back what was there.
struct ScopedEnvironment {
    // A nullopt value unsets the variable. before_ stays empty when the variable was unset, so the
    // destructor unsets it again. name_ keeps the pointer, so the name must outlive the object;
    // string literals do.
    ScopedEnvironment(const char* name, std::optional<QByteArray> value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) before_ = qgetenv(name);
        if (value) qputenv(name, *value);
        else qunsetenv(name);
    }
    ~ScopedEnvironment() {
        if (before_) qputenv(name_, *before_);
        else qunsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> before_;
};

// The platform's store where no secret service can be reached (no session bus: a headless
// machine, a bare X11 session): its failure reaches the user as the same sentence. The bus
// address is read at the process's first use of D-Bus, which this test makes.
TEST(AuthAPIWidget, ThePlatformsStoreWithoutASecretServiceGivesTheSameSentence) {
    // Points the session bus at a socket path that does not exist and removes DISPLAY, so the
    // keychain store cannot reach a secret service.
    ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=/nonexistent/zentrel-trading-no-session-bus"));
    ScopedEnvironment display("DISPLAY", std::nullopt);
    auto store = std::make_shared<KeychainSecureStore>(QStringLiteral("Zentrel Trading tests"));
    // A direct write surfaces the failure as SecureStoreError.
    EXPECT_THROW(finish(store->write(rememberKey, QStringLiteral("true"))), SecureStoreError);
    LocalVaultService vault(store);
    // Reading the remember flag through the vault yields false when the store fails.
    EXPECT_FALSE(runOutcome(vault.getValue(rememberKey)));

    ApiKeyDialogFixture f;
    auto clock = std::make_shared<FakeClock>();
    AuthAPIDialogPrompt prompt(f.window.host, AuthAPIWidget::Dependencies{vault, std::nullopt, {}, nullptr, clock});
    finish(prompt.secureSaveKeys(f.request(), BrokerApiKey{"k", "s", "", false}, true));
    // The fixture defaults to English, so the notice must be the English sentence.
    EXPECT_EQ(noticesOver(f.window.root()),
              QStringList{QStringLiteral("Could not store the key: the system keyring is unavailable")});
}

TEST(AuthAPIWidget, TheTermsLinkOpensTheSitesPage) {
    ApiKeyDialogFixture f;
    auto [shown, widget] = f.open(f.request());
    ASSERT_TRUE(widget);
    emit widget->consentLabel()->linkActivated(QStringLiteral("terms"));
    EXPECT_EQ(f.opened, (QList<QUrl>{QUrl(QStringLiteral("https://vendor.example/terms-of-use/"))}));
}

// "… register here:" leads somewhere: the broker's site follows it as a link, in every language;
// a request that names no site leaves the line out rather than end on its colon.
TEST(AuthAPIWidget, TheAccountLineEndsWithTheBrokersSite) {
    for (const AppLocalizations* texts : {&AppLocalizations::english(), &AppLocalizations::spanish()}) {
        ApiKeyDialogFixture f(true, *texts);
        auto [shown, widget] = f.open(f.request());
        ASSERT_TRUE(widget);
        ASSERT_TRUE(widget->accountLine());
        const QString line = widget->accountLine()->text();
        // The line must begin with the localized text, HTML-escaped, and carry the site's host as
        // the link text.
        EXPECT_TRUE(line.startsWith(texts->apiKeyAccountLine().toHtmlEscaped())) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral(">www.binance.com</a>"))) << line.toStdString();
        emit widget->accountLine()->linkActivated(QStringLiteral("https://www.binance.com/"));
        EXPECT_EQ(f.opened, (QList<QUrl>{QUrl(QStringLiteral("https://www.binance.com/"))}));
    }
    ApiKeyDialogFixture f;
    AuthAPIRequest nameless = f.request();
    // An empty registerUrl must remove the account line entirely. The later loops check that no
    // QLabel or TextView still holds its text.
    nameless.registerUrl = QUrl();
    auto [shown, widget] = f.open(nameless);
    ASSERT_TRUE(widget);
    EXPECT_FALSE(widget->accountLine());
    for (QLabel* label : widget->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(AppLocalizations::english().apiKeyAccountLine())) << label->text().toStdString();
    for (TextView* text : widget->findChildren<TextView*>())
        EXPECT_NE(text->text(), AppLocalizations::english().apiKeyAccountLine());
}

TEST(AuthAPIWidget, ScreenshotsInEnglishAndFrench) {
    struct Look {
        bool dark;
        const AppLocalizations& texts;
        const char* name;
        bool passphrase;
    };
    // Each look seeds remembered keys so the screenshots show filled fields. The French and
    // Spanish looks add the passphrase field.
    for (const Look& look : {Look{true, AppLocalizations::english(), "auth_api_dialog_en_dark.png", false},
                             Look{false, AppLocalizations::french(), "auth_api_dialog_fr_light.png", true},
                             Look{true, AppLocalizations::spanish(), "auth_api_dialog_es_dark.png", true}}) {
        ApiKeyDialogFixture f(look.dark, look.texts);
        f.storeKeys(true);
        auto [shown, widget] = f.open(f.request(true, look.passphrase));
        ASSERT_TRUE(widget);
        ExtendedDialog* dialog = f.window.openDialog();
        // Every view fits the 500 × 480 box.
        EXPECT_LE(widget->minimumSizeHint().height(), widget->height()) << look.name;
        EXPECT_EQ(widget->rememberBox()->text(), look.texts.apiKeyRememberMe());
        f.window.screenshot(dialog, QString::fromLatin1(look.name));
    }
}
