#pragma once

#include "conversations/ConversationControlsViewController.h"
#include "conversations/records/ConversationItemRecorded.h"
#include "shell/BaseViewController.h"
#include "toolkit/labels/DefaultLabel.h"

#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <memory>

class ControllerManager;
class ConversationCardViewControllerDelegate;
class UserManager;
namespace kit {
class BasicAnimation;
class Layer;
class PulsingHaloLayer;
class ShapeLayer;
} // namespace kit

// One line of a conversation on the conversation screen: a round computer icon (the course's
// audio of the line), a round human icon (the learner's recording, shown only once the MP3 exists),
// a speech bubble with the line and a recording dot, all cut out of one shape. Collapsed, the bubble
// shows the mother-language phrase; expanded, the target phrase, its phonetic form when the target
// language has one, and the mother phrase. Even lines (style 0) are the left speaker on a black
// card, odd lines (style 1) the right speaker on a white card mirrored to the right edge. The card
// follows the controls' mode and side choices, reports taps and sound requests to its delegate,
// and stores its line as recorded. Main thread only.
class ConversationCardViewController : public BaseViewController
{
    Q_OBJECT
public:
    // The shape and the bubble change over this many seconds.
    static constexpr double kResizeDuration = 0.6;
    // Looks change over this many seconds (twice as long in the tutorial).
    static constexpr double kUpdateDuration = 0.3;

    // The layout values the cards and the conversation screen share, in points, for the device,
    // the target language's phonetics and the tutorial; the screen computes them each time it is
    // made, before its cards.
    static void computeLayoutValues();
    static double conversationCardCollapsedHeight();
    static double conversationCardExpandedHeight();
    static double conversationCardHeightDelta();
    static double conversationCardSpacing();

    ConversationCardViewController();
    ~ConversationCardViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void loadViews() override;
    // The shape, then the look.
    void updateViewsAnimated(bool animated) override;

    // ---- Set by the screen before the view loads, in this order ----
    ConversationCardViewControllerDelegate *delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(ConversationCardViewControllerDelegate *delegate) { delegate_ = delegate; }
    int cardIndex() const { return cardIndex_; }
    void setCardIndex(int index) { cardIndex_ = index; }
    // Tutorial only: the emoji as hexadecimal code points ("1F603").
    QString tutorialIntroEmoji() const { return tutorialIntroEmoji_; }
    void setTutorialIntroEmoji(const QString &emoji) { tutorialIntroEmoji_ = emoji; }
    const ConversationItemRecorded &conversationItemRecorded() const { return conversationItemRecorded_; }
    // Also enables the card when the record is stored (always in the tutorial).
    void setConversationItemRecorded(const ConversationItemRecorded &record);
    ConversationControlsViewController *conversationControlsViewController() const { return conversationControlsViewController_; }
    // Not owned; read for the mode and the side choices.
    void setConversationControlsViewController(ConversationControlsViewController *controls) { conversationControlsViewController_ = controls; }
    // The category of the screen, for the breadcrumb of an expanding card.
    int categoryId() const { return categoryId_; }
    void setCategoryId(int categoryId) { categoryId_ = categoryId; }

