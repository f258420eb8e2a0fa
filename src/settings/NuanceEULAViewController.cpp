/*
 * Shows a licence text fetched from the server in a read-only text view under a title bar.
 * loadView builds the views, then viewDidLoad starts the download, so the page is blank until the
 * answer comes. Success puts the decoded text in the view; failure logs a warning and leaves it
 * empty.
 */
#include "settings/NuanceEULAViewController.h"

#include "server/ServerAddresses.h"
#include "server/UserManager.h"
#include "settings/SettingsTitleBar.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"

namespace {
using G = IOUtilitiesGlobals;
} // namespace

NuanceEULAViewController::NuanceEULAViewController() = default;
NuanceEULAViewController::~NuanceEULAViewController() = default;

// The settings screens' title bar (close button, title) and the page of text under it.
void NuanceEULAViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    const double width = screen.width();
    auto *root = new kit::View(QRectF(QPointF(), screen));
    root->setBackgroundColor(SettingsTitleBar::screenColor());

    const double header = G::getValueByDeviceForPad(60, 44);
    const SettingsTitleBar bar = SettingsTitleBar::make(root, header, QStringLiteral("quit_btn"),
                                                        KVXUtilities::regularFontWithSize(G::getValueByDeviceForPad(30, 21, 19)), this,
                                                        [this] { onCloseTap(); });
    buttonClose_ = bar.button;
    labelTitle_ = bar.title;
    // The vendor's name, as the about list shows it.
    labelTitle_->setText(QStringLiteral("Nuance"));

    webViewEULA_ = new kit::TextView(QRectF(0, header, width, screen.height() - header));
    webViewEULA_->setEditable(false);
    // The root's screen colour shows through behind the white text.
    webViewEULA_->setBackgroundColor(Qt::transparent);
    webViewEULA_->setTextColor(Qt::white);
    webViewEULA_->setFont(KVXUtilities::lightFontWithSize(G::getValueByDeviceForPad(20, 15, 14)));
    const double inset = G::getValueByDeviceForPad(30, 12);
    // The same margin on all four sides: with 12 on a view 375 wide, 351 remains between the side
    // insets.
    webViewEULA_->setTextContainerInset(QMarginsF(inset, inset, inset, inset));
    root->addSubview(webViewEULA_);
    setView(root);
}

void NuanceEULAViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    KVXUtilities::setLightFont(labelTitle_);
    loadLicenceText();
}

void NuanceEULAViewController::loadLicenceText()
{
    const QString address = ServerAddresses::address(ServerAddresses::Service::Licence).toString();
    // The download can outlast the screen; this pointer turns null when the screen is destroyed,
    // where a captured plain pointer would dangle.
    const QPointer<NuanceEULAViewController> self(this);
    UserManager::sharedManager().downloadFileAtURL(
        address, {},
        [self](const QByteArray &data) {
            // Here on the background queue: decoded here, shown on the main queue.
            kit::DispatchQueue::main().async([self, text = QString::fromUtf8(data)] {
                // Checked inside the queued block, not before queuing it, because the screen may
                // close between the two. The text view is tested separately as it has its own
                // lifetime.
                if (self && self->webViewEULA_)
                    self->webViewEULA_->setText(text);
            });
        },
        [self](const QString &messageKey, const std::optional<RequestError> &error) {
            // The error is optional: its description is logged when there is one, otherwise the
            // message key.
            qWarning("SETTINGS: the speech licence text could not be loaded (%s)",
                     qUtf8Printable(error ? error->description : messageKey));
            if (self && self->webViewEULA_)
                self->webViewEULA_->setText(QString());
        });
}

void NuanceEULAViewController::onCloseTap() { dismissViewController(true); }
