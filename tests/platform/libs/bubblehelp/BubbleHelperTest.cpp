/*
 * Checks that help texts are kept per view, can be replaced or removed, and are not lost when
 * several threads set them at once. Each test makes its own BubbleHelper, declared before the
 * views so that it outlives them. The threaded test also installs a presenter and counts how often
 * it is told of a change.
 */
#include <BubbleHelper.h>
#include <View.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

class CountingPresenter : public HelpPresenter {
public:
    // Four threads cause these calls at once, so the counter is atomic and no increment is lost.
    void HelpChanged(uint64) override { ++changes; }
    std::atomic<int> changes { 0 };
};

BView* make_view(const char* name)
{
    return new BView(BRect(0, 0, 9, 9), name, B_FOLLOW_NONE, 0);
}

}  // namespace

TEST(BubbleHelper, SetHelpAttachesReplacesAndRemovesAViewsText)
{
    BubbleHelper help;
    std::unique_ptr<BView> back(make_view("back")), forward(make_view("forward"));
    EXPECT_EQ(BubbleHelper::Current(), &help);
    EXPECT_EQ(help.HelpFor(back.get()), "");
    help.SetHelp(back.get(), "Cannot go back");
    help.SetHelp(forward.get(), "Select Bookmark-Locations");
    EXPECT_EQ(help.HelpFor(back.get()), "Cannot go back");
    help.SetHelp(back.get(), "Back to Browser-Selection");
    EXPECT_EQ(help.HelpFor(back.get()), "Back to Browser-Selection");
    EXPECT_EQ(help.HelpFor(forward.get()), "Select Bookmark-Locations");
    help.SetHelp(back.get(), nullptr);
    EXPECT_EQ(help.HelpFor(back.get()), "");
}

TEST(BubbleHelper, ThreadsSettingHelpAtOnceLoseNoTextAndTellThePresenter)
{
    BubbleHelper help;
    CountingPresenter presenter;
    HelpPresenter* before = set_help_presenter(&presenter);
    std::vector<std::unique_ptr<BView>> views;
    for (int i = 0; i < 4; ++i)
        views.emplace_back(make_view("control"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Thread t writes only view t and reads view (t + 1) % 4. Reads thus meet another thread's
        // writes, while the last text of each view stays certain: that of round 499.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 500; ++round) {
                help.SetHelp(
                    views[static_cast<size_t>(t)].get(), ("text " + std::to_string(round)).c_str());
                (void)help.HelpFor(views[static_cast<size_t>((t + 1) % 4)].get());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The presenter is a local, so the earlier one goes back before it is destroyed, but after the
    // joins, so that no change goes uncounted.
    set_help_presenter(before);
    for (const auto& view : views)
        EXPECT_EQ(help.HelpFor(view.get()), "text 499");
    // 4 threads times 500 rounds, one change per SetHelp.
    EXPECT_EQ(presenter.changes.load(), 2000);
}
