// One operation over a group of views: only elements of the right kind take part.
#include "kit/controls/Button.h"
#include "kit/text/Label.h"
#include "kit/testing/VirtualClock.h"
#include "store/MultiLang.h"
#include "toolkit/views/ViewGroups.h"
#include "toolkit/controls/DefaultButton.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The list mixes a view with a plain QObject, so fadeIn has to pick out the views itself. The
// hidden flag is gone as soon as the call returns, while the alpha needs the clock to run.
TEST(ViewGroups, FadesTouchViewsOnly)
{
    kit::testing::VirtualClock clock;
    kit::View root(QRectF(0, 0, 300, 300));
    auto *view = new kit::View(QRectF(0, 0, 10, 10));
    root.addSubview(view);
    view->setAlpha(0);
    view->setHidden(true);
    QObject notAView;
    notAView.setObjectName(QStringLiteral("text"));
    IOUtilities::fadeIn(QList<QObject *>{view, &notAView});
    EXPECT_FALSE(view->isHidden());
    // 0.31 s lies just past a fade of 0.3 s, so the end value can be compared exactly.
    clock.advance(0.31);
    EXPECT_DOUBLE_EQ(view->alpha(), 1);

    IOUtilities::fadeOutWithDuration(QList<kit::View *>{view}, 1.0);
    clock.advance(0.5);
    // The presentation opacity is what shows at this moment. Above 0.05 at half time means the
    // fade is spread over the given second; the two steps add up to 1.01 s.
    EXPECT_GT(view->layer()->presentation().opacity, 0.05);
    clock.advance(0.51);
    EXPECT_DOUBLE_EQ(view->layer()->presentation().opacity, 0);
}

TEST(ViewGroups, HidesEveryViewOfASubviewList)
{
    kit::View root(QRectF(0, 0, 300, 300));
    root.addSubview(new kit::View);
    root.addSubview(new kit::Label);
    IOUtilities::setHidden(root.subviews(), true);
    for (kit::View *child : root.subviews())
        EXPECT_TRUE(child->isHidden());
    int seen = 0;
    // A Label is a View too, so one View and one Label give two visits.
    IOUtilities::forEachView(root.subviews(), [&](kit::View *) { ++seen; });
    EXPECT_EQ(seen, 2);
    IOUtilities::setHidden(std::vector<kit::View *>{}, false); // an empty group does nothing
}

TEST(ViewGroups, UpdateRTLReachesDefaultLabelsAndButtonsOnly)
{
    MultiLang::setMotherLanguage(22);
    kit::Label plain;
    // Center differs from the Left expected of the other two, so a plain label touched by mistake
    // would show.
    plain.setTextAlignment(kit::TextAlignment::Center);
    DefaultLabel label;
    DefaultButton button;
    MultiLang::setMotherLanguage(1);
    KVXUtilities::updateRTL(QList<QObject *>{&plain, &label, &button});
    EXPECT_EQ(plain.textAlignment(), kit::TextAlignment::Center);
    EXPECT_EQ(label.textAlignment(), kit::TextAlignment::Left);
    EXPECT_EQ(button.contentHorizontalAlignment(), kit::Control::ContentHorizontalAlignment::Left);
}

TEST(ViewGroups, FontsAndAutoshrinkReachLabelsAndButtonTitles)
{
    kit::Label label;
    label.setFont(KVXUtilities::fontWithStyle(0, 15));
    kit::Button button;
    button.titleLabel()->setFont(KVXUtilities::fontWithStyle(0, 19));
    kit::View view;
    // Sizes 15 and 19 show that a change of style keeps each font's own size. The bare view has
    // neither font nor title, and the calls have to pass over it.
    const QList<QObject *> group{&label, &button, &view};

    KVXUtilities::setLightFont(group);
    EXPECT_EQ(label.font(), KVXUtilities::fontWithStyle(6, 15));
    EXPECT_EQ(button.titleLabel()->font(), KVXUtilities::fontWithStyle(6, 19));
    KVXUtilities::setFontWithStyle(group, 1);
    EXPECT_EQ(label.font(), KVXUtilities::fontWithStyle(1, 15));
    KVXUtilities::setRegularFont(group);
    EXPECT_EQ(button.titleLabel()->font(), KVXUtilities::fontWithStyle(0, 19));

    IOUtilities::enableAutoshrinkWithScaleFactor(group, 0.7);
    EXPECT_DOUBLE_EQ(label.minimumScaleFactor(), 0.7);
    EXPECT_DOUBLE_EQ(button.titleLabel()->minimumScaleFactor(), 0.7);
    IOUtilities::enableAutoshrink(group);
    // Without a factor the call uses 0.5 and overwrites the 0.7 set before.
    EXPECT_DOUBLE_EQ(label.minimumScaleFactor(), 0.5);
    EXPECT_TRUE(button.titleLabel()->adjustsFontSizeToFitWidth());
}

} // namespace
