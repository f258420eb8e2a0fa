#pragma once

#include <QByteArray>
#include <QDebug>
#include <QString>

// What the learner typed into the sign-up form, for the user manager's sign-up request.
class SignUpUser
{
public:
    QString name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    QString email() const { return email_; }
    void setEmail(const QString &email) { email_ = email; }
    QString password() const { return password_; }
    void setPassword(const QString &password) { password_ = password; }
    QString passwordConfirmation() const { return passwordConfirmation_; }
    void setPasswordConfirmation(const QString &confirmation) { passwordConfirmation_ = confirmation; }
    // JPEG data, or empty without a picture.
    QByteArray profilePicture() const { return profilePicture_; }
    void setProfilePicture(const QByteArray &jpeg) { profilePicture_ = jpeg; }

private:
    QString name_;
    QString email_;
    QString password_;
    QString passwordConfirmation_;
    QByteArray profilePicture_;
};

// Name, e-mail and the picture's size: passwords never reach a log.
QDebug operator<<(QDebug debug, const SignUpUser &user);
