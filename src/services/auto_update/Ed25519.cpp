/*
 * Verifies Ed25519 signatures through OpenSSL's EVP functions, which are resolved at run time from
 * the crypto library rather than linked. The lookup runs once per process. If the library or any
 * one function is missing, every verification returns false.
 */
#include "services/auto_update/Ed25519.h"

#include <QLibrary>
#include <memory>
#include <openssl/evp.h>

namespace zt {

namespace {

// The crypto library's functions the check uses. The library is loaded at the first check rather
// than with the program: only update checks need it, and loading it costs every start.
struct Ed25519Functions {
    decltype(&EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&EVP_PKEY_free) freeKey = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;

    bool complete() const {
        return newRawPublicKey && freeKey && newContext && freeContext && verifyInit && verify;
    }
};

template <typename F>
void resolveEd25519Function(QLibrary& library, const char* name, F& function) {
    // A symbol that does not resolve leaves the pointer null, which complete() then reports.
    function = reinterpret_cast<F>(library.resolve(name));
}

// Loaded once; without the library nothing verifies.
const Ed25519Functions& ed25519Functions() {
    // A function-local static, so the lookup runs on the first call only and its initialization is
    // thread-safe under C++ rules. A failed load is cached too.
    static const Ed25519Functions functions = [] {
        Ed25519Functions loaded;
        // On Unix the version number selects the versioned file name, such as libcrypto.so.3.
        QLibrary library(QStringLiteral("crypto"), 3);
        if (!library.load()) return loaded;
        resolveEd25519Function(library, "EVP_PKEY_new_raw_public_key", loaded.newRawPublicKey);
        resolveEd25519Function(library, "EVP_PKEY_free", loaded.freeKey);
        resolveEd25519Function(library, "EVP_MD_CTX_new", loaded.newContext);
        resolveEd25519Function(library, "EVP_MD_CTX_free", loaded.freeContext);
        resolveEd25519Function(library, "EVP_DigestVerifyInit", loaded.verifyInit);
        resolveEd25519Function(library, "EVP_DigestVerify", loaded.verify);
        return loaded;
    }();
    return functions;
}

}  // namespace

bool verifyEd25519(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature) {
    // Sizes are checked first, so bad input returns false without loading the library.
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    const Ed25519Functions& crypto = ed25519Functions();
    if (!crypto.complete()) return false;
    // Each OpenSSL object is owned by a unique_ptr whose deleter is the resolved free function, so
    // every early return releases what was made.
    std::unique_ptr<EVP_PKEY, decltype(crypto.freeKey)> key(
        crypto.newRawPublicKey(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
                               32),
        crypto.freeKey);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(crypto.freeContext)> context(crypto.newContext(), crypto.freeContext);
    // Passing a null digest and engine is how Ed25519 is set up. It verifies the whole message in
    // one pass, hence the one-shot EVP_DigestVerify rather than update calls.
    if (!context || crypto.verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return crypto.verify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                         static_cast<size_t>(signature.size()),
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         static_cast<size_t>(message.size())) == 1;
}

}  // namespace zt
