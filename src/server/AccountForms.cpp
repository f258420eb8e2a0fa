// The log printers of the account forms: what the learner typed, without the passwords.

#include "server/LogInUser.h"
#include "server/SignUpUser.h"
#include "server/UpdateProfileUser.h"

namespace {

// A null text prints as nil without quotes and an empty one as a pair of quotes, so the log tells
// them apart.
QString quoted(const QString &text) { return text.isNull() ? QStringLiteral("nil") : QLatin1Char('"') + text + QLatin1Char('"'); }

QString picture(const QByteArray &jpeg)
{
    // Only the size is printed, which keeps the image data out of the log.
    return jpeg.isEmpty() ? QStringLiteral("nil") : QStringLiteral("%1 bytes").arg(jpeg.size());
}

QDebug print(QDebug debug, const QString &text)
{
    // The saver gives the caller's stream its own quoting and spacing back on return.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << text;
    return debug;
}

} // namespace

QDebug operator<<(QDebug debug, const LogInUser &user)
{
    return print(debug, QStringLiteral("LogInUser{email: %1}").arg(quoted(user.email())));
}

QDebug operator<<(QDebug debug, const SignUpUser &user)
{
    // All three texts go into one arg() call, so a "%2" typed into the name is not taken for a
    // placeholder.
    return print(debug, QStringLiteral("SignUpUser{name: %1, email: %2, profilePicture: %3}")
                            .arg(quoted(user.name()), quoted(user.email()), picture(user.profilePicture())));
}

QDebug operator<<(QDebug debug, const UpdateProfileUser &user)
{
    return print(debug, QStringLiteral("UpdateProfileUser{name: %1, email: %2, profilePicture: %3, updateProfileScenario: %4}")
                            .arg(quoted(user.name()), quoted(user.email()), picture(user.profilePicture()))
                            .arg(user.updateProfileScenario()));
}
