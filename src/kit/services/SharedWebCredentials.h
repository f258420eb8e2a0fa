#pragma once

#include "kit/services/ServiceRecord.h"

#include <QString>
#include <functional>
#include <optional>

namespace kit {

// Saved web passwords shared with the app's website: the desktop offers none, so every request is
// recorded and answered, on the main queue, with no credential and an explanation (or with the
// credential a test offered). A store is
// recorded with the domain and the account only: the password never reaches the record or a log.
class SharedWebCredentials : public ServiceRecord
{
public:
    // An account name and password saved for the app's website.
    struct Credential
    {
        QString account;
        QString password;
    };

    static SharedWebCredentials &shared();

    void request(const QString &domain, std::function<void(const std::optional<Credential> &, const QString &error)> completion);
    // The next request is answered with this credential, as a phone would after the learner chose
    // it (tests). Used up by that request.
    void offerAtNextRequest(const Credential &credential);
    // Records "store" with the domain and the account; the completion (may be null) gets a null
    // error on the main queue, never inside the call.
    void store(const QString &domain, const Credential &credential, std::function<void(const QString &error)> completion = nullptr);

private:
    SharedWebCredentials() = default;
    void startAfresh() override { offered_.reset(); }

    std::optional<Credential> offered_;
};

} // namespace kit
