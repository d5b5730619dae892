/*
 * Exercises ObservableList: listener events delivered only from the event loop, nested
 * notification locks that merge changes into one event, subscriptions and their cancelling, and
 * change records with growing sequence numbers that a follower can replay. It also covers errors
 * for iteration during a change and for positions out of range. Further tests cover
 * CompositeObservableList over several child lists, the free helpers of ListHelpers, and
 * ObjectsPool. Because delivery is queued, nearly every test changes the list, calls flushEvents,
 * and only then reads what the listeners recorded.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QList>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/collection/CompositeObservableList.h"
#include "core/collection/ListHelpers.h"
#include "core/collection/ObjectsPool.h"
#include "core/collection/ObservableList.h"
#include "support/TestSupport.h"

using namespace zt;

namespace {

// Runs the event loop until the queued deliveries (and the ones they queue) are done.
void flushEvents() {
    // A fixed five rounds, so a chain of deliveries that each queue the next is drained only up to
    // five deep.
    for (int i = 0; i < 5; ++i) QCoreApplication::sendPostedEvents();
}

using Batches = std::vector<std::vector<int>>;

// Collects the items of each event it hears. batches is declared before subscription, so it is
// built before the listener exists and outlives it on destruction. The lambda keeps this, so a
// Recorder must stay where it was built.
struct Recorder {
    Batches batches;
    StreamSubscription subscription;
    explicit Recorder(ObservableList<int>& list)
        : subscription(list.listen([this](const ObservableEvent<int>& e) { batches.push_back(e.items); })) {}
};

}  // namespace

// Without a lock, each add is its own event holding just that item.
TEST(ObservableList, EachAddWithoutLockIsOneEventDeliveredLater) {
    ObservableList<int> list;
    Recorder rec(list);
    list.add(1);
    list.add(2);
    list.add(3);
    EXPECT_TRUE(rec.batches.empty()) << "events reach listeners only from the event loop";
    flushEvents();
    EXPECT_EQ(rec.batches, (Batches{{1}, {2}, {3}}));
    EXPECT_EQ(list.toList(), (std::vector<int>{1, 2, 3}));
}

// Locks nest by count. Here two locks need two unlocks, and only the outermost one posts the
// merged batch.
TEST(ObservableList, LockedAddsGoOutAsOneBatchAtTheOutermostUnlock) {
    ObservableList<int> list;
    Recorder rec(list);
    list.lockNotifications();
    list.lockNotifications();
    list.add(1);
    list.add(2);
    list.add(3);
    list.unlockNotifications();
    flushEvents();
    EXPECT_TRUE(rec.batches.empty()) << "inner unlock sends nothing";
    list.unlockNotifications();
    flushEvents();
    EXPECT_EQ(rec.batches, (Batches{{1, 2, 3}}));

    list.unlockNotifications();  // nothing pending and unbalanced: no event, count stays 0
    flushEvents();
    EXPECT_EQ(rec.batches.size(), 1u);
    EXPECT_EQ(list.lockCount(), 0);
    {
        // The scoped lock counts from the 0 left by the stray unlock, so 4 and 5 merge while 6,
        // added after the scope, goes out alone.
        ObservableList<int>::NotificationsLock lock(list);  // still batches after the stray unlock
        list.add(4);
        list.add(5);
    }
    list.add(6);
    flushEvents();
    EXPECT_EQ(rec.batches, (Batches{{1, 2, 3}, {4, 5}, {6}}));
}

// Trace: a.add(1) posts a1; b collects 1 and 2 while locked; a.add(2) posts a1; b's unlock posts
// b2; a.add(3) posts a1. So a batch takes its place in the queue at its unlock, not at its first
// add.
TEST(ObservableList, EventsOfSeveralListsArriveInPostingOrder) {
    ObservableList<int> a, b;
    std::vector<std::string> seen;
    auto sa = a.listen([&](const ObservableEvent<int>& e) { seen.push_back("a" + std::to_string(e.items.size())); });
    auto sb = b.listen([&](const ObservableEvent<int>& e) { seen.push_back("b" + std::to_string(e.items.size())); });
    b.lockNotifications();
    a.add(1);
    b.add(1);
    b.add(2);
    a.add(2);
    b.unlockNotifications();
    a.add(3);
    flushEvents();
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "a1", "b2", "a1"}));
}

// Each listener hears only what was posted while it was subscribed: early misses 0, late misses 1,
// and cancelling early drops the 1, 2 and 3 already queued for it.
TEST(ObservableList, ListenersSeeOnlyEventsPostedWhileSubscribed) {
    ObservableList<int> list;
    list.add(0);  // no one listens: lost
    Recorder early(list);
    list.add(1);
    Recorder late(list);  // subscribed after the post of 1
    list.add(2);
    early.subscription.cancel();  // cancels the delivery already on its way
    list.add(3);
    flushEvents();
    EXPECT_TRUE(early.batches.empty());
    EXPECT_EQ(late.batches, (Batches{{2}, {3}}));

    {
        Recorder scoped(list);
        list.add(4);
    }  // destroying the subscription cancels it; the queued delivery must not touch it
    flushEvents();
    EXPECT_EQ(late.batches.back(), std::vector<int>{4});
}

// bad listens before rec, so a throwing listener does not stop the ones after it; its exception
// text ends up in the support folder's log.
TEST(ObservableList, FailingListenerIsLoggedAndOthersStillHear) {
    test::TempSupportFolder support;
    ObservableList<int> list;
    auto bad = list.listen([](const ObservableEvent<int>&) { throw std::runtime_error("listener broke"); });
    Recorder rec(list);
    list.add(7);
    flushEvents();
    EXPECT_EQ(rec.batches, (Batches{{7}}));
    EXPECT_TRUE(support.logText().contains("listener broke"));
}

// Each case adds during the walk, and the error comes from the iteration itself, not from the add.
TEST(ObservableList, ChangeDuringIterationIsReportedAtTheNextStep) {
    struct Case {
        const char* name;
        std::function<void(ObservableList<int>&)> iterate;
    };
    const std::vector<Case> cases = {
        {"range-for", [](ObservableList<int>& l) { for (int v : l) if (v == 1) l.add(9); }},
        {"forEach", [](ObservableList<int>& l) { l.forEach([&](int v) { if (v == 2) l.add(9); }); }},
        {"firstWhereOrNull", [](ObservableList<int>& l) { (void)l.firstWhereOrNull([&](int) { l.add(9); return false; }); }},
    };
    for (const auto& c : cases) {
        ObservableList<int> list;
        list.add(1);
        list.add(2);
        list.add(3);
        EXPECT_THROW(c.iterate(list), ConcurrentModificationError) << c.name;
    }

    ObservableList<int> list;
    // Edge cases: an empty list gives nullopt, and elementAt one past the last item of a two-item
    // list throws.
    EXPECT_EQ(list.firstWhereOrNull([](int) { return true; }), std::nullopt);
    list.add(5);
    list.add(6);
    EXPECT_EQ(list.firstWhereOrNull([](int v) { return v > 5; }), 6);
    EXPECT_THROW((void)list.elementAt(2), RangeError);
}

namespace {

// Applies the changes of an event to a copy, the way a follower (a table model) does.
void applyChanges(std::vector<int>& copy, const ObservableEvent<int>& event) {
    // Applies changes in order; each index refers to the copy as it stands after the earlier
    // changes of the same event. A removed change carries the removed values, which the ASSERT
    // compares with the copy. A failing ASSERT returns only from this helper.
    for (const auto& change : event.changes) {
        const auto at = copy.begin() + static_cast<std::ptrdiff_t>(change.index);
        switch (change.kind) {
            case ListChangeKind::inserted: copy.insert(at, change.items.begin(), change.items.end()); break;
            case ListChangeKind::removed:
                ASSERT_TRUE(std::equal(change.items.begin(), change.items.end(), at)) << "removed items as they stood";
                copy.erase(at, at + static_cast<std::ptrdiff_t>(change.count()));
                break;
            case ListChangeKind::updated: std::copy(change.items.begin(), change.items.end(), at); break;
            case ListChangeKind::reset: copy = change.items; break;
        }
    }
}

// Renders a change as "kind@index:items,". kinds is indexed by the kind's integer value, so its
// order must match the enum's.
std::string describe(const ListChange<int>& c) {
    static const char* kinds[] = {"ins", "rem", "upd", "reset"};
    std::string out = std::string(kinds[static_cast<int>(c.kind)]) + "@" + std::to_string(c.index) + ":";
    for (int v : c.items) out += std::to_string(v) + ",";
    return out;
}

}  // namespace

// removeWhere here drops 1, 2, 4 and 5 as two runs, the later run first, so the front run's index
// 0 still holds when it follows. sortByKey with v % 2 gives keys 1,0,1,0,1, and a stable sort
// yields 2,4,1,3,5. With v / 2 the keys 0,1,1,2,2 are already in order, so nothing is reported.
TEST(ObservableList, EachChangeReportsItsKindPositionsAndItems) {
    struct Case {
        const char* name;
        std::function<void(ObservableList<int>&)> change;
        std::string expected;
        std::vector<int> after;
    };
    // Every case starts from [1, 2, 3, 4, 5].
    const std::vector<Case> cases = {
        {"add", [](auto& l) { l.add(6); }, "ins@5:6,", {1, 2, 3, 4, 5, 6}},
        {"insert at front", [](auto& l) { l.insert(0, 0); }, "ins@0:0,", {0, 1, 2, 3, 4, 5}},
        {"insert several", [](auto& l) { l.insertAll(2, {7, 8}); }, "ins@2:7,8,", {1, 2, 7, 8, 3, 4, 5}},
        {"remove at", [](auto& l) { EXPECT_EQ(l.removeAt(1), 2); }, "rem@1:2,", {1, 3, 4, 5}},
        {"remove range", [](auto& l) { l.removeRange(1, 3); }, "rem@1:2,3,4,", {1, 5}},
        {"remove where, runs from the end", [](auto& l) { EXPECT_EQ(l.removeWhere([](int v) { return v != 3; }), 4u); },
         "rem@3:4,5,|rem@0:1,2,", {3}},
        {"set at", [](auto& l) { l.setAt(4, 50); }, "upd@4:50,", {1, 2, 3, 4, 50}},
        {"changed in place", [](auto& l) { l.markUpdated(0); }, "upd@0:1,", {1, 2, 3, 4, 5}},
        {"replace all", [](auto& l) { l.replaceAll({9, 8}); }, "reset@0:9,8,", {9, 8}},
        {"sort", [](auto& l) { l.sort(std::greater<int>()); }, "reset@0:5,4,3,2,1,", {5, 4, 3, 2, 1}},
        {"sort by key", [](auto& l) { l.sortByKey([](int v) { return v % 2; }, std::less<int>()); },
         "reset@0:2,4,1,3,5,", {2, 4, 1, 3, 5}},
        {"sort by key of items in order: nothing", [](auto& l) { l.sortByKey([](int v) { return v / 2; }, std::less<int>()); },
         "", {1, 2, 3, 4, 5}},
        {"clear", [](auto& l) { l.clear(); }, "reset@0:", {}},
        {"empty insert and range: nothing", [](auto& l) { l.insertAll(1, {}); l.removeRange(2, 0); }, "", {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ObservableList<int> list;
        for (int v : {1, 2, 3, 4, 5}) list.add(v);
        std::vector<ObservableEvent<int>> events;
        auto sub = list.listen([&](const ObservableEvent<int>& e) { events.push_back(e); });
        // Taken before the change, so the checks below prove that each change's sequence is above
        // the last. When nothing changed, last stays at before, which must still equal sequence().
        const std::uint64_t before = list.sequence();
        c.change(list);
        flushEvents();
        std::string seen;
        std::vector<int> copy{1, 2, 3, 4, 5};
        std::uint64_t last = before;
        for (const auto& e : events) {
            for (const auto& change : e.changes) {
                seen += (seen.empty() ? "" : "|") + describe(change);
                EXPECT_GT(change.sequence, last) << "sequences grow";
                last = change.sequence;
            }
            applyChanges(copy, e);
        }
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(list.toList(), c.after);
        EXPECT_EQ(copy, c.after) << "replaying the changes gives the list";
        EXPECT_EQ(last, list.sequence());
    }
}

TEST(ObservableList, SortsKeepEqualItemsInTheirOrderAndTakeEachKeyOnceToSort) {
    // Enough items for the library's sort to partition (short ranges are sorted by insertion),
    // most with equal keys; the tag is the item's place before the sort.
    struct Item {
        int key;
        int tag;
    };
    std::vector<Item> items;
    // Keys cycle 0,1,2 (0, 7 % 3 = 1, 14 % 3 = 2, 21 % 3 = 0, ...), so about 67 items share each
    // key.
    for (int i = 0; i < 200; ++i) items.push_back({(i * 7) % 3, i});
    auto tagsStayInOrderPerKey = [](const ObservableList<Item>& list) {
        for (std::size_t i = 1; i < list.length(); ++i) {
            const Item& a = list[i - 1];
            const Item& b = list[i];
            if (a.key == b.key && a.tag > b.tag) return false;
        }
        return true;
    };
    for (const bool byKey : {false, true}) {
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(std::string(byKey ? "by key" : "by test") + (descending ? ", descending" : ", ascending"));
            ObservableList<Item> list;
            list.replaceAll(items);
            int keysTaken = 0;
            auto less = [descending](int a, int b) { return descending ? a > b : a < b; };
            if (byKey) {
                // Ascending, an order check reads keys 0,1,2,0 and stops at the fourth;
                // descending, it stops at the second. Either way this adds at most 4 key calls to
                // the 200 taken to sort.
                list.sortByKey([&](const Item& item) { return ++keysTaken, item.key; }, less);
                // Once to sort, and before that up to the first item out of order.
                EXPECT_LE(keysTaken, 200 + 4);
            } else {
                list.sort([&](const Item& a, const Item& b) { return less(a.key, b.key); });
            }
            EXPECT_EQ(list[0].key, descending ? 2 : 0);
            EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                                       [&](const Item& a, const Item& b) { return less(a.key, b.key); }));
            EXPECT_TRUE(tagsStayInOrderPerKey(list));
        }
    }
}

// Trace: [1], [1,2], [0,1,2], removeAt(1) gives [0,2], setAt gives [0,20], add gives [0,20,3]. The
// event's items are only the inserted values, 1,2,0,3. The replay starts empty because the list
// was empty when the listener subscribed.
TEST(ObservableList, LockedChangesGoOutInOrderAsOneEventThatReplaysToTheList) {
    ObservableList<int> list;
    std::vector<ObservableEvent<int>> events;
    auto sub = list.listen([&](const ObservableEvent<int>& e) { events.push_back(e); });
    {
        ObservableList<int>::NotificationsLock lock(list);
        list.add(1);
        list.add(2);
        list.insert(0, 0);
        list.removeAt(1);
        list.setAt(1, 20);
        list.add(3);
    }
    flushEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].items, (std::vector<int>{1, 2, 0, 3})) << "items: everything added, in order";
    EXPECT_EQ(events[0].changes.size(), 6u);
    std::vector<int> copy;
    applyChanges(copy, events[0]);
    EXPECT_EQ(copy, list.toList());
    EXPECT_EQ(list.toList(), (std::vector<int>{0, 20, 3}));
}

// removeRange takes a start and a count, as in the earlier case where (1, 3) removed 2, 3 and 4.
// So (1, 2) reaches past a two-item list. A rejected call also leaves sequence() unchanged.
TEST(ObservableList, PositionsOutsideTheListAreRangeErrorsAndChangeNothing) {
    ObservableList<int> list;
    list.add(1);
    list.add(2);
    const auto sequence = list.sequence();
    EXPECT_THROW(list.insert(3, 9), RangeError);
    EXPECT_THROW(list.removeAt(2), RangeError);
    EXPECT_THROW(list.removeRange(1, 2), RangeError);
    EXPECT_THROW(list.setAt(2, 9), RangeError);
    EXPECT_THROW(list.markUpdated(5), RangeError);
    EXPECT_EQ(list.toList(), (std::vector<int>{1, 2}));
    EXPECT_EQ(list.sequence(), sequence);
    list.insert(2, 3);  // the end is a valid insert position
    EXPECT_EQ(list.toList(), (std::vector<int>{1, 2, 3}));
}

// The first loop removes the 3 before it throws, so the list is [1, 2] from here on. The sort
// inside forEach runs on [1, 2], already in order, and is still expected to throw. setAt only
// updates, so the last loop runs to the end, and seen is 1, 2.
TEST(ObservableList, RemovalsBreakARunningIterationButUpdatesDoNot) {
    ObservableList<int> list;
    for (int v : {1, 2, 3}) list.add(v);
    EXPECT_THROW(for (int v : list) if (v == 1) list.removeAt(2), ConcurrentModificationError);
    EXPECT_THROW(list.forEach([&](int) { list.sort(std::less<int>()); }), ConcurrentModificationError);
    std::vector<int> seen;
    for (int v : list) {
        seen.push_back(v);
        list.setAt(0, 10);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(list.toList(), (std::vector<int>{10, 2}));
}

// Positions run across the children in order, so index 2 is the first item of c3 and the empty c2
// adds nothing.
TEST(CompositeObservableList, IteratesChildrenInOrderSkippingEmptyOnes) {
    ObservableList<int> c1, c2, c3;
    c1.add(1);
    c1.add(2);
    c3.add(3);
    c3.add(4);
    c3.add(5);
    CompositeObservableList<int> composite;
    composite.addChild(c1);
    composite.addChild(c2);
    composite.addChild(c3);

    EXPECT_EQ(composite.toList(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(composite.length(), 5u);
    EXPECT_TRUE(composite.isNotEmpty());
    EXPECT_EQ(composite.elementAt(0), 1);
    EXPECT_EQ(composite.elementAt(2), 3);
    EXPECT_EQ(composite.elementAt(4), 5);
    EXPECT_EQ(composite.firstWhereOrNull([](int v) { return v > 2; }), 3);
    EXPECT_EQ(composite.firstWhereOrNull([](int v) { return v > 9; }), std::nullopt);

    // elementAt takes a signed index, so -1 reaches the range check and is reported as given, with
    // the composite's total length of 5.
    for (std::int64_t bad : {5, -1}) {
        try {
            (void)composite.elementAt(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const RangeError& e) {
            EXPECT_EQ(e.message(), "Index out of range");
            EXPECT_EQ(e.index(), bad);
            EXPECT_EQ(e.length(), 5);
        }
    }
}

// Checked both with no children and with only empty ones.
TEST(CompositeObservableList, AllEmptyChildrenMakeAnEmptyComposite) {
    ObservableList<int> c1, c2;
    CompositeObservableList<int> composite;
    EXPECT_TRUE(composite.isEmpty());
    EXPECT_EQ(composite.begin(), composite.end());
    composite.addChild(c1);
    composite.addChild(c2);
    EXPECT_TRUE(composite.isEmpty());
    EXPECT_FALSE(composite.isNotEmpty());
    EXPECT_EQ(composite.length(), 0u);
    EXPECT_EQ(composite.begin(), composite.end());
    EXPECT_TRUE(composite.toList().empty());
}

// Trace of the count: adding c1 gives 1, adding c2 gives 2, c1.add gives 3, and c2's locked batch
// gives 4.
TEST(CompositeObservableList, ForwardsEachChildEventAndAnnouncesEachChild) {
    ObservableList<int> c1, c2;
    CompositeObservableList<int> composite;
    int changes = 0;
    auto sub = composite.listen([&] { ++changes; });
    composite.addChild(c1);  // empty child: still one event
    flushEvents();
    EXPECT_EQ(changes, 1);

    composite.addChild(c2);
    c1.add(1);
    c2.lockNotifications();
    c2.add(2);
    c2.add(3);
    c2.unlockNotifications();  // one batch, one change
    flushEvents();
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(composite.toList(), (std::vector<int>{1, 2, 3}));

    // After cancel, child changes no longer reach this listener.
    sub.cancel();
    c1.add(4);
    flushEvents();
    EXPECT_EQ(changes, 4);
}

// The composite goes away while a child delivery to it is still queued. The child must keep
// working afterwards.
TEST(CompositeObservableList, DestroyedCompositeNoLongerHearsItsChildren) {
    ObservableList<int> child;
    {
        CompositeObservableList<int> composite;
        composite.addChild(child);
        child.add(1);  // delivery queued towards the composite
    }
    flushEvents();  // must not reach the destroyed composite
    child.add(2);
    flushEvents();
    EXPECT_EQ(child.length(), 2u);
}

TEST(CompositeObservableList, ChangeDuringIterationIsReported) {
    ObservableList<int> c1, c2;
    c1.add(1);
    c2.add(2);
    CompositeObservableList<int> composite;
    composite.addChild(c1);
    composite.addChild(c2);
    // Changing a child, or adding a child, during a walk of the composite breaks that walk.
    EXPECT_THROW(for (int v : composite) if (v == 1) c1.add(9), ConcurrentModificationError);
    ObservableList<int> c3;
    EXPECT_THROW(composite.forEach([&](int) { composite.addChild(c3); }), ConcurrentModificationError);
}

// addUnique reports whether it added. addAllUnique also skips repeats within its input, so {1, 2}
// plus {2, 3, 3, 4, 1, 4} gains only 3 and 4.
TEST(ListHelpers, AddUniqueAndAddAllUnique) {
    std::vector<std::string> routes{"a", "b"};
    EXPECT_FALSE(addUnique(routes, std::string("a")));
    EXPECT_EQ(routes, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(addUnique(routes, std::string("c")));
    EXPECT_EQ(routes, (std::vector<std::string>{"a", "b", "c"}));

    QList<int> kinds{1, 2};
    addAllUnique(kinds, std::vector<int>{2, 3, 3, 4, 1, 4});
    EXPECT_EQ(kinds, (QList<int>{1, 2, 3, 4}));
}

TEST(ListHelpers, FirstAndLastWhereOrNull) {
    const std::vector<int> values{1, 4, 6, 3, 8};
    auto even = [](int v) { return v % 2 == 0; };
    EXPECT_EQ(firstWhereOrNull(values, even), 4);
    EXPECT_EQ(lastWhereOrNull(values, even), 8);
    // The values below 4 are 1 and 3, so the last of them is 3.
    EXPECT_EQ(lastWhereOrNull(values, [](int v) { return v < 4; }), 3);
    EXPECT_EQ(firstWhereOrNull(values, [](int v) { return v > 9; }), std::nullopt);
    EXPECT_EQ(lastWhereOrNull(std::vector<int>{}, even), std::nullopt);
}

// acquire calls create only when no released object is free. release returns false for an object
// already free or one the pool never gave out.
TEST(ObjectsPool, ReusesReleasedObjectsAndIgnoresDoubleRelease) {
    struct Watch {
        int id;
    };
    ObjectsPool<Watch> pool;
    int created = 0;
    auto create = [&] { return std::make_unique<Watch>(Watch{++created}); };

    Watch* first = pool.acquire(create);
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(pool.release(first));
    Watch* again = pool.acquire(create);
    EXPECT_EQ(again, first);
    EXPECT_EQ(created, 1) << "a free object is reused without calling create";
    Watch* second = pool.acquire(create);
    EXPECT_NE(second, first);
    EXPECT_EQ(created, 2);

    EXPECT_TRUE(pool.release(second));
    EXPECT_FALSE(pool.release(second)) << "a second release must not put it on the free list twice";
    Watch foreign{99};
    EXPECT_FALSE(pool.release(&foreign));
    // Had the double release queued second twice, this acquire and the next would both return it.
    // Instead the next creates a third object, leaving three in use and none free.
    EXPECT_EQ(pool.acquire(create), second);
    EXPECT_NE(pool.acquire(create), second);
    EXPECT_EQ(created, 3);
    EXPECT_EQ(pool.inUseCount(), 3u);
    EXPECT_EQ(pool.freeCount(), 0u);
}
