/*
 * A table cell that shows one stored recording and shares it as a movie. The constructor builds
 * the subviews once, and setRecordId then fills them from the database for each row the cell is
 * used for. What it reads (file path, mode, conversation id) stays in members that selection and
 * sharing use later, so it has to run before either means anything. A tap on the share area goes
 * through onBackground4FBClick and onFBShareClick to createVideoWithAudio, whose completion either
 * posts the movie or shows an alert.
 */
#include "conversations/DialogueConversationCell.h"

#include "server/UserManager.h"
#include "speech/VideoCreator.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/images/ImageView.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/ViewController.h"
#include "kit/text/Label.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QtDebug>

// Frames are left to layoutSubviews, so nothing here depends on the row's size. The unselected
// look is applied last because it touches the icon, the name label and the share text, which must
// exist by then.
DialogueConversationCell::DialogueConversationCell(const QString &reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier)
{
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
    kit::View *content = contentView();
    content->setBackgroundColor(Qt::transparent);
    const bool pad = IOUtilitiesGlobals::isPad();

    imgMode = new kit::ImageView(QRectF());
    content->addSubview(imgMode);

    lblConvName = new kit::Label();
    lblConvName->setTextColor(Qt::white);
    lblConvName->setLineBreakMode(kit::LineBreakMode::TruncateTail);
    content->addSubview(lblConvName);

    lblCreateTime = new kit::Label();
    lblCreateTime->setTextColor(QColor(255, 255, 255, 150));
    lblCreateTime->setFont(KVXUtilities::fontWithStyle(6, pad ? 16 : 12));
    content->addSubview(lblCreateTime);

    // The share area: the whole trailing part of the row, with its text under the icon.
    btnShare = new kit::Button();
    btnShare->addTarget(this, [this](kit::Control *) { onBackground4FBClick(); }, kit::Control::TouchUpInside);
    content->addSubview(btnShare);

    lblShareDesc = new kit::Label();
    lblShareDesc->setTextColor(Qt::white);
    lblShareDesc->setTextAlignment(kit::TextAlignment::Center);
    lblShareDesc->setFont(KVXUtilities::fontWithStyle(0, pad ? 16 : 12));
    lblShareDesc->setText(MultiLang::localizedStringForKey(QStringLiteral("SHARE")));
    // The label has the same frame as btnShare and is added after it, so it would lie between the
    // finger and the button if it took touches itself.
    lblShareDesc->setUserInteractionEnabled(false);
    lblShareDesc->setHidden(true);
    content->addSubview(lblShareDesc);
    setCellSelected(false);
}

DialogueConversationCell::~DialogueConversationCell() = default;

// Icon, text and share area run from left to right, with the text taking what is left over. On a
// phone with a 320 wide row the text starts at 10 * 2 + 44 = 64 and is 320 - 64 - 80 = 176 wide.
void DialogueConversationCell::layoutSubviews()
{
    kit::TableViewCell::layoutSubviews();
    const bool pad = IOUtilitiesGlobals::isPad();
    const QRectF box = contentView()->bounds();
    const double icon = pad ? 60 : 44;
    const double margin = pad ? 20 : 10;
    const double share = pad ? 120 : 80;
    imgMode->setFrame(QRectF(margin, (box.height() - icon) / 2, icon, icon));
    const double textLeft = margin * 2 + icon;
    // Clamped so that a row narrower than the icon and share area together gives the labels zero
    // width instead of a negative one.
    const double textWidth = std::max(0.0, box.width() - textLeft - share);
    const double nameHeight = box.height() * 0.55;
    lblConvName->setFrame(QRectF(textLeft, box.height() * 0.08, textWidth, nameHeight));
    lblCreateTime->setFrame(QRectF(textLeft, box.height() * 0.08 + nameHeight, textWidth, box.height() * 0.3));
    btnShare->setFrame(QRectF(box.width() - share, 0, share, box.height()));
    lblShareDesc->setFrame(QRectF(box.width() - share, 0, share, box.height()));
}

void DialogueConversationCell::prepareForReuse()
{
    kit::TableViewCell::prepareForReuse();
    setCellSelected(false);
}

// Works on the text of the path alone, so the file need not exist. "/a/Hotel 7 12.m4a" is cut to
// "Hotel 7 12" and then becomes "Hotel 12". A path without components gives an empty string.
QString DialogueConversationCell::getAudioRecordFileName(const QString &path)
{
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.isEmpty())
        return QString(QLatin1String(""));
    QString name = components.last();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is not taken as the start of an extension, since cutting there would
    // leave no name.
    if (dot > 0)
        name.truncate(dot);
    static const QRegularExpression numbers(QStringLiteral("\\d+ (\\d+)"));
    return name.replace(numbers, QStringLiteral("\\1"));
}

