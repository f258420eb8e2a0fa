/*
 * Builds a table row with fixed frames and fills it with one language's progress. The constructor
 * creates the subviews once, sized from the screen width and rowHeight(), and leaves them without
 * content. setLeaderboardUserProgress() then writes the picture and texts, and can run again
 * whenever the table reuses the cell. The button reports the tap and opens the store page,
 * whatever language the row shows.
 */
#include "progress/views/LeaderboardUserScoreCell.h"

#include "progress/LevelScore.h"
#include "progress/LeaderboardUser.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/text/StringKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/services/Analytics.h"
#include "kit/services/URLOpener.h"
#include "kit/text/Label.h"

#include <QUrl>

LeaderboardUserScoreCell::LeaderboardUserScoreCell(const QString &reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier)
{
    const bool pad = kit::Device::isPad();
    const double width = kit::Device::screenSize().width();
    // The table's delegate answers with this same rowHeight(), so the frames below fit the row the
    // table gives the cell.
    const double height = rowHeight();
    setFrame(QRectF(0, 0, width, height));
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    kit::View *content = contentView();
    content->setFrame(QRectF(0, 0, width, height));

    const double inset = pad ? 30 : 14;
    // The icon is a square sized by the row height. Off the pad, a row 80 high gives 80 - 24 = 56,
    // placed 12 from the top and bottom.
    const double icon = height - (pad ? 30 : 24);
    imageViewFlag_ = new kit::ImageView(QRectF(inset, (height - icon) / 2, icon, icon));
    imageViewFlag_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    imageViewFlag_->setClipsToBounds(true);
    content->addSubview(imageViewFlag_);

    const QSizeF button = pad ? QSizeF(110, 40) : QSizeF(74, 30);
    buttonDownload_ = new kit::Button(QRectF(QPointF(width - inset - button.width(), (height - button.height()) / 2), button));
    buttonDownload_->setBackgroundColor(QColor(48, 191, 88));
    buttonDownload_->setTitleColor(Qt::white);
    buttonDownload_->titleLabel()->setFont(KVXUtilities::regularFontWithSize(pad ? 18 : 14));
    IOUtilities::setRoundedWithRadius(buttonDownload_, 4);
    buttonDownload_->layer()->setShadowColor(Qt::black);
    buttonDownload_->layer()->setShadowRadius(0.5);
    buttonDownload_->layer()->setShadowOpacity(0.3);
    buttonDownload_->layer()->setShadowOffset(QSizeF(0, 0.5));
    buttonDownload_->addTarget(this, [this](kit::Control *) { onDownloadTap(); }, kit::Control::TouchUpInside);
    content->addSubview(buttonDownload_);

    // The texts get what is left between flag and button, so both must be placed first. Off the
    // pad at width 375 and height 80, the flag ends at 70, the text starts at 84, the button
    // starts at 287, and 287 - 14 - 84 = 189 remains.
    const double textLeft = imageViewFlag_->frame().right() + inset;
    const double textWidth = buttonDownload_->frame().left() - inset - textLeft;
    // Three lines take 3 / 3.6 of the height and are centred on its middle. With 80, each is about
    // 22.2 high and the block starts about 6.7 from the top.
    const double line = height / 3.6;
    labelLanguageName_ = new kit::Label(QRectF(textLeft, height / 2 - line * 1.5, textWidth, line));
    labelLanguageName_->setFont(KVXUtilities::regularFontWithSize(pad ? 22 : 17));
    labelScore_ = new kit::Label(QRectF(textLeft, height / 2 - line * 0.5, textWidth, line));
    labelScore_->setFont(KVXUtilities::lightFontWithSize(pad ? 18 : 13));
    labelLevel_ = new kit::Label(QRectF(textLeft, height / 2 + line * 0.5, textWidth, line));
    labelLevel_->setFont(KVXUtilities::lightFontWithSize(pad ? 18 : 13));
    labels_ << labelLanguageName_ << labelScore_ << labelLevel_;
    for (kit::Label *label : std::as_const(labels_)) {
        label->setTextColor(Qt::white);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5);
        content->addSubview(label);
    }
}

LeaderboardUserScoreCell::~LeaderboardUserScoreCell() = default;

double LeaderboardUserScoreCell::rowHeight()
{
    return IOUtilitiesGlobals::getValueByDeviceForPad(100, 80);
}

void LeaderboardUserScoreCell::setLeaderboardUserProgress(const LeaderboardUserProgress &progress)
{
    const std::optional<LanguageInfo> info = Util::getInfoForLanguage(progress.targetLanguage());
    // Without language info the image and name are set to empty ones, so a reused cell doesn't
    // keep those of its previous row.
    imageViewFlag_->setImage(info ? kit::Image::named(info->countryAppIconName) : kit::Image());
    IOUtilities::setRoundedWithRadius(imageViewFlag_, IOUtilitiesGlobals::getValueByDeviceForPad(17, 13));
    labelLanguageName_->setText(info ? MultiLang::localizedStringForKey(info->languageNameKey) : QString());
    // The count goes to the lookup as well, because the word for points can depend on it. The cast
    // to long matches %ld, and asprintf reads %s as UTF-8.
    labelScore_->setText(QString::asprintf(
        "%ld %s", long(progress.score()),
        qUtf8Printable(MultiLang::localizedStringForCount(QStringLiteral("INTRO_5_SUBTITLE_POINTS_COUNT"), progress.score()))));
    labelLevel_->setText(QString::asprintf("%s %ld", qUtf8Printable(MultiLang::localizedStringForKey(QStringLiteral("LARGE_LEVEL"))),
                                           long(LevelScore::getLevelByScore(progress.score()))));
    // The button has no title until this runs, and each refill looks it up again in the current
    // language.
    buttonDownload_->setTitle(MultiLang::localizedStringForKey(QStringLiteral("FREE_BUTTON")));
}

void LeaderboardUserScoreCell::onDownloadTap()
{
    kit::Analytics::shared().logEvent(QStringLiteral("Friend profile: Free button pressed"));
    kit::URLOpener::shared().openURL(QUrl(KVXUtilities::stringForAppStoreUrl()));
}
