#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/stream/BroadcastStream.h"
#include "models/user_context/ChartingContext.h"
#include "services/indicators/BuiltInIndicators.h"
#include "services/indicators/Indicator.h"
#include "services/indicators/IndicatorContextEvent.h"

namespace zt {

class LocalStorageService;

// The one owner of indicators: the catalogue (the fourteen built-ins, then the user's own
// scripts kept as documents in the per-user "indicators" folder), and the placing of
// indicators on charts, announced to the views through one broadcast event.
//
// Created at start-up with an empty catalogue; initialize fills it. Everything runs on the
// user-interface thread.
class IndicatorsService {
public:
    struct Dependencies {
        LocalStorageService& local;  // the user's indicator documents
        AssetReader readAsset = {};  // the built-in scripts; none reads the Qt resources
    };

    explicit IndicatorsService(Dependencies dependencies);
    IndicatorsService(const IndicatorsService&) = delete;
    IndicatorsService& operator=(const IndicatorsService&) = delete;

    // Appends the built-ins (their scripts are read at once; a missing script is logged once
    // and leaves its indicator without code), then loads the user's indicators.
    QCoro::Task<void> initialize();
    // Appends the indicator of every document of the per-user "indicators" folder, in the
    // order of their names. Files that are no documents (hidden files, temporaries and
    // anything with an extension) and documents that do not read as an indicator are skipped
    // and logged; of two documents with one key, the one named by the key is kept. Storage
    // failures are raised.
    QCoro::Task<void> loadContextLocally();

    const std::vector<IndicatorPtr>& indicators() const { return indicators_; }

    // The first indicator of the chart whose key equals the indicator's; none when absent.
    IndicatorContextPtr getContext(const ChartingContext& chart, const Indicator& indicator) const;
    // Appends the context to the chart's indicators; with ownSpace, also a pane of height 100
    // for it, below every existing pane. Announces the change.
    void addContext(ChartingContext& chart, IndicatorContextPtr context, bool ownSpace);
    // Takes that context off the chart, empties its properties and removes the first pane
    // showing its key. Announces the change.
    void removeContext(ChartingContext& chart, const IndicatorContextPtr& context);
    // Announces a change made in place to a context (visibility, settings).
    void updateContext();
    // The callback runs, from the event loop, for every later announcement until the
    // subscription ends.
    StreamSubscription subscribeToContextEvents(std::function<void(const IndicatorContextEvent&)> callback);

    // A user indicator's document is written under the name of its key, then the indicator
    // enters the catalogue (unless this very object is in it). A storage failure is raised with
    // the catalogue unchanged. A built-in is left alone.
    void saveIndicator(const IndicatorPtr& indicator);
    // A user indicator's document is deleted when it exists and the object leaves the
    // catalogue. A built-in is left alone.
    void deleteIndicator(const IndicatorPtr& indicator);

    // The name of a key's document: lowercase ASCII letters, digits and "-" as they are, every
    // other byte of the key's UTF-8 as "_" and two uppercase hexadecimal digits (so is the first
    // letter of a name that some systems keep for a device), so that every key has a name of its
    // own on any file system, without a dot.
    static QString documentName(const QString& key);
    // The key a document name stands for; none for a name that documentName does not make.
    static std::optional<QString> keyOfDocumentName(const QString& name);

private:
    void announce();
    // The names of the files of the folder that may be documents, in name order.
    QStringList documentFiles();
    void removeLegacyDocument(const QString& key, const QString& name);

    Dependencies deps_;
    std::vector<IndicatorPtr> indicators_;
    BroadcastStream<IndicatorContextEvent> contextEvents_;
};

}  // namespace zt
