#pragma once

#include <QByteArray>
#include <QDebug>
#include <QString>

// What the learner changed on the profile screen, for the user manager's profile update. The
// scenario says what the update sends besides the name.
class UpdateProfileUser
{
public:
    enum Scenario {
        ChangeEmail = 0,    // the new e-mail
        SetupNative = 1,    // an e-mail log-in for an account that has only a social one
        UpdatePassword = 2, // the old password, the new one and its confirmation
    };

    QString name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    QString email() const { return email_; }
    void setEmail(const QString &email) { email_ = email; }
    QString oldPassword() const { return oldPassword_; }
    void setOldPassword(const QString &password) { oldPassword_ = password; }
    QString password() const { return password_; }
    void setPassword(const QString &password) { password_ = password; }
    QString passwordConfirmation() const { return passwordConfirmation_; }
    void setPasswordConfirmation(const QString &confirmation) { passwordConfirmation_ = confirmation; }
    // JPEG data, or empty without a picture.
    QByteArray profilePicture() const { return profilePicture_; }
    void setProfilePicture(const QByteArray &jpeg) { profilePicture_ = jpeg; }
    int updateProfileScenario() const { return updateProfileScenario_; }
    void setUpdateProfileScenario(int scenario) { updateProfileScenario_ = scenario; }

private:
    QString name_;
    QString email_;
    QString oldPassword_;
    QString password_;
    QString passwordConfirmation_;
    QByteArray profilePicture_;
    int updateProfileScenario_ = ChangeEmail;
};

// Name, e-mail, scenario and the picture's size: passwords never reach a log.
QDebug operator<<(QDebug debug, const UpdateProfileUser &user);
