#include "settings/NuanceEULAViewController.h"

#include "server/ServerAddresses.h"
#include "server/UserManager.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/images/Image.h"

namespace {

using G = IOUtilitiesGlobals;

const QColor kBackground(24, 44, 66);

} // namespace

NuanceEULAViewController::NuanceEULAViewController() = default;
NuanceEULAViewController::~NuanceEULAViewController() = default;

// The header (close button, title, a hairline) and the page of text under it.
void NuanceEULAViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    const double width = screen.width();
    auto *root = new kit::View(QRectF(QPointF(), screen));
    root->setBackgroundColor(kBackground);

    const double statusBar = 20;
    const double header = G::getValueByDeviceForPad(80, 64, 60);
    const double close = G::getValueByDeviceForPad(60, 44);
    buttonClose_ = new kit::Button(QRectF(G::getValueByDeviceForPad(10, 4), statusBar + (header - statusBar - close) / 2, close, close));
    buttonClose_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("quit_btn"))));
    buttonClose_->addTarget(this, [this](kit::Control *) { onCloseTap(); }, kit::Control::TouchUpInside);
    root->addSubview(buttonClose_);

    const double titleInset = buttonClose_->frame().right() + 8;
    labelTitle_ = new kit::Label(QRectF(titleInset, statusBar, width - 2 * titleInset, header - statusBar));
    labelTitle_->setTextColor(Qt::white);
    labelTitle_->setTextAlignment(kit::TextAlignment::Center);
    labelTitle_->setFont(KVXUtilities::regularFontWithSize(G::getValueByDeviceForPad(30, 21, 19)));
    labelTitle_->setAdjustsFontSizeToFitWidth(true);
    // The vendor's name, as the about list shows it.
    labelTitle_->setText(QStringLiteral("Nuance"));
    root->addSubview(labelTitle_);

    auto *hairline = new kit::View(QRectF(0, header - 1, width, 1));
    hairline->setBackgroundColor(QColor(255, 255, 255, 50));
    root->addSubview(hairline);

    webViewEULA_ = new kit::TextView(QRectF(0, header, width, screen.height() - header));
    webViewEULA_->setEditable(false);
    webViewEULA_->setBackgroundColor(Qt::transparent);
    webViewEULA_->setTextColor(Qt::white);
    webViewEULA_->setFont(KVXUtilities::lightFontWithSize(G::getValueByDeviceForPad(20, 15, 14)));
    const double inset = G::getValueByDeviceForPad(30, 12);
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
    const QPointer<NuanceEULAViewController> self(this);
    UserManager::sharedManager().downloadFileAtURL(
        address, {},
        [self](const QByteArray &data) {
            // Here on the background queue: decoded here, shown on the main queue.
            kit::DispatchQueue::main().async([self, text = QString::fromUtf8(data)] {
                if (self && self->webViewEULA_)
                    self->webViewEULA_->setText(text);
            });
        },
        [self](const QString &messageKey, const std::optional<RequestError> &error) {
            qWarning("SETTINGS: the speech licence text could not be loaded (%s)",
                     qUtf8Printable(error ? error->description : messageKey));
            if (self && self->webViewEULA_)
                self->webViewEULA_->setText(QString());
        });
}

void NuanceEULAViewController::onCloseTap() { dismissViewController(true); }
