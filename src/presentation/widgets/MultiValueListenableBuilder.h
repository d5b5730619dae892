#pragma once

#include "core/collection/ObservableValue.h"

#include <QWidget>
#include <functional>
#include <tuple>
#include <vector>

namespace zt {

// Shows the view its builder makes from the current values of several observable values, and
// makes it again whenever any of them changes. The builder gets the context (this view) and the
// values, read-only and in the order given. The values must outlive the view.
//
//     new MultiValueListenableBuilder(std::tie(from, to), [](QWidget* context, const auto& values) {
//         const auto& [start, end] = values;
//         return new TextView(...);
//     });
class MultiValueListenableBuilder : public QWidget {
    Q_OBJECT
public:
    template <typename... Ts, typename Builder>
    MultiValueListenableBuilder(std::tuple<ObservableValue<Ts>&...> valueListenables, Builder builder,
                                QWidget* parent = nullptr)
        : QWidget(parent) {
        build_ = [valueListenables, builder = std::move(builder)](QWidget* context) -> QWidget* {
            const std::tuple<const Ts&...> values = std::apply(
                [](auto&... observables) { return std::tuple<const Ts&...>(observables.value()...); },
                valueListenables);
            return builder(context, values);
        };
        // No lambda nested in the generic one names a member (GCC 12 mishandles that): each
        // value is listened to by a member function.
        std::apply([this](auto&... observables) { (listenTo(observables), ...); }, valueListenables);
        setUp();
    }

    QWidget* content() const { return content_; }
    int buildCount() const { return buildCount_; }

private:
    template <typename T>
    void listenTo(ObservableValue<T>& observable) {
        subscriptions_.push_back(observable.addListener([this](const T&) { rebuild(); }));
    }
    void setUp();
    void rebuild();

    std::function<QWidget*(QWidget*)> build_;
    std::vector<StreamSubscription> subscriptions_;
    QWidget* content_ = nullptr;
    int buildCount_ = 0;
};

}  // namespace zt
