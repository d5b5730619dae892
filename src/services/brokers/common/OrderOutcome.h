#pragma once

#include "core/result/ServerException.h"

#include <exception>

namespace zt {

// A new order was sent and no clear answer came back (a 5xx, a time-out, a cut connection): the
// broker may have carried it out.
class OrderOutcomeUnknown : public ServerException {
public:
    using ServerException::ServerException;
};

// The order's fate stayed unknown after looking it up: the user is told to check the open
// orders, which the trading side refreshes.
class OrderStatusUnknownError : public ServerException {
public:
    // "Order status unknown — check your open orders"
    static const QString message;
    OrderStatusUnknownError() : ServerException(message) {}
};

// Whether the failure of a sent request leaves its outcome unknown: OrderOutcomeUnknown, a
// time-out, a cut or refused connection, a broken reply, or a relay that failed on its side (5xx).
bool isOutcomeUnknown(const std::exception_ptr& error);

}  // namespace zt
