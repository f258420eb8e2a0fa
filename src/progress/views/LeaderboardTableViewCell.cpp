// A leaderboard row, laid out in code per device: the rank at the left edge, the round picture
// with the country flag over its lower left side, the name beside it, and on the right the score
// with its caption above the strip of small language flags.
#include "progress/views/LeaderboardTableViewCell.h"

#include "progress/CountryInfo.h"
#include "progress/LeaderboardUser.h"
#include "server/ProfilePictureUser.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ImageViewKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/graphics/ImageIOUtilities.h"
#include "toolkit/views/ViewGroups.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/text/AttributedString.h"
#include "kit/text/Label.h"

#include <QPointer>

namespace {

// Shared by all rows; set for the device as each row is set up.
struct RowSizes
{
    // Both the side of a player's square picture and the base for the lower picture of a country
    // row, which setType makes 10 less.
    double pictureHeight = 0;
    double littleFlagWidth = 0;
    double littleFlagGap = 0;
};

// Holds zeros until the first row runs commonInit. loadLittleFlags steps by flag width plus gap
// and would loop forever on zeros, so the sizes have to be filled before it is called.
RowSizes &rowSizes()
{
    static RowSizes sizes;
    return sizes;
}

// Read by commonInit, layoutSubviews and littleFlagsFixedLeft, so the score and the flag strip
// below it stay in one column.
double scoreWidth()
{
    return IOUtilitiesGlobals::getValueByDeviceForPad(170, 110, 100);
}

// Where the strip of small flags may begin: the left edge of the score column.
double littleFlagsFixedLeft(double rowWidth)
{
    return rowWidth - scoreWidth() - IOUtilitiesGlobals::getValueByDeviceForPhone(10);
}

} // namespace

LeaderboardTableViewCell::LeaderboardTableViewCell(const QString &reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier)
{
    commonInit();
}

LeaderboardTableViewCell::~LeaderboardTableViewCell() = default;

ProfilePictureUser LeaderboardTableViewCell::personOfPlayer(const LeaderboardUser &player)
{
    ProfilePictureUser person;
    person.setZentraUserId(player.zentraUserId());
    person.setFacebookId(player.facebookId());
    person.setGoogleId(player.googleId());
    person.setCountry(player.country());
    person.setName(player.name());
    person.setHasPicture(player.hasPicture());
    return person;
}

// commonInit, placePicture and setIndex place things by this height, while layoutSubviews goes by
// the content view's real bounds. A list that gives its rows another height would leave the
// picture off centre against the name.
double LeaderboardTableViewCell::rowHeight()
{
    return IOUtilitiesGlobals::getValueByDeviceForPad(80, 60, 56);
}

