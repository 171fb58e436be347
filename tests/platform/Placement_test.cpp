// Placing a window: at once, and once more after its first showing, then maximised; a later placing
// replaces one still waiting; centring by the outer size; the least size of a window.
#include "platform/Form.h"
#include "platform/Placement.h"
#include "platform/Screen.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Lets every event posted so far run: a marker posted now runs after them.
void RunPostedEvents(QObject* context)
{
    bool ran = false;
    QMetaObject::invokeMethod(context, [&ran] { ran = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran; }, 10000));
}

TEST(PlaceWindowTest, TheWindowIsPlacedAtOnceAndMaximisedAfterItsFirstShowingOnly)
{
    vb::Form f;
    vb::PlaceWindow(&f, {QRect(1500, 1200, 4500, 3000), QRect(), QRect(), true});
    EXPECT_EQ(f.Left(), 1500);
    EXPECT_EQ(f.Top(), 1200);
    EXPECT_EQ(f.Width(), 4500);
    EXPECT_EQ(f.Height(), 3000);
    RunPostedEvents(&f);
    EXPECT_EQ(f.WindowState(), vb::vbNormal) << "not shown yet";
    f.Show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.WindowState() == vb::vbMaximized; }, 10000));
    f.SetWindowState(vb::vbNormal);
    f.Move(3000, 3000);
    f.Hide();
    f.Show();
    RunPostedEvents(&f);
    EXPECT_EQ(f.WindowState(), vb::vbNormal) << "placed once only";
    EXPECT_EQ(f.Left(), 3000);
    f.Unload();
}

TEST(PlaceWindowTest, AnOuterSizeGivenBeforeTheFrameIsKnownIsTheOuterSizeOnceFramed)
{
    // Only the side given is an outer size: the other keeps its client size and gets its frame on top.
    vb::Form f;
    f.SetClientSizeTwips(6000, 4500);
    vb::PlaceWindow(&f, {QRect(0, 0, 5250, -1), QRect(), QRect(), false});
    f.Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.Height() > f.ScaleHeight(); }, 10000)) << "the window is never framed";
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Width() == 5250; }, 10000)) << f.Width();
    EXPECT_EQ(f.ScaleHeight(), 4500);
    f.Unload();
}

TEST(PlaceWindowTest, ALaterPlacingReplacesOneStillWaiting)
{
    vb::Form f;
    vb::PlaceWindow(&f, {QRect(1500, 1200, 4500, 3000), QRect(), QRect(), true});
    vb::PlaceWindow(&f, {QRect(3000, 1500, 6000, 4500), QRect(), QRect(), false});
    f.Show();
    RunPostedEvents(&f);
    RunPostedEvents(&f);
    EXPECT_EQ(f.WindowState(), vb::vbNormal);
    EXPECT_EQ(f.Left(), 3000);
    EXPECT_EQ(f.Width(), 6000);
    f.Unload();
}

TEST(PlaceWindowTest, AWindowTooLargeForTheAreaIsReducedAndMovedInside)
{
    vb::Form f;
    f.SetClientSizeTwips(9000, 3000);
    // The width given: reduced to the area's. The height kept: it fits, and the window moves up.
    vb::PlaceWindow(&f, {QRect(4500, 6000, 12000, -1), QRect(), QRect(1500, 1500, 7500, 6000), false});
    EXPECT_EQ(f.Left(), 1500);
    EXPECT_EQ(f.Width(), 7500);
    EXPECT_EQ(f.Top(), 4500);
    EXPECT_EQ(f.Height(), 3000);
    f.Unload();
}

TEST(CentreWindowTest, TheWindowStandsInTheMiddleOfTheAreaByItsOuterSize)
{
    vb::Form f;
    f.SetClientSizeTwips(4680, 3195);
    vb::CentreWindow(&f, QRect(1500, 3000, 6000, 4500));
    EXPECT_NEAR(f.Left() + f.Width() / 2, 1500 + 3000, vb::TwipsPerPixelX());
    EXPECT_NEAR(f.Top() + f.Height() / 2, 3000 + 2250, vb::TwipsPerPixelY());

    // Larger than the area: the window starts before it, as computed.
    vb::CentreWindow(&f, QRect(0, 0, f.Width() / 2, f.Height() / 2));
    EXPECT_LT(f.Left(), 0);
    EXPECT_LT(f.Top(), 0);
    f.Unload();
}

// A window that can be resized is never smaller than the least size; one of fixed size keeps its own.
TEST(LeastSizeTest, AWindowIsRaisedToTheLeastSizeUnlessItsSizeIsFixed)
{
    const QSize least = vb::Form::LeastSizeTwips();
    vb::Form f;
    const int sizes[][2] = {{15, 15}, {15, 4500}, {6000, 0}};
    for (const auto& [width, height] : sizes) {
        f.Move(750, 600, width, height);
        EXPECT_EQ(f.Width(), std::max(width, least.width())) << width << "x" << height;
        EXPECT_EQ(f.Height(), std::max(height, least.height())) << width << "x" << height;
    }
    f.Move(750, 600, least.width(), least.height());
    EXPECT_EQ(f.Width(), least.width());
    EXPECT_EQ(f.Height(), least.height());

    vb::Form fixed;
    fixed.setFixedSize(40, 20);
    fixed.Move(750, 600, 15, 15);
    EXPECT_EQ(fixed.Width(), vb::PixelsToTwipsX(40));
    EXPECT_EQ(fixed.Height(), vb::PixelsToTwipsY(20));
}

} // namespace
