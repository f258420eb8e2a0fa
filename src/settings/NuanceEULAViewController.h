#pragma once

#include "kit/controls/Button.h"
#include "kit/screens/ViewController.h"
#include "kit/text/Label.h"
#include "kit/text/TextView.h"

#include <QPointer>

// The speech service's licence, read-only. The text is not kept in the app: it is fetched from the
// licence address each time the screen opens; when it cannot be fetched the page stays empty and
// one line is logged. Main thread only.
class NuanceEULAViewController : public kit::ViewController
{
    Q_OBJECT
public:
    NuanceEULAViewController();
    ~NuanceEULAViewController() override;

    void loadView() override;
    // Starts fetching the licence text.
    void viewDidLoad() override;

    void onCloseTap();

    kit::Label *labelTitle() const { return labelTitle_; }
    kit::Button *buttonClose() const { return buttonClose_; }
    // The licence text's page (not editable).
    kit::TextView *webViewEULA() const { return webViewEULA_; }

private:
    void loadLicenceText();

    QPointer<kit::Label> labelTitle_;
    QPointer<kit::Button> buttonClose_;
    QPointer<kit::TextView> webViewEULA_;
};
