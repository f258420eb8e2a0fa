#pragma once

#include <QString>
#include <QUrl>

namespace kit {

// Posting to a social network: the desktop has no accounts of the learner's networks, so the
// network's own web share page opens (through the URL opener) with the text and link filled in.
class SocialPost
{
public:
    enum class Service { Twitter, Facebook };

    static QUrl shareURL(Service service, const QString &text, const QUrl &link = QUrl());
    // Returns whether the share page was opened.
    static bool compose(Service service, const QString &text, const QUrl &link = QUrl());
};

} // namespace kit
