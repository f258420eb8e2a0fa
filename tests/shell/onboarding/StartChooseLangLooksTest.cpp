// The first-run screen on every device, in a left-to-right and a right-to-left mother language:
// the choice panel, the mother list open, and the last screen, saved as pictures; the elements fit
// on the screen without overlapping.

#include "StartChooseLangTestSupport.h"

#include "settings/DifficultyButton.h"

namespace {

using namespace firstrun;

// Runs once for each ScreenCase from screenCases(), which supplies the device, the mother language
// and the name used in the picture files. The two helpers give the pictures their names and put
// frames into one coordinate space.
class FirstRunLooks : public FirstRunTest, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    // The case name is part of the file name, so the pictures of one case don't overwrite those of
    // another. Both parts go into a single arg() call, which fills %1 and %2 in one pass, so a
    // percent sign inside either text would not be taken for a place marker.
    QString shotName(const char *what) const
    {
        return QStringLiteral("first_run_%1_%2").arg(QLatin1String(what), GetParam().name());
    }
    // In the screen's coordinates.
    QRectF frameOf(kit::View *view) const { return view->convertRect(view->bounds(), screen_->view()); }
};

TEST_P(FirstRunLooks, ChoiceListAndLastScreen)
{
    // The language has to be stored before the screen opens, because the screen preselects its
    // mother language from it. The ASSERT two lines on stops the case if that didn't happen, since
    // the pictures would then show the wrong language.
    MultiLang::setMotherLanguage(GetParam().mother);
    ASSERT_NO_FATAL_FAILURE(open(GetParam().device));
    ASSERT_EQ(languages()->selectedMotherLanguage(), GetParam().mother);
    const QRectF screen = screen_->view()->bounds();
    // These frames are all converted to the screen's coordinates, so edges of views with different
    // parents can be compared directly.
    const QRectF title = frameOf(screen_->defaultLabelDifficultyTitle());
    const QRectF buttons = frameOf(screen_->viewDifficultyButtonsWrapper());
    const QRectF startButton = frameOf(screen_->buttonChooseLanguageComplete());
    const QRectF login = frameOf(screen_->buttonLogin());
    const QRectF targetButton = frameOf(languages()->targetLanguageDropdownButton());
    // From here the column is checked as a chain from top to bottom: drop-down, title, tiles,
    // start button, log-in button, screen edge. Touching edges pass, an overlap fails.
    EXPECT_LE(targetButton.right(), screen.right()) << "the drop-downs on the screen";
    EXPECT_LE(buttons.right(), screen.right());
    EXPECT_GE(title.top(), targetButton.bottom()) << "the difficulty title under the drop-downs";
    EXPECT_GE(buttons.top(), title.bottom());
    EXPECT_GE(startButton.top(), buttons.bottom());
    EXPECT_GE(login.top(), startButton.bottom());
    EXPECT_LE(login.bottom(), screen.bottom());
    EXPECT_GE(frameOf(languages()->motherLanguageHeaderLabel()).top(), frameOf(screen_->imageLogo()).bottom());
    // The drop-downs' flags stand at the leading edge: the right one right to left.
    const bool rightToLeft = MultiLang::isMotherRTL();
    // Both rectangles are converted to the same target, so only their relation counts. The
    // comparison is between two booleans: left to right, the flag's centre must not lie right of
    // the middle (false equals false); right to left, it must (true equals true).
    for (AKLookups *dropdown : {languages()->motherLanguageDropdownButton(), languages()->targetLanguageDropdownButton()}) {
        const QRectF flag = dropdown->imageViewLookup()->convertRect(dropdown->imageViewLookup()->bounds(), nullptr);
        const QRectF whole = dropdown->convertRect(dropdown->bounds(), nullptr);
        EXPECT_EQ(flag.center().x() > whole.center().x(), rightToLeft) << "the flag of a drop-down";
    }
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(shotName("choice"))));

    ASSERT_NO_FATAL_FAILURE(openMotherList());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(shotName("mother_list"))));
    // A second tap on the same button closes the list again. The half second lets the closing
    // finish, so that the start button is back in place before it is used.
    driver_->tap(languages()->motherLanguageDropdownButton());
    clock_.advance(0.5);

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(unwindTutorial());
    // The last screen builds up in timed steps that take about 4.8 s with the logo's fade. Frames
    // read earlier could still be displaced, so the wait goes past the end.
    clock_.advance(6);
    ASSERT_EQ(screen_->screenState(), StartChooseLangViewController::LastScreen);
    const QRectF header = frameOf(screen_->labelLastScreenHeaderText());
    const QRectF next = frameOf(screen_->buttonContinue());
    EXPECT_GE(header.top(), frameOf(screen_->imageLogo()).bottom());
    // Carries the lower edge of the element above. It starts at the header and moves down panel by
    // panel, so after the loop it is the edge that the continue button has to clear.
    double bottom = header.bottom();
    for (kit::View *panel : screen_->lastScreenInfoViews()) {
        const QRectF frame = frameOf(panel);
        EXPECT_GE(frame.top(), bottom) << "panels in order, apart";
        EXPECT_GE(frame.left(), 0);
        EXPECT_LE(frame.right(), screen.right());
        bottom = frame.bottom();
    }
    EXPECT_LE(bottom, next.top()) << "the continue button under the panels";
    EXPECT_LE(next.bottom(), screen.bottom());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(shotName("last_screen"))));
}

