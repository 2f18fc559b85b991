/*
 * Checks how a listener list registers listeners and broadcasts to them. The recorders write into
 * one shared log, so the order of calls across listeners can be compared directly. A broadcast
 * passes a PicListener member function and its arguments to notify, which calls it on the
 * registered listeners in turn. The last test changes the list in the middle of a broadcast: a
 * removal counts at once, an addition only from the next broadcast.
 */
#include "paint/picture/pic_listener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using paint::Layer;
using paint::PicListener;
using paint::PicListenerList;

// Records every call as "name:event" in a shared log.
class Recorder : public PicListener {
public:
    Recorder(const char* name, std::vector<std::string>& log) : PicListener(name), log(log) {}
    void modified() override { log.push_back(name + ":modified"); }
    void current_layer_changed(Layer* now, Layer* old) override
    {
        // The two digits tell whether each layer was non-null, so "current 00" means both were
        // null.
        log.push_back(name + ":current " + std::to_string(now != nullptr) +
                      std::to_string(old != nullptr));
    }
    void on_message(std::string text) override { log.push_back(name + ":" + text); }

    std::vector<std::string>& log;
};

class PicListenerListTest : public testing::Test {
protected:
    // Declared before the recorders because they keep a reference to it; it is built before them
    // and destroyed after them.
    std::vector<std::string> log;
    Recorder a{"a", log}, b{"b", log}, c{"c", log};
    PicListenerList list;
};

TEST_F(PicListenerListTest, CallsInRegistrationOrderAndIgnoresDuplicates)
{
    list.add(&b);
    list.add(&a);
    // Adding b again neither doubles it nor moves it behind a.
    list.add(&b);
    list.add(nullptr);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0), &b);
    EXPECT_EQ(list.at(1), &a);
    EXPECT_EQ(list.at(2), nullptr);
    EXPECT_EQ(list.at(-1), nullptr);

    list.notify(&PicListener::modified);
    // Both listeners must receive the full text, so the first call may not use up the string.
    list.notify(&PicListener::on_message, std::string("ruler_on"));
    EXPECT_EQ(log, (std::vector<std::string>{"b:modified", "a:modified", "b:ruler_on",
                                             "a:ruler_on"}));
}

TEST_F(PicListenerListTest, RemoveByIdentityAndAbsentIgnored)
{
    list.add(&a);
    list.add(&b);
    list.remove(&c);
    list.remove(&a);
    list.remove(&a);
    list.notify(&PicListener::current_layer_changed, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"b:current 00"}));
}

// The base class handlers accept null layers and do nothing, so a listener needs to override only
// the events it cares about.
TEST_F(PicListenerListTest, EmptyListAndDefaultsDoNothing)
{
    list.notify(&PicListener::modified);
    PicListener plain("plain");
    list.add(&plain);
    list.notify(&PicListener::layer_changed, nullptr, 64);
    list.notify(&PicListener::resizing, nullptr, 10, 20);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(plain.name, "plain");
    EXPECT_EQ(plain.enabled, 1);
}

// Takes itself (and optionally another) off the list when told, and adds a newcomer.
class Leaver : public Recorder {
public:
    using Recorder::Recorder;
    // Logs the call first, then edits the list while notify is still walking it.
    void modified() override
    {
        Recorder::modified();
        list->remove(this);
        if (also)
            list->remove(also);
        if (newcomer)
            list->add(newcomer);
    }
    // Must be set before the first broadcast, since modified() uses it unchecked; the other two
    // pointers are optional.
    PicListenerList* list = nullptr;
    PicListener* also = nullptr;
    PicListener* newcomer = nullptr;
};

TEST_F(PicListenerListTest, ListenerRemovingItselfDuringBroadcastDoesNotBreakIt)
{
    Leaver leaver("leaver", log);
    leaver.list = &list;
    leaver.also = &c;       // removed before its turn: not called
    leaver.newcomer = &b;   // added during the walk: waits for the next broadcast
    list.add(&a);
    list.add(&leaver);
    list.add(&c);
    // The walk calls a, then leaver, which removes itself and c and appends b. Neither c nor b is
    // called in this round, which leaves two entries.
    list.notify(&PicListener::modified);
    EXPECT_EQ(log, (std::vector<std::string>{"a:modified", "leaver:modified"}));

    log.clear();
    // The list now holds a and b, so the newcomer gets its first call here.
    list.notify(&PicListener::modified);
    EXPECT_EQ(log, (std::vector<std::string>{"a:modified", "b:modified"}));
}

}  // namespace