// Builds the subviews once, in an order that matters: the sizes come first because later steps
// read them, the picture before the country flag that is aligned to its bottom, and the strip
// before loadLittleFlags fills it. Many frames here are provisional: setIndex sets the horizontal
// place of picture and flag, layoutSubviews the width of the name.
void LeaderboardTableViewCell::commonInit()
{
    RowSizes &sizes = rowSizes();
    // The values follow the member order of RowSizes: picture height, flag width, gap. Each new
    // row writes them again for all rows.
    sizes = {IOUtilitiesGlobals::getValueByDeviceForPad(50, 36), IOUtilitiesGlobals::getValueByDeviceForPad(12, 8),
             IOUtilitiesGlobals::getValueByDeviceForPad(3, 2)};
    // A row made without a frame takes the screen's width for now; layoutSubviews corrects the
    // right-hand column once the real width is known.
    const double width = frame().width() > 0 ? frame().width() : kit::Device::screenSize().width();
    const double height = rowHeight();
    setFrame(QRectF(frame().topLeft(), QSizeF(width, height)));
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    kit::View *content = contentView();
    content->setFrame(QRectF(0, 0, width, height));

    const double pad = kit::Device::isPad();
    labelIndex_ = new kit::Label(QRectF(0, 0, 25, height));
    labelIndex_->setTextAlignment(kit::TextAlignment::Center);
    labelIndex_->setAdjustsFontSizeToFitWidth(true);
    labelIndex_->setMinimumScaleFactor(0.5);
    labelIndex_->setFont(KVXUtilities::regularFontWithSize(pad ? 18 : 13));
    content->addSubview(labelIndex_);

    // Centred in the row: a picture of 36 in a row of 56 starts at 10.
    imageViewUserPicture_ = new kit::ImageView(QRectF(25, (height - sizes.pictureHeight) / 2, sizes.pictureHeight, sizes.pictureHeight));
    imageViewUserPicture_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    content->addSubview(imageViewUserPicture_);

    const QSizeF flagSize = pad ? QSizeF(22, 15) : QSizeF(16, 11);
    imageViewUserCountryFlag_ = new kit::ImageView(QRectF(QPointF(0, imageViewUserPicture_->frame().bottom() - flagSize.height()), flagSize));
    imageViewUserCountryFlag_->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    imageViewUserCountryFlag_->setClipsToBounds(true);
    content->addSubview(imageViewUserCountryFlag_);

    labelUserName_ = new kit::Label(QRectF(0, 0, 0, height));
    labelUserName_->setLineBreakMode(kit::LineBreakMode::TruncateTail);
    labelUserName_->setFont(KVXUtilities::regularFontWithSize(pad ? 20 : 15));
    content->addSubview(labelUserName_);

    labelUserScore_ = new kit::Label(QRectF(0, 0, scoreWidth(), height * 0.6));
    labelUserScore_->setTextAlignment(kit::TextAlignment::Right);
    labelUserScore_->setAdjustsFontSizeToFitWidth(true);
    labelUserScore_->setMinimumScaleFactor(0.6);
    content->addSubview(labelUserScore_);

    for (kit::Label *label : {labelIndex_, labelUserName_, labelUserScore_})
        label->setTextColor(Qt::white);
    // The score label is left out because setUserScore gives its number and caption different
    // fonts by range.
    labelsFontRegular_ << labelIndex_ << labelUserName_;

    // The strip starts at 62% of the height, just under the score label, which takes the upper
    // 60%.
    viewLearningLittleFlags_ = new kit::View(QRectF(0, height * 0.62, 0, sizes.littleFlagWidth));
    content->addSubview(viewLearningLittleFlags_);

    // Needs the picture, the country flag and the strip to exist already. No picture is stored
    // yet, so the redraw at the end of setType is skipped.
    setType(0);
    loadLittleFlags();
    KVXUtilities::setRegularFont(labelsFontRegular_);
    layoutSubviews();
}

// Makes the hidden flag views that setLittleFlagsFromProgresses later fills. It appends to the
// list, so a second call would double them. The strip's width comes out as the score width less
// one margin, whatever the row's width. With a score width of 100, a margin of 10, flags of 8 and
// gaps of 2, the strip is 90 wide and holds nine flags, the leftmost at 2.
void LeaderboardTableViewCell::loadLittleFlags()
{
    const RowSizes &sizes = rowSizes();
    const double margin = IOUtilitiesGlobals::getValueByDeviceForPhone(10);
    const double width = frame().width();
    const double left = littleFlagsFixedLeft(width) + margin;
    QRectF strip = viewLearningLittleFlags_->frame();
    // setLeft keeps the right edge and so changes the width; the width therefore has to be set
    // after it.
    strip.setLeft(left);
    strip.setWidth(std::max(0.0, width - margin - left));
    viewLearningLittleFlags_->setFrame(strip);

    // Right to left: the last flag needs only its own width, not a gap after it.
    for (double right = strip.width(); right - sizes.littleFlagWidth >= 0; right -= sizes.littleFlagWidth + sizes.littleFlagGap) {
        auto *flag = new kit::ImageView(QRectF(right - sizes.littleFlagWidth, 0, sizes.littleFlagWidth, strip.height()));
        flag->setContentMode(kit::View::ContentMode::ScaleAspectFill);
        flag->setHidden(true);
        viewLearningLittleFlags_->addSubview(flag);
        littleFlagImageViews_ << flag;
    }
}

