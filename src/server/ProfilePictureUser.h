#pragma once

#include "store/BaseModel.h"

#include <QList>
#include <QString>
#include <functional>

// The part every person record shares (the learner's own User, other learners, friends and
// leaderboard players): the server's id, the social ids, country, name and whether a picture was
// uploaded, and the rule that turns these into the address of the person's profile picture. The
// services' addresses come from ServerAddresses, the Google API key from Deployment.
//
// Person records are stored records too, so a concrete one derives from both:
//   class User : public Model<User>, public ProfilePictureUser { ... };
// and lists ProfilePictureUser::personFields<User>() in its field table.
class ProfilePictureUser
{
public:
    // Called with the picture address a Google lookup found.
    using URLCompletion = std::function<void(const QString &url)>;

    virtual ~ProfilePictureUser() = default;

    QString zentraUserId() const { return zentraUserId_; }
    void setZentraUserId(const QString &id) { zentraUserId_ = id; }
    QString facebookId() const { return facebookId_; }
    void setFacebookId(const QString &id) { facebookId_ = id; }
    QString googleId() const { return googleId_; }
    void setGoogleId(const QString &id) { googleId_ = id; }
    QString country() const { return country_; }
    void setCountry(const QString &country) { country_ = country; }
    QString name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    bool hasPicture() const { return hasPicture_; }
    void setHasPicture(bool hasPicture) { hasPicture_ = hasPicture; }

    // The picture's address, at once: the uploaded picture, else the Facebook picture (100 x 100),
    // else a null string. With a null answer and a Google id, the person is looked up with the
    // Google people service and `completion` later gets the address found (sized 200); a failed
    // lookup or a reply without an address calls nothing. `completion` must not be empty.
    QString getProfilePictureURLStringWithGoogleCompletion(URLCompletion completion) const;

    // The Google picture address at size 200: the trailing digits (the size) replaced by "200".
    static QString resizedGooglePictureURL(const QString &url);

    // The six person fields for the field table of a record class D deriving from this one.
    template <class D>
    static QList<FieldSpec> personFields()
    {
        return {personField<D, QString>(QStringLiteral("zentraUserId"), QStringLiteral("muid"), &ProfilePictureUser::zentraUserId_),
                personField<D, QString>(QStringLiteral("facebookId"), QStringLiteral("facebook"), &ProfilePictureUser::facebookId_),
                personField<D, QString>(QStringLiteral("googleId"), QStringLiteral("google"), &ProfilePictureUser::googleId_),
                personField<D, QString>(QStringLiteral("country"), QStringLiteral("country"), &ProfilePictureUser::country_),
                personField<D, QString>(QStringLiteral("name"), QStringLiteral("name"), &ProfilePictureUser::name_),
                personField<D, bool>(QStringLiteral("hasPicture"), QStringLiteral("picture"), &ProfilePictureUser::hasPicture_,
                                     FieldTransformer::Boolean)};
    }

protected:
    // Copies the person fields (for the subclasses' mergeObject).
    void mergePerson(const ProfilePictureUser &other) { *this = other; }

private:
    template <class D, class T>
    static FieldSpec personField(const QString &name, const QString &key, T ProfilePictureUser::*member,
                                 FieldTransformer transformer = FieldTransformer::Default)
    {
        FieldSpec spec;
        spec.name = name;
        spec.key = key;
        spec.transformer = transformer;
        spec.type = std::is_same_v<T, bool> ? FieldType::Bool : FieldType::Text;
        spec.get = [member](const BaseModel &model) -> QVariant {
            const T &value = static_cast<const ProfilePictureUser &>(static_cast<const D &>(model)).*member;
            if constexpr (std::is_same_v<T, QString>)
                return nullableText(value);
            else
                return QVariant(value);
        };
        spec.set = [member](BaseModel &model, const QVariant &value) {
            T &target = static_cast<ProfilePictureUser &>(static_cast<D &>(model)).*member;
            if constexpr (std::is_same_v<T, QString>)
                target = value.isValid() ? value.toString() : QString();
            else
                target = value.toBool();
        };
        return spec;
    }

    QString zentraUserId_;
    QString facebookId_;
    QString googleId_;
    QString country_;
    QString name_;
    bool hasPicture_ = false;
};