void DialogueConversationCell::setRecordId(qint64 recordId)
{
    m_recordId = recordId;
    QString name(QLatin1String(""));
    QString created(QLatin1String(""));
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT dialogue_id, recorded_audio, mode, created_time FROM dialogue_recorded WHERE id = ?"),
                           {recordId}});
    // The path is rebuilt as the present documents folder plus the stored file name, so any folder
    // kept in the database is ignored.
    for (const SQLRow &row : rows) {
        // Older versions stored the full path of their own container; only the file name still holds.
        const QString documents = kit::AppPaths::documentsDirectory();
        if (documents.isEmpty())
            Util::logFlurryEventFromMethod(QStringLiteral("setRecordId:"), Util::Reporter(this));
        else
            m_audioRecord = QStringLiteral("%1/%2").arg(documents, QFileInfo(row.value(QStringLiteral("recorded_audio"))).fileName());
        conversationId = row.value(QStringLiteral("dialogue_id")).toLongLong();
        name = getAudioRecordFileName(m_audioRecord);
        created = row.value(QStringLiteral("created_time"));
        m_mode = row.value(QStringLiteral("mode")).toInt();
    }
    lblConvName->setText(name);
    lblCreateTime->setText(created);
    // Comes after the row is read because the icon is chosen from m_mode.
    setCellSelected(false);
}

// Redraws everything that differs between the two looks, whatever the previous state was, so
// repeated calls with the same value do no harm. The flag it stores is what the list screen asks
// through isSelectedCell.
void DialogueConversationCell::setCellSelected(bool selected)
{
    showModeIcon(selected);
    lblConvName->setFont(KVXUtilities::fontWithStyle(selected ? 1 : 6, IOUtilitiesGlobals::isPad() ? 28 : 20));
    lblConvName->setTextColor(Qt::white);
    qInfo().noquote() << QStringLiteral("selected id: %1 = %2").arg(m_recordId).arg(int(selected));
    lblShareDesc->setHidden(!selected);
    selectedCell = selected;
}

// Only modes 1 to 4 have pictures: mode 3 selected asks for "dialogue_mode3_selected.png". Any
// other mode sets an empty image, which also clears the icon a reused cell had before.
void DialogueConversationCell::showModeIcon(bool selected)
{
    QString name;
    if (m_mode >= 1 && m_mode <= 4)
        name = QStringLiteral("dialogue_mode%1_%2.png").arg(m_mode).arg(selected ? QStringLiteral("selected") : QStringLiteral("normal"));
    imgMode->setImage(name.isEmpty() ? kit::Image() : kit::Image::named(Util::getImageByDevice(name)));
    imgMode->setHidden(false);
}

void DialogueConversationCell::onBackground4FBClick()
{
    if (btnShare->isEnabled())
        onFBShareClick();
}

// The completion captures the screen and the movie path but not the cell, so it does not matter if
// the cell has gone or shows another recording by then.
void DialogueConversationCell::onFBShareClick()
{
    Util::showIndicator(this);
    // The completion is given no path, so the movie's name is derived here by the same replacement
    // as in createVideoWithAudio. Change the two together.
    const QString movie = QString(m_audioRecord).replace(QStringLiteral(".m4a"), QStringLiteral(".mov"));
    const QPointer<kit::ViewController> parent = parentViewController;
    createVideoWithAudio(m_audioRecord, [parent, movie](bool success, const QString &) {
        if (success) {
            // The post hides the overlay when it ends.
            UserManager::sharedManager().shareVideoToFacebookFromViewController(parent.data(), movie, nullptr);
            return;
        }
        // On failure no post follows to take the overlay away, so it is removed here before the
        // alert appears.
        Util::hideIndicator();
        auto alert = KVXUtilities::alertViewWithTitle(MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_SHARE_ON_FACEBOOK")),
                                                      MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_MESSAGE_ERROR")));
        alert->show();
    });
}

QString DialogueConversationCell::getBackgroundImage() const
{
    if (!MultiLang::localizedConversationItem(conversationId))
        return QString();
    return QStringLiteral("dialogue_background_%1.jpg").arg(conversationId);
}

void DialogueConversationCell::createVideoWithAudio(const QString &audioPath, VideoCompletion completion)
{
    // Held in a member so that the creator outlives this call. A new call destroys the creator of
    // the one before.
    videoCreator = std::make_unique<VideoCreator>();
    const QString movie = QString(audioPath).replace(QStringLiteral(".m4a"), QStringLiteral(".mov"));
    // Removes the movie of an earlier share, which would have the same name.
    Util::deleteFile(movie);
    const QString name = getBackgroundImage();
    const QString picture = name.isEmpty() ? QString() : kit::AppPaths::pathForResource(name);
    if (picture.isEmpty()) {
        // The movie needs a picture; a conversation without one is a failure like any other.
        const QString error = QStringLiteral("no picture for conversation %1").arg(conversationId);
        qInfo().noquote() << QStringLiteral("Video creation Error = %1").arg(error);
        // Reported through the main queue and not by a direct call, so the caller's code after
        // createVideoWithAudio runs before the completion here too.
        kit::DispatchQueue::main().async([completion, error] { completion(false, error); });
        return;
    }
    videoCreator->createVideoWithImage(picture, audioPath, movie, [completion, movie](bool success, const QString &error) {
        if (success)
            qInfo().noquote() << QStringLiteral("ALL FINE CHECK OUT YOUR VIDEO AT URL : %1").arg(QUrl::fromLocalFile(movie).toString());
        else
            qInfo().noquote() << QStringLiteral("Video creation Error = %1").arg(error);
        completion(success, error);
    });
}
