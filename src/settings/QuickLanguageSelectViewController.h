#pragma once

#include "settings/LanguageInfoView.h"
#include "shell/BaseViewController.h"

#include "kit/controls/Button.h"
#include "kit/views/View.h"

#include <QPointer>

// The quick language switcher over the home screen and the leaderboard screen: the learner's
// recent languages as cards, the current one first. Another card switches the target language at
// once with the difficulty last used for it; the current card and the add button open the choice
// of languages and difficulty. The host creates it once, adds it as a child with its view over its
// own at alpha 0, and shows or hides it by fades; while hidden its view takes no touches. Main
// thread only.
class QuickLanguageSelectViewController : public BaseViewController, public LanguageInfoViewDelegate
{
    Q_OBJECT
public:
    static constexpr double kFadeDuration = 0.3;

    QuickLanguageSelectViewController();
    ~QuickLanguageSelectViewController() override;

    // Weak: the screen that hosts the switcher, told to redraw its progress after a switch.
    BaseViewController *parentBaseViewController() const { return parentBaseViewController_; }
    void setParentBaseViewController(BaseViewController *controller) { parentBaseViewController_ = controller; }

    void loadView() override;
    void viewDidLoad() override;
    void loadViews() override;
    void updateTexts() override;
    // The base's check, then (not animated) the cards built again.
    void updateViewsAnimated(bool animated) override;

    // Notes the target language, fades in and builds the cards.
    void show();
    // Tells the host when the language changed since show, fades out, builds the cards again, then
    // refreshes the quick actions (same language) or forgets the last played category.
    void hide();

    void onBackgroundTap();
    void onAddNewLanguageTap();
    // Presents the choice of languages and difficulty.
    void openChooseLanguageViewController();

    // Switches to the card's language with the difficulty stored in its profile, then hides.
    void didSelectLanguageInfoView(LanguageInfoView *view) override;
    void didTapSelectedLanguageInfoView(LanguageInfoView *view) override;

    qint64 initialTargetLanguage() const { return initialTargetLanguage_; }
    LanguageInfoView *selectedLanguageInfoView() const { return selectedLanguageInfoView_; }
    // The cards in column order.
    QList<LanguageInfoView *> languageInfoViews() const;

    // Views (tests and screenshots).
    kit::View *viewBackground() const { return viewBackground_; }
    kit::View *viewPopup() const { return viewPopup_; }
    kit::View *viewLanguageInfoWrapper() const { return viewLanguageInfoWrapper_; }
    kit::Button *buttonAddNewLanguage() const { return buttonAddNewLanguage_; }

private:
    void buildLanguageInfoViews();

    QPointer<BaseViewController> parentBaseViewController_;
    qint64 initialTargetLanguage_ = 0;
    QPointer<LanguageInfoView> selectedLanguageInfoView_;
    QPointer<kit::View> viewBackground_;
    QPointer<kit::View> viewPopup_;
    QPointer<kit::View> viewLanguageInfoWrapper_;
    QPointer<kit::Button> buttonAddNewLanguage_;
};
