/*
 * Decides whether a failed order request may still have been carried out, by rethrowing the stored
 * exception and sorting it by its type, and defines the text shown when an order's status stays
 * unknown.
 */
#include "services/brokers/common/OrderOutcome.h"

#include "core/http/HttpErrors.h"

namespace zt {

const QString OrderStatusUnknownError::message = QStringLiteral("Order status unknown — check your open orders");

bool isOutcomeUnknown(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const OrderOutcomeUnknown&) {
        return true;
    } catch (const HttpSocketError&) {
        return true;
    } catch (const HttpTimeoutError&) {
        return true;
    } catch (const HttpProtocolError&) {
        return true;
    } catch (const FunctionException& e) {
        // A relay error counts only from status 500 up; 499 or lower gives false.
        return e.status() >= 500;
    } catch (...) {
        return false;
    }
}

}  // namespace zt
