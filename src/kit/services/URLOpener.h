#pragma once

#include "kit/services/ServiceRecord.h"

#include <QUrl>
#include <functional>

namespace kit {

// Hands URLs (web pages, "mailto:", the store page) to the desktop's handler and records each
// request. Only web and mail URLs are opened. Without a display (tests, screenshots) nothing is ever
// launched: the request is recorded and reported as not opened, unless a test installs a handler.
class URLOpener : public ServiceRecord
{
public:
    static URLOpener &shared();

    bool canOpenURL(const QUrl &url) const;
    // Records "openURL" with the URL text; returns whether a handler took it.
    bool openURL(const QUrl &url);
    // Tests: answers openURL instead of the desktop (null: back to the desktop rule above).
    void setHandler(std::function<bool(const QUrl &)> handler);

private:
    URLOpener() = default;
    void startAfresh() override { handler_ = nullptr; }

    std::function<bool(const QUrl &)> handler_;
};

} // namespace kit
