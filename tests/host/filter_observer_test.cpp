// The profiling observer of tq_filter_process: which runs it hears of, with what, and when it stops.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "fake_plugin_access.h"
#include "host_test_support.h"

namespace {

using host_test::ErrorSlot;
using host_test::expect_no_error;
using host_test::FakePlugin;
using host_test::FilterPtr;
using host_test::FramePtr;

// These values must match ProcessMode in the fake plug-in; mode 1 is not used here.
enum FakeMode : int32_t { kCopy = 0, kNothing = 2, kErrorOnly = 3 };

// One call of the process observer. user is kept so the test can check that the registered pointer
// came back unchanged.
struct Heard {
    std::string name;
    uint64_t ns;
    void* user;
};

struct Journal {
    std::vector<Heard> heard;
};

// The process observer; user must be the Journal it was registered with.
void record(const char* name, uint64_t ns, void* user) {
    static_cast<Journal*>(user)->heard.push_back({name, ns, user});
}

struct Outcomes {
    std::vector<std::string> names;
    std::vector<TQFilterRunOutcome> outcomes;
};

// The outcome observer; it ignores the time and keeps the name and outcome in call order.
void recordOutcome(const char* name, uint64_t, TQFilterRunOutcome outcome, void* user) {
    static_cast<Outcomes*>(user)->names.push_back(name);
    static_cast<Outcomes*>(user)->outcomes.push_back(outcome);
}

// Registers the outcome observer; the tests pass null to stop hearing runs.
void observeOutcomes(tq_filter_outcome_observer observer, void* user) {
    ErrorSlot error;
    tq_set_filter_outcome_observer(observer, user, error.out());
    expect_no_error(error);
}

std::vector<std::string> namesOf(const Journal& journal) {
    std::vector<std::string> names;
    for (const Heard& h : journal.heard) names.push_back(h.name);
    return names;
}

// Loads the fake plug-in before each test, so its filters such as FakeTunable can be created by
// name.
class FilterObserver : public ::testing::Test {
protected:
    void SetUp() override { fake_ = std::make_unique<FakePlugin>(FakePlugin::load()); }
    // The observer is process-wide; no test may leave one behind for the next.
    void TearDown() override { observe(nullptr, nullptr); }

    static void observe(tq_filter_process_observer observer, void* user) {
        ErrorSlot error;
        tq_set_filter_process_observer(observer, user, error.out());
        expect_no_error(error);
    }

    // Uses EXPECT, not ASSERT, so a failed creation returns an empty FilterPtr and the test goes
    // on.
    static FilterPtr create(const char* name) {
        ErrorSlot error;
        FilterPtr filter(tq_create_filter(name, error.out()));
        EXPECT_TRUE(filter) << name << ": " << error.message();
        return filter;
    }

    // 64 by 48 Y16, with no error slot, so a failure shows only as an empty pointer.
    static FramePtr depthFrame() {
        return FramePtr(tq_create_video_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 64, 48, 0, nullptr));
    }

    // Runs filter over frame as a chain would, handing on the output.
    static FramePtr step(tq_filter_t* filter, FramePtr frame) {
        // The input is taken by value and released when this returns, so a chain of steps holds
        // one frame at a time.
        ErrorSlot error;
        FramePtr output(tq_filter_process(filter, frame.get(), error.out()));
        expect_no_error(error);
        return output;
    }

    std::unique_ptr<FakePlugin> fake_;
};

// A disabled filter must not reach the observer, and one filter run twice must be heard twice.
TEST_F(FilterObserver, HearsTheFiltersThatRanInOrderWithTheirOwnTimes) {
    FilterPtr mirror = create("FrameMirror");
    FilterPtr flip = create("FrameFlip");
    FilterPtr rotate = create("FrameRotate");
    ErrorSlot error;
    tq_filter_enable(flip.get(), false, error.out());
    expect_no_error(error);

    Journal journal;
    observe(record, &journal);
    // Taken before the first frame is made, so total covers every filter's run.
    const auto start = std::chrono::steady_clock::now();
    FramePtr frame = depthFrame();
    // mirror runs twice, so its name must appear twice in the journal.
    for (tq_filter_t* filter : {mirror.get(), flip.get(), rotate.get(), mirror.get()}) {
        frame = step(filter, std::move(frame));
        ASSERT_TRUE(frame);
    }
    const auto total = std::chrono::steady_clock::now() - start;

    // The disabled flip only handed its input back: it did not run.
    EXPECT_EQ(namesOf(journal), (std::vector<std::string>{"FrameMirror", "FrameRotate", "FrameMirror"}));
    uint64_t sum = 0;
    for (const Heard& h : journal.heard) {
        EXPECT_EQ(h.user, &journal);
        sum += h.ns;
    }
    // Each time is the filter's own, so together they fit inside the time of the whole walk.
    EXPECT_LE(sum, static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(total).count()));
}