void LeaderboardTableViewCell::layoutSubviews()
{
    kit::TableViewCell::layoutSubviews();
    // The base class may ask for a layout before commonInit has made the score label; the pointers
    // used below would still be null then.
    if (!labelUserScore_)
        return;
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    const double margin = IOUtilitiesGlobals::getValueByDeviceForPhone(10);
    labelUserScore_->setFrame(QRectF(width - margin - scoreWidth(), 0, scoreWidth(), height * 0.6));
    // The strip keeps its flags; a row wider or narrower than at set-up moves them with its right end.
    QRectF strip = viewLearningLittleFlags_->frame();
    // Moving the strip is enough, since its width does not depend on the row's. Set up at 375 with
    // a margin of 10, it ends at 365; in a row of 320 it has to end at 310, so the shift is -55.
    const double shift = (width - margin) - strip.right();
    if (shift != 0) {
        strip.translate(shift, 0);
        viewLearningLittleFlags_->setFrame(strip);
    }
    const QRectF picture = imageViewUserPicture_->frame();
    const double nameLeft = picture.right() + 10;
    // The name fills the space from 10 after the picture to 6 before the score, and never gets a
    // negative width. With the picture ending at 61 and the score starting at 265, it starts at 71
    // and is 188 wide.
    labelUserName_->setFrame(QRectF(nameLeft, 0, std::max(0.0, labelUserScore_->frame().left() - 6 - nameLeft), height));
}

// Changes only the height and the top. The width stays, so a country's picture becomes wider than
// tall: 36 by 26 in a row of 56, starting at 15. The small country flag is not moved here;
// setIndex aligns it to the new bottom.
void LeaderboardTableViewCell::placePicture(double height)
{
    QRectF picture = imageViewUserPicture_->frame();
    picture.setHeight(height);
    picture.moveTop((rowHeight() - height) / 2);
    imageViewUserPicture_->setFrame(picture);
}

void LeaderboardTableViewCell::setType(int type)
{
    type_ = type;
    const RowSizes &sizes = rowSizes();
    // The own row changes only its background and keeps the picture height and the visible flags
    // of the type set before. The row's kind, 0 or 1, therefore has to be set before
    // setLeaderboardEntry turns it into 2.
    if (type == 2) {
        setBackgroundColor(QColor(0, 0, 0, 51));
    } else if (type == 1) {
        placePicture(sizes.pictureHeight - 10);
        viewLearningLittleFlags_->setAlpha(0);
        imageViewUserCountryFlag_->setAlpha(0);
    } else if (type == 0) {
        placePicture(sizes.pictureHeight);
        IOUtilities::setRounded(imageViewUserPicture_);
        imageViewUserPicture_->setClipsToBounds(true);
        IOUtilities::setRoundedWithRadius(imageViewUserCountryFlag_, 2);
        viewLearningLittleFlags_->setAlpha(1);
        imageViewUserCountryFlag_->setAlpha(1);
    }
    // The stored picture was scaled and rounded for the former type, so it is fitted again to the
    // new height and shape.
    if (!imageUserPicture_.isNull())
        setImageUserPicture(imageUserPicture_);
}

// Only stores the value. The caption is chosen in setUserScore, so this has to be set before the
// entry or the score.
void LeaderboardTableViewCell::setLeaderboardType(int type)
{
    leaderboardType_ = type;
}

