#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class QWidget;

namespace zt {

// What a navigation asks for: a route name, which may carry a query ("/a?x=1&y=2"), and
// arguments of any kind (a map is merged with the query).
struct RouteSettings {
    std::optional<QString> name;
    QVariant arguments;
};

// The settings a page is built from: the name without its query, and the arguments merged with
// the query parameters (none when neither gave any).
struct ResolvedRouteSettings {
    std::optional<QString> name;
    std::optional<QVariantMap> arguments;
};

// Raised for a query value that is not valid percent-encoded UTF-8.
class MalformedRouteError : public std::invalid_argument {
public:
    explicit MalformedRouteError(const QString& value);
};

// One entry of the route table: the page of a path, and optionally the condition it needs and
// the path taken instead when the condition does not hold.
struct RouteGuard {
    QString path;
    std::function<QWidget*(const ResolvedRouteSettings&)> builder;
    std::function<bool()> condition;  // none: always open
    QString redirect;
};

// The route a name resolves to: the entry's path and the maker of its page.
struct PageRoute {
    QString name;
    std::function<QWidget*()> buildPage;
};

// Resolves route names through the route table, making at most one redirect.
class RouteGuardProcessor {
public:
    explicit RouteGuardProcessor(std::vector<RouteGuard> guards) : guards_(std::move(guards)) {}

    // The route of the settings; none for a path the table does not hold. MalformedRouteError
    // for a query value that does not decode.
    std::optional<PageRoute> route(const RouteSettings& settings) const;

    // The name before the first "?", the arguments map merged with the query parameters.
    static ResolvedRouteSettings rebuildRouteSettings(const RouteSettings& settings);
    // The pieces after the last "?" that hold "=": the key before the first "=", the rest
    // percent-decoded as decodeURIComponent does ("+" stays).
    static QVariantMap parseQueryParameters(const QString& name);
    // decodeURIComponent: MalformedRouteError for a bad escape or bytes that are not UTF-8.
    static QString decodeUriComponent(const QString& text);

private:
    const RouteGuard* findGuard(const QString& name) const;

    std::vector<RouteGuard> guards_;
};

}  // namespace zt
