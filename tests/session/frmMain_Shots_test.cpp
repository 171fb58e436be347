// Pictures of the main window at its design size at each step a session passes through, and of the
// body and hands with every tapping-point dot in its place (dots_*.png), into $QUORVANE_SHOTS
// (default: build/shots), for a person to look at; the dots are checked to lie on their points.
#include "frmMainFixture.h"

#include <QFileInfo>
#include <QImage>
#include <map>
#include <string>

namespace {

class MainWindowShots : public MainWindowTest {
protected:
    void Shot(const QString& name)
    {
        const QString path = testing_support::SaveShot(form.get(), name);
        EXPECT_TRUE(QFileInfo(path).size() > 0) << path.toStdString();
        EXPECT_TRUE(reports.calls.empty());
    }
};

TEST_F(MainWindowShots, EveryStepOfASession)
{
    form->SetClientSizeTwips(17280, 10995);
    form->Show();
    form->Form_Activate();

    Shot("01_intro");
    Next();
    Shot("02_stimulate_thymus");
    Next();
    Shot("03_select_issue");
    Next();
    Shot("04_assign_sud");
    Next();
    Tick(1); // the marker shows on the first tick
    Shot("05_left_hand");
    Tick(1000);
    ASSERT_EQ(Step(), stepKarateChopRight);
    Shot("06_right_hand");
    Tick(1000 + 2 * 200); // Top Head, Left Eyebrow, then Left Eye Corner
    ASSERT_EQ(Step(), stepLeftEyeCorner);
    Shot("07_negative_left_eye_corner");
    Next();
    ASSERT_EQ(Step(), stepRelax);
    Shot("08_relax");
    Tick(1500 + 9 * 200 + 1); // round 3: Top Head, eight left points, then Right Eyebrow
    ASSERT_EQ(Step(), stepRightEyebrow);
    ASSERT_TRUE(session::State.RoundPolarity);
    Shot("09_positive_right_eyebrow");
    Next();
    ASSERT_EQ(Step(), stepReassessSUD);
    Shot("10_reasses_sud");
    form->cmdFinish_Click();
    Shot("11_finish");
}

// Where each tapping point lies in its picture: the centre of its dot, in pixels. onEdge: the point
// is on the outer edge of a hand, with the hand above it and nothing below.
struct PointPlace {
    int index; // 0: the thymus marker
    const char* tag;
    vb::PictureBox* frmMain::*picture;
    int x, y;
    bool onEdge;
};
const PointPlace kPoints[] = {
    {2, "LeftHand", &frmMain::picHandLeft, 114, 150, true},
    {3, "RightHand", &frmMain::picHandRight, 140, 152, true},
    {4, "TopHead", &frmMain::picShape, 230, 18, false},
    {5, "LeftEyeBrow", &frmMain::picShape, 222, 118, false},
    {6, "LeftEyeCorner", &frmMain::picShape, 180, 130, false},
    {7, "LeftUnderEye", &frmMain::picShape, 204, 148, false},
    {8, "UnderNose", &frmMain::picShape, 230, 174, false},
    {9, "Chin", &frmMain::picShape, 230, 216, false},
    {10, "LeftCollarbone", &frmMain::picShape, 196, 286, false},
    {11, "LeftUnderArm", &frmMain::picShape, 110, 558, false},
    {12, "RightEyeCorner", &frmMain::picShape, 282, 132, false},
    {13, "RightUnderEye", &frmMain::picShape, 258, 148, false},
    {14, "RightCollarbone", &frmMain::picShape, 266, 286, false},
    {15, "RightUnderArm", &frmMain::picShape, 350, 558, false},
    {16, "RightEyeBrow", &frmMain::picShape, 240, 118, false},
    {0, "Thymus", &frmMain::picShape, 230, 318, false},
};

// Every dot at once over the pictures as the window shows them: each dot's colour lies on its
// point, and the picture has its point there (the figure, or a hand's edge). The pictures with the
// dots go to the shots folder as well, for a person to look at.
TEST_F(MainWindowShots, AllDotsOnThePictures)
{
    form->SetClientSizeTwips(17280, 10995);
    form->Show();
    ToLeftHand();
    form->picShape->SetVisible(true);
    const auto marker = [this](const PointPlace& p) { return p.index ? form->shpStep[p.index] : form->shpGreen; };
    const auto showDots = [&](bool on) {
        for (const PointPlace& p : kPoints)
            marker(p)->SetVisible(on);
    };
    showDots(false);
    std::map<vb::PictureBox*, QImage> bare, dotted;
    for (const PointPlace& p : kPoints)
        bare[form.get()->*p.picture] = (form.get()->*p.picture)->grab().toImage();
    showDots(true);
    for (auto& [picture, image] : bare)
        dotted[picture] = picture->grab().toImage();

    // Colours as #rrggbb, so that a failure names them.
    const auto colour = [](const QImage& image, int x, int y) { return image.pixelColor(x, y).name().toStdString(); };
    for (const PointPlace& p : kPoints) {
        SCOPED_TRACE(p.tag);
        vb::Shape* dot = marker(p);
        ASSERT_EQ(dot->Tag, p.tag);
        ASSERT_EQ(dot->parentWidget(), form.get()->*p.picture);
        const std::string dotColour = dot->FillColor().name().toStdString();
        const QImage& shown = dotted[form.get()->*p.picture];
        const QImage& picture = bare[form.get()->*p.picture];
        // The dot's colour all over the middle of the dot, and not the picture's own colour there.
        for (const QPoint at : {QPoint(0, 0), QPoint(-5, 0), QPoint(5, 0), QPoint(0, -5), QPoint(0, 5)})
            EXPECT_EQ(colour(shown, p.x + at.x(), p.y + at.y()), dotColour) << "at " << at.x() << ", " << at.y();
        const std::string background = colour(picture, 0, 0);
        EXPECT_NE(colour(picture, p.x, p.y), dotColour);
        if (p.onEdge) {
            EXPECT_NE(colour(picture, p.x, p.y - 5), background) << "the hand above the point";
            EXPECT_EQ(colour(picture, p.x, p.y + 6), background) << "nothing below it";
        } else {
            EXPECT_NE(colour(picture, p.x, p.y), background) << "the figure under the point";
        }
    }
    testing_support::SaveShot(form->picShape, "dots_body");
    testing_support::SaveShot(form->picHandLeft, "dots_hand_left");
    testing_support::SaveShot(form->picHandRight, "dots_hand_right");
    EXPECT_TRUE(reports.calls.empty());
}

} // namespace