INSTANTIATE_TEST_SUITE_P(FirstRun, FirstRunLooks, ::testing::ValuesIn(screenCases()), screenCaseName);

// The parameter is only the device. The mother language is chosen inside the test, because the
// change of language on an open screen is what puts the tiles to the test.
class DifficultyTiles : public FirstRunTest, public ::testing::WithParamInterface<Device>
{
};

// The learner picks a mother language whose difficulty names are long (German): every tile still
// shows its picture and its whole name inside it.
TEST_P(DifficultyTiles, KeepTheirPictureAndNameAfterTheMotherLanguageChanges)
{
    ASSERT_NO_FATAL_FAILURE(open(GetParam()));
    ASSERT_NO_FATAL_FAILURE(openMotherList());
    // Goes through the list instead of setting the language directly, so the tiles that are
    // already laid out get their new names. The second that follows lets the list close and the
    // tiles return before they are tapped.
    choose(languages()->motherLanguageDropdownList(), LanguageTable::kGerman);
    clock_.advance(1);
    ASSERT_EQ(MultiLang::getMotherLanguage(), LanguageTable::kGerman);
    const QList<DifficultyButton *> buttons = screen_->difficultyButtons();
    ASSERT_EQ(buttons.size(), 3);
    // Each tile chosen in turn: the chosen one takes the heavier face, the others the lighter.
    for (DifficultyButton *chosen : buttons) {
        // With three tiles, each device gets nine checks: every tile is looked at once while
        // chosen and twice while another one is.
        driver_->tap(chosen);
        clock_.advance(0.5);
        ASSERT_TRUE(chosen->isSelected());
        for (DifficultyButton *button : buttons) {
            const QString name = button->titleForState(kit::Control::Normal) + (button == chosen ? " (chosen)" : "");
            // The picture's and the name's frames are in the button's own coordinates, so they can
            // be held against bounds() without conversion.
            const QRectF image = button->imageView()->frame();
            const QRectF title = button->titleLabel()->frame();
            EXPECT_FALSE(button->imageView()->isHidden()) << qPrintable(name);
            EXPECT_GT(image.width(), 0) << qPrintable(name);
            EXPECT_TRUE(button->bounds().contains(image)) << qPrintable(name);
            EXPECT_FALSE(button->titleLabel()->isHidden()) << qPrintable(name);
            EXPECT_GT(title.width(), 0) << qPrintable(name);
            EXPECT_TRUE(button->bounds().contains(title)) << qPrintable(name);
            EXPECT_GE(title.top(), image.bottom()) << "the name under its picture: " << qPrintable(name);
            // The name may start at most 20 points below its picture, so a title that drifts to
            // the bottom of a tall tile fails even though it is still inside.
            EXPECT_LE(title.top(), image.bottom() + 20) << qPrintable(name);
        }
        // One picture per device and chosen tile, told apart by the device name and the difficulty
        // level.
        ASSERT_TRUE(window_->renderImage().save(screenshotPath(
            QStringLiteral("first_run_difficulty_de_%1_%2").arg(kit::Device::name(GetParam())).arg(chosen->difficultyLevel()))));
    }
}

// The device name becomes the suffix of the test's name, so the names have to differ from one
// another.
INSTANTIATE_TEST_SUITE_P(FirstRun, DifficultyTiles, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         [](const auto &row) { return kit::Device::name(row.param).toStdString(); });

} // namespace
