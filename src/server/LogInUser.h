#pragma once

#include <QDebug>
#include <QString>

// What the learner typed to log in with e-mail, for the user manager's log-in request.
class LogInUser
{
public:
    QString email() const { return email_; }
    void setEmail(const QString &email) { email_ = email; }
    QString password() const { return password_; }
    void setPassword(const QString &password) { password_ = password; }

private:
    QString email_;
    QString password_;
};

// The e-mail only: a password never reaches a log.
QDebug operator<<(QDebug debug, const LogInUser &user);
