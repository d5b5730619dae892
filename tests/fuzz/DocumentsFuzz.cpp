// The two workspace documents as the repository reads them. An input is the text of a stored
// document; it is put in place of both "user_context" and "user_trading_context" in a
// signed-out user's folder, and the repository loads, saves and loads again. Whatever the
// text, loading never fails, and what was saved reads back to the very same document.
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include "models/instruments/InstrumentProvider.h"
#include "services/local_storage/LocalStorageService.h"
#include "services/repository/RepositoryService.h"

namespace {

using namespace zt;

const QStringList documentNames{QStringLiteral("user_context.json"), QStringLiteral("user_trading_context.json")};

QString folder() {
    static QTemporaryDir home;
    return home.path();
}

// Every ticker has its instrument, as in the repository's own tests.
class Instruments final : public InstrumentProvider {
public:
    InstrumentPtr findOrCreateInstrument(const Ticker& ticker) override { return std::make_shared<Instrument>(ticker); }
};

// The repository of the signed-out user over the fuzz folder.
class Workspace {
public:
    Workspace()
        : local_(std::make_unique<LocalStorageProxy>(folder())),
          repository_({local_, nullptr, &instruments_, QStringLiteral("1.0.0"), [this] { return dark_; },
                       [this](bool dark) { dark_ = dark; }}) {
        fuzz::runTask(repository_.initialize());
    }
    QStringList texts() const {
        QStringList texts;
        for (const auto& storage : repository_.storages()) texts << storage->encodedText();
        return texts;
    }
    void save() { fuzz::runTask(repository_.save()); }

private:
    LocalStorageService local_;
    Instruments instruments_;
    bool dark_ = false;
    RepositoryService repository_;
};

void putInPlace(const QByteArray& text) {
    QDir local(QDir(folder()).filePath(QString::fromLatin1(LocalStorageProxyBase::localFolder)));
    local.removeRecursively();
    local.mkpath(QStringLiteral("."));
    for (const QString& name : documentNames) {
        QFile file(local.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    putInPlace(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QStringList saved;
    {
        Workspace first;
        first.save();
        saved = first.texts();
    }
    Workspace second;
    const QStringList reread = second.texts();
    for (qsizetype i = 0; i < saved.size(); ++i)
        ZT_FUZZ_CHECK(reread[i] == saved[i], (documentNames[i] + QStringLiteral(" saved as: ") + saved[i] + QStringLiteral("\nreads back as: ") + reread[i])
                                                 .toStdString());
    return 0;
}
