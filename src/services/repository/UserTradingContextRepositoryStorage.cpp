/*
 * Connects the trading context to the repository storage: any stored text that is not blank passes
 * the check, decoding and encoding go through UserTradingContext's JSON form, and the default is a
 * default-constructed context. The constructor resets the value so that value() is set before the
 * first load.
 */
#include "services/repository/UserTradingContextRepositoryStorage.h"

namespace zt {

UserTradingContextRepositoryStorage::UserTradingContextRepositoryStorage(const RepositoryEnvironment& environment)
    : TypedRepositoryStorage(QString::fromLatin1(documentName), environment) {
    resetValue();
}

RepositoryStorage::Check UserTradingContextRepositoryStorage::check(const QString& text, const Json&) const {
    // The document is not examined here, so a badly shaped document can only fail later, in
    // fromJson during decode.
    return text.trimmed().isEmpty() ? Check::invalid : Check::valid;
}

void UserTradingContextRepositoryStorage::decode(const Json& document) {
    value_ = std::make_shared<UserTradingContext>(UserTradingContext::fromJson(document));
}

// The environment's version is written into every saved document.
Json UserTradingContextRepositoryStorage::encode() const { return value_->toJson(environment().version); }

void UserTradingContextRepositoryStorage::resetValue() { value_ = std::make_shared<UserTradingContext>(); }

QString UserTradingContextRepositoryStorage::invalidMessage() const {
    return QStringLiteral("Invalid user trading context - reset the context");
}

QString UserTradingContextRepositoryStorage::decodeErrorPrefix() const {
    return QStringLiteral("Error decoding UserTradingContext: ");
}

}  // namespace zt