    // ---- State ----
    // 0 the left speaker (even lines), 1 the right one; known once the view loaded.
    int cardStyle() const { return cardStyle_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool current() const { return current_; }
    void setCurrent(bool current) { current_ = current; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded) { setExpanded(expanded, true); }
    void setExpanded(bool expanded, bool animated);

    // Saves the line's record and sends a done log of its type-3 unit (after the MP3 was stored).
    void setRecorded();
    // Plays what the controls point at for this card.
    void triggerSoundPlay();
    void triggerSoundPlayWithType(int type) { playSoundWithType(type); }
    void playSoundWithType(int type);
    void setWhitePulsingHaloLayerHidden(bool hidden, int type);
    void setRecordingDotHidden(bool hidden);

    double getTopPadding() const;
    double getBottomPadding() const;
    kit::View *getContentView() const;
    kit::Label *getTargetLanguagePhraseLabel() const;
    // 1 the man (style 0), 2 the woman (style 1): the controls' icon of the card's speaker.
    int getPlayControlStyle() const { return cardStyle_ == 0 ? 1 : 2; }
    bool recordingExists() const;
    QString getOriginalFilePath() const;
    QString getRecordedFilePath() const { return conversationItemRecorded_.getFilePath(); }
    QString getRecordingFilePath() const { return conversationItemRecorded_.getFilePathForRecording(true); }

    // ---- Taps (also driven by the gesture recognisers); points in the container ----
    void onCardTap(const QPointF &point);
    void onComputerIconTap();
    void onHumanIconTap();

    // ---- Parts, for the screen and tests ----
    kit::View *viewContainer() const { return viewContainer_; }
    kit::ImageView *imageViewComputerIcon() const { return imageViewComputerIcon_; }
    kit::ImageView *imageViewHumanIcon() const { return imageViewHumanIcon_; }
    kit::View *viewRecordingDot() const { return viewRecordingDot_; }
    kit::ImageView *imageViewBlurredTopTextPhrase() const { return imageViewBlurredTopTextPhrase_; }
    DefaultLabel *defaultLabelTopTextPhrase() const { return defaultLabelTopTextPhrase_; }
    kit::Label *labelTargetLanguagePhoneticPhrase() const { return labelTargetLanguagePhoneticPhrase_; }
    DefaultLabel *defaultLabelMotherLanguagePhrase() const { return defaultLabelMotherLanguagePhrase_; }
    kit::ShapeLayer *maskLayer() const { return maskLayer_; }
    QPainterPath collapsedMaskPath() const { return collapsedMaskPath_; }
    QPainterPath expandedMaskPath() const { return expandedMaskPath_; }
    QString targetLanguageText() const { return targetLanguageText_; }
    kit::PulsingHaloLayer *whitePulsingHaloLayer(int type) const;
    // The icon names the card shows now (for the device).
    QString computerIconName() const;
    QString humanIconName() const;
    // How many times the look was rendered (updateCard), for the screen's tests.
    int updateCount() const { return updateCount_; }

private:
    void loadCard();
    void layOutTutorialCard();
    void loadMask();
    void loadStyleIcons();
    void updateMask();
    void updateCard();
    void updateCardSizeAnimated(bool animated);
    void updateRecordingDotPosition();
    void startLabelsZoomAnimation();
    void renderBlurredTopPhrase();
    // 0 record mode, 1 play mode; record mode without controls.
    int controlState() const;
    // The side's choice of the card: 0 the course's audio, 1 the recording.
    int playControlStatus() const;
    bool isTutorial() const;
    QString colourSuffix(bool human) const;
    void alignTopLabel(bool target);

    ConversationCardViewControllerDelegate *delegate_ = nullptr;
    int cardStyle_ = 0;
    int cardIndex_ = 0;
    int categoryId_ = 0;
    QString tutorialIntroEmoji_;
    ConversationItemRecorded conversationItemRecorded_;
    QPointer<ConversationControlsViewController> conversationControlsViewController_;
    bool enabled_ = false;
    bool selected_ = false;
    bool current_ = false;
    bool expanded_ = false;
    int updateCount_ = 0;

    QPointer<kit::View> viewContainer_;
    QPointer<kit::View> viewContent_;
    QPointer<kit::ImageView> imageViewComputerIcon_;
    QPointer<kit::ImageView> imageViewHumanIcon_;
    QPointer<kit::View> viewRecordingDot_;
    QPointer<kit::ImageView> imageViewBlurredTopTextPhrase_;
    QPointer<DefaultLabel> defaultLabelTopTextPhrase_;
    QPointer<kit::Label> labelTargetLanguagePhoneticPhrase_;
    QPointer<DefaultLabel> defaultLabelMotherLanguagePhrase_;
    QPointer<kit::Label> tutorialIntroEmojiLabel_;
    QList<kit::Label *> labels_;
    QList<kit::Label *> labelsFontRegular_;
    ControllerManager *controllerManager_ = nullptr;
    UserManager *userManager_ = nullptr;
    QString targetLanguageText_;
    QString motherLanguageText_;

    kit::ShapeLayer *maskLayer_ = nullptr;
    std::shared_ptr<kit::BasicAnimation> maskPathAnimation_;
    // Clock time at which the last resize of the shape has run.
    double maskPathAnimationEnd_ = 0;
    kit::Layer *computerIconShadowLayer_ = nullptr;
    kit::Layer *humanIconShadowLayer_ = nullptr;
    kit::PulsingHaloLayer *computerWhitePulsingHaloLayer_ = nullptr;
    kit::PulsingHaloLayer *humanWhitePulsingHaloLayer_ = nullptr;
    QPainterPath collapsedMaskPath_;
    QPainterPath expandedMaskPath_;
    QRectF collapsedContentFrame_;
    QRectF expandedContentFrame_;
    QRectF collapsedTopLabelFrame_;
    QRectF expandedTopLabelFrame_;
    QRectF phoneticLabelFrame_;

    // Per-device values taken when the card is made.
    double dotGap_ = 4;
    double iconBorderWidth_ = 1;
    double bubbleBorderWidth_ = 2;
    double blurRadius_ = 6;
    double emojiGap_ = 5;
};