void LeaderboardTableViewCell::setLeaderboardEntry(const LeaderboardEntry &entry)
{
    // Stored before any picture is set, because setImageUserPicture looks at the entry's category
    // to choose the corner shape.
    leaderboardEntry_ = entry;
    // Raised for countries too, so that a player's picture still on its way cannot replace the
    // stored flag of the new entry.
    ++pictureRequest_;
    if (entry.category() == 1) {
        CountryInfo country;
        country.setCode(entry.getPlayerCountryCode());
        setImageUserPicture(country.getFlagImage());
    } else if (const std::optional<LeaderboardUser> player = LeaderboardUser::getObjectById(entry.leaderboardPlayerId())) {
        const ProfilePictureUser person = personOfPlayer(*player);
        // The picture may arrive after the row has been deleted; the guarded pointer is null then
        // and the callback does nothing.
        QPointer<LeaderboardTableViewCell> self(this);
        const quint64 request = pictureRequest_;
        // The loader reports the placeholder at once and the picture when it has arrived; a row
        // reused meanwhile keeps its new player's picture.
        KVXUtilities::loadProfilePictureForUser(imageViewUserPicture_, &person, KVXUtilities::PlaceholderAvatarSmall, false,
                                                [self, request] {
                                                    if (self && self->pictureRequest_ == request)
                                                        self->imageUserPicture_ = self->imageViewUserPicture_->image();
                                                });
        // Keeps what the view shows right now, so that setType(2) below has a picture to fit again
        // for the own row.
        imageUserPicture_ = imageViewUserPicture_->image();
        CountryInfo country;
        country.setCode(player->country());
        setImageCountryFlag(country.getFlagImage());
        IOUtilities::clearBorder(imageViewUserPicture_);
    }
    // Has to be settled before setIndex, which gives wide ranks more room only in a row of type 2.
    const bool me = entry.isPlayerMe();
    if (me) {
        setType(2);
        setBackgroundColor(QColor(0, 0, 0, 51));
    }
    userName_ = entry.getPlayerName();
    // A learner without a name (a guest) still finds the own row by its word for "you".
    if (me && userName_.trimmed().isEmpty())
        userName_ = MultiLang::localizedStringForKey(QStringLiteral("LEADERBOARD_YOU"));
    labelUserName_->setText(userName_);
    setIndex(entry.rank());
    setUserScore(entry.score());
}

// Places the rank, the picture, the country flag and the left edge of the name. Ranks from 10000
// up in the own row get more room: on a phone the picture moves from 25 to 35 and the rank's label
// grows from 23 to 28. In other rows a long rank is shrunk to fit instead.
void LeaderboardTableViewCell::setIndex(int index)
{
    index_ = index;
    labelIndex_->setText(MultiLang::localizedNumber(index));
    const bool pad = kit::Device::isPad();
    const bool wide = index > 9999 && type_ == 2;
    const double pictureLeft = wide ? (pad ? 70 : 35) : (pad ? 50 : 25);
    const double indexLeft = wide ? 5 : 0;
    labelIndex_->setFrame(QRectF(indexLeft, 0, std::max(0.0, pictureLeft - indexLeft - 2), rowHeight()));
    QRectF picture = imageViewUserPicture_->frame();
    picture.moveLeft(pictureLeft);
    imageViewUserPicture_->setFrame(picture);
    QRectF flag = imageViewUserCountryFlag_->frame();
    // The offset is half the flag's width (22 on a tablet, 16 on a phone), so the flag is centred
    // on the picture's left edge.
    flag.moveLeft(pictureLeft - (pad ? 11 : 8));
    flag.moveTop(picture.bottom() - flag.height());
    imageViewUserCountryFlag_->setFrame(flag);
    const double nameLeft = picture.right() + 10;
    QRectF name = labelUserName_->frame();
    // setLeft keeps the right edge, so a name pushed right gets narrower and does not run into the
    // score.
    name.setLeft(nameLeft);
    labelUserName_->setFrame(name);
}