// Each case sets the fake's mode, then runs the same filter twice: once heard by the process
// observer, once by the outcome observer.
TEST_F(FilterObserver, HearsARunWhateverItsOutcome) {
    FilterPtr filter = create("FakeTunable");
    FramePtr input(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 8, nullptr));
    struct Case {
        const char* name;
        int32_t mode;
        bool frame;
        bool error;
        TQFilterRunOutcome outcome;
    };
    const Case cases[] = {
        {"a frame", kCopy, true, false, TQ_FILTER_RUN_FRAME},
        {"nothing, no error", kNothing, false, false, TQ_FILTER_RUN_NO_FRAME},
        {"an error", kErrorOnly, false, true, TQ_FILTER_RUN_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSlot error;
        // sizeof c.mode is the one int32_t that set_config_data in the fake demands.
        tq_filter_set_config_data(filter.get(), &c.mode, sizeof c.mode, error.out());
        expect_no_error(error);
        Journal journal;
        observe(record, &journal);
        FramePtr output(tq_filter_process(filter.get(), input.get(), error.out()));
        // Removed at once, so the second run below is not added to this journal.
        observe(nullptr, nullptr);
        EXPECT_EQ(static_cast<bool>(output), c.frame);
        EXPECT_EQ(static_cast<bool>(error), c.error) << error.message();
        EXPECT_EQ(namesOf(journal), std::vector<std::string>{"FakeTunable"});

        // The outcome observer hears the same run and how it ended.
        Outcomes outcomes;
        observeOutcomes(recordOutcome, &outcomes);
        ErrorSlot again;
        // A fresh slot, so the first run's error is neither replaced nor counted here.
        FramePtr second(tq_filter_process(filter.get(), input.get(), again.out()));
        observeOutcomes(nullptr, nullptr);
        EXPECT_EQ(outcomes.names, std::vector<std::string>{"FakeTunable"});
        EXPECT_EQ(outcomes.outcomes, std::vector<TQFilterRunOutcome>{c.outcome});
    }
}

// Registering either kind replaces the other, so each step is heard by exactly one observer: the
// first by the outcome observer, the second by the process observer.
TEST_F(FilterObserver, BothKindsShareOneSlot) {
    FilterPtr mirror = create("FrameMirror");
    Journal timed;
    Outcomes told;
    observe(record, &timed);
    observeOutcomes(recordOutcome, &told);  // replaces the process observer
    step(mirror.get(), depthFrame());
    observe(record, &timed);  // and is replaced by it
    step(mirror.get(), depthFrame());

    EXPECT_EQ(told.names, std::vector<std::string>{"FrameMirror"});
    EXPECT_EQ(told.outcomes, std::vector<TQFilterRunOutcome>{TQ_FILTER_RUN_FRAME});
    EXPECT_EQ(namesOf(timed), std::vector<std::string>{"FrameMirror"});
}

// Each journal must hold exactly one run: the first step went to first, the second to second, and
// the third to nobody.
TEST_F(FilterObserver, ReplacingMovesTheCallsAndRemovingStopsThem) {
    FilterPtr mirror = create("FrameMirror");
    Journal first;
    Journal second;

    observe(record, &first);
    step(mirror.get(), depthFrame());
    observe(record, &second);
    step(mirror.get(), depthFrame());
    // The user pointer is non-null here, so removal depends on the observer being null alone.
    observe(nullptr, &first);  // a null observer removes it, whatever the user pointer
    step(mirror.get(), depthFrame());

    EXPECT_EQ(namesOf(first), std::vector<std::string>{"FrameMirror"});
    EXPECT_EQ(namesOf(second), std::vector<std::string>{"FrameMirror"});
}

}  // namespace
