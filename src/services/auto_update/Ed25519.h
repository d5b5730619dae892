#pragma once

#include <QByteArray>

namespace zt {

// Whether the signature (64 bytes) of the message verifies under the Ed25519 public key (32
// raw bytes). Keys and signatures of another size never verify.
bool verifyEd25519(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

}  // namespace zt