void LeaderboardTableViewCell::setUserScore(int score)
{
    userScore_ = score;
    const bool pad = kit::Device::isPad();
    // The space after the number belongs to it, so the caption's range starts at number.size():
    // "120 " gives 4. The length is taken after the digits are localized, which keeps the ranges
    // right if that changes it.
    const QString number = MultiLang::localizedDigits(QString::asprintf("%ld ", long(score)));
    const QString caption = MultiLang::localizedStringForCount(
        leaderboardType_ == 1 ? QStringLiteral("SLIDE_STREAK_DESC_COUNT") : QStringLiteral("INTRO_5_SUBTITLE_POINTS_COUNT"), score);
    kit::AttributedString text(number + caption);
    text.setFont(KVXUtilities::regularFontWithSize(pad ? 20 : 15), 0, int(number.size()));
    text.setFont(KVXUtilities::lightFontWithSize(pad ? 18 : 12), int(number.size()), int(caption.size()));
    text.setForegroundColor(Qt::white, 0, int(text.string().size()));
    text.setAlignment(kit::TextAlignment::Right);
    labelUserScore_->setAttributedText(text);
}

void LeaderboardTableViewCell::setImageUserPicture(const QImage &image)
{
    setImageUserPicture(kit::Image(image, kit::Device::scale()));
}

void LeaderboardTableViewCell::setImageUserPicture(const kit::Image &image)
{
    // Scales to the view's present bounds, so the height has to be set by placePicture first. The
    // scaled picture is what is stored and what imageUserPicture() returns.
    imageUserPicture_ = IOUtilities::getImageScaledToSize(image, imageViewUserPicture_->bounds().size());
    imageViewUserPicture_->setImage(imageUserPicture_);
    imageViewUserPicture_->setClipsToBounds(true);
    // The learner's own country is an own row (type 2) but still a flag: it keeps the country shape.
    if (type_ == 1 || (type_ == 2 && leaderboardEntry_.category() == 1))
        IOUtilities::setRoundedWithRadius(imageViewUserPicture_, 4);
    else
        IOUtilities::setRounded(imageViewUserPicture_);
}

void LeaderboardTableViewCell::setImageCountryFlag(const QImage &image)
{
    setImageCountryFlag(kit::Image(image, kit::Device::scale()));
}

void LeaderboardTableViewCell::setImageCountryFlag(const kit::Image &image)
{
    // Kept unscaled, unlike the player's picture; the view's ScaleAspectFit mode fits it.
    imageCountryFlag_ = image;
    imageViewUserCountryFlag_->setImage(image);
    IOUtilities::setRoundedWithRadius(imageViewUserCountryFlag_, 2);
}

void LeaderboardTableViewCell::hideImageViewCountryFlag()
{
    // Lasts for the row's life as far as this class goes: setType changes only the alpha, so going
    // back to type 0 does not show the flag again. The same holds for hideLearningLittleFlags.
    imageViewUserCountryFlag_->setHidden(true);
}

void LeaderboardTableViewCell::hideLearningLittleFlags()
{
    viewLearningLittleFlags_->setHidden(true);
}

void LeaderboardTableViewCell::setUserNameLabelNumberOfLines(int lines)
{
    labelUserName_->setNumberOfLines(lines);
}

void LeaderboardTableViewCell::setLittleFlagsFromProgresses(const QList<LeaderboardUserProgress> &progresses)
{
    // The first progress takes the rightmost flag. With nine views, three progresses show three
    // flags and hide six, twelve show the first nine, and an empty list hides them all.
    const qsizetype shown = std::min(progresses.size(), littleFlagImageViews_.size());
    for (qsizetype i = 0; i < littleFlagImageViews_.size(); ++i) {
        kit::ImageView *flag = littleFlagImageViews_[i];
        if (i >= shown) {
            // A reused row may still show a flag here from its previous player.
            flag->setHidden(true);
            continue;
        }
        const std::optional<LanguageInfo> info = Util::getInfoForLanguage(progresses[i].targetLanguage());
        // A language without info gets an empty image but still takes its place, so the flags
        // after it do not move up.
        const kit::Image image = info ? kit::Image::named(info->countryFlagImageName) : kit::Image();
        flag->setImage(IOUtilities::getImageScaledToSize(image, flag->bounds().size()));
        flag->setHidden(false);
        IOUtilities::setRounded(flag);
        flag->setClipsToBounds(true);
    }
}
