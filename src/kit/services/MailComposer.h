#pragma once

#include <QStringList>
#include <QUrl>
#include <functional>

namespace kit {

// A mail to be written by the learner: the desktop's mail program gets it as a "mailto:" link
// through the URL opener, with every field encoded so that no text can add or change a field.
class MailComposer
{
public:
    enum class Result { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

    // Whether the desktop can take a mail (a "mailto:" link can be opened).
    static bool canSendMail();

    void setToRecipients(const QStringList &recipients) { to_ = recipients; }
    void setCcRecipients(const QStringList &recipients) { cc_ = recipients; }
    void setBccRecipients(const QStringList &recipients) { bcc_ = recipients; }
    void setSubject(const QString &subject) { subject_ = subject; }
    // Plain text only: a "mailto:" link carries no HTML.
    void setMessageBody(const QString &body) { body_ = body; }

    QUrl mailtoURL() const;
    // Hands the mail to the desktop's mail program. The finish callback comes on the main queue:
    // Saved when the mail program took it (it is a draft there), Failed with a message otherwise.
    void present(std::function<void(Result, const QString &error)> finished = {}) const;

private:
    QStringList to_, cc_, bcc_;
    QString subject_, body_;
};

} // namespace kit
