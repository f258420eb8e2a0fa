/*
 * Rounds and cross-fades image views, and fills them with a person's picture. Rounding comes in
 * two forms: a corner radius on the view, which clips whatever image it shows later, and a redrawn
 * copy of the current image with the corners cut into its pixels. Profile loading uses the first
 * form, then shows a placeholder and hands the address to the view's loader. An address found
 * later goes through the same loading step again.
 */
#include "kit/foundation/Device.h"
#include "server/ProfilePictureUser.h"
#include "store/Util.h"
#include "toolkit/controls/ImageViewIOUtilities.h"
#include "toolkit/controls/ImageViewKVXUtilities.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <cmath>

namespace IOUtilities {

void transitionWithImage(kit::ImageView *view, const kit::Image &image)
{
    transitionWithAnimations(view, [view, image] { view->setImage(image); });
}

void setRoundedWithRadius(kit::ImageView *view, double radius)
{
    // The cast picks the kit::View overload; without it this function would call itself for ever.
    setRoundedWithRadius(static_cast<kit::View *>(view), radius);
    view->setClipsToBounds(true);
}

// The radius is taken from the width at the time of the call, so the view needs its final size
// first; a later resize keeps the old radius.
void setRounded(kit::ImageView *view) { setRoundedWithRadius(view, view->bounds().width() / 2); }

void makeRoundedImage(kit::ImageView *view) { makeRoundedImageWithRadius(view, view->bounds().width() / 2); }

void makeRoundedImageWithRadius(kit::ImageView *view, double radius)
{
    const QSizeF size = view->bounds().size();
    const kit::Image source = view->image();
    if (source.isNull() || size.width() <= 0 || size.height() <= 0)
        return;
    const double scale = kit::Device::scale();
    // Rounds up so that a fractional size loses no edge pixels: 33.3 points at scale 2 is 66.6,
    // giving 67 pixels.
    QImage pixels(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))),
                  QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and those outside the clip are never painted.
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // From here on drawing is in points, so the rect and the radius need no conversion.
    painter.scale(scale, scale);
    const QRectF rect(QPointF(), size);
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(rect, source.pixels());
    painter.end();
    view->setImage(kit::Image(pixels, scale));
}

} // namespace IOUtilities

namespace KVXUtilities {

QString getImageNameForPlaceholderWithType(int type)
{
    switch (type) {
    case PlaceholderAddPicture:
        return QStringLiteral("add-picture");
    case PlaceholderAvatarSmall:
        return QStringLiteral("avatar_small");
    case PlaceholderAvatarMedium:
        return QStringLiteral("avatar_medium");
    case PlaceholderAvatarLarge:
        return QStringLiteral("avatar_large");
    case PlaceholderAvatarToggle:
        return QStringLiteral("avatar_toggle");
    default:
        return QString();
    }
}

void setProfilePictureFromURLString(kit::ImageView *view, const QString &url, int placeholderType,
                                    ProfilePictureCompletion completion)
{
    const QString name = getImageNameForPlaceholderWithType(placeholderType);
    const kit::Image placeholder = name.isNull() ? kit::Image() : kit::Image::named(Util::getImageByDevice(name));
    // The loader keeps downloading whatever the app's state; a null or empty address ends at once
    // and leaves the placeholder.
    view->setImageWithURL(QUrl(url), placeholder, [completion](const kit::Image &, const QString &) {
        // The completion may be empty, and calling an empty std::function throws.
        if (completion)
            completion();
    });
}

void loadProfilePictureForUser(kit::ImageView *view, const ProfilePictureUser *user, int placeholderType)
{
    loadProfilePictureForUser(view, user, placeholderType, true, {});
}

void loadProfilePictureForUser(kit::ImageView *view, const ProfilePictureUser *user, int placeholderType, bool rounded,
                               ProfilePictureCompletion completion)
{
    if (!user)
        return;
    if (rounded) {
        IOUtilities::setRounded(view);
        view->setClipsToBounds(true);
    }
    view->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    // The address may arrive after the view is gone, so the callback holds a weak pointer. The
    // completion still runs then.
    QPointer<kit::ImageView> weakView(view);
    const QString url = user->getProfilePictureURLStringWithGoogleCompletion([weakView, placeholderType, completion](const QString &found) {
        if (weakView)
            setProfilePictureFromURLString(weakView, found, placeholderType, completion);
        if (completion)
            completion();
    });
    // Runs even when the address is still null, so that the placeholder shows meanwhile. With a
    // late address the completion can run four times: after this call, when this load ends, when
    // the address arrives and when its download ends. It must therefore bear repeated calls.
    setProfilePictureFromURLString(view, url, placeholderType, completion);
    if (completion)
        completion();
}

} // namespace KVXUtilities
