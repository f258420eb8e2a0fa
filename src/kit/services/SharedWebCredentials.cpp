/*
 * Answers credential requests from a one-slot offer that the next request empties. State changes
 * happen under the Locker, while completions are queued on the main queue after the lock is
 * released.
 */
#include "kit/services/SharedWebCredentials.h"

#include "kit/foundation/DispatchQueue.h"

#include <utility>

namespace kit {

SharedWebCredentials &SharedWebCredentials::shared()
{
    static SharedWebCredentials credentials;
    return credentials;
}

void SharedWebCredentials::request(const QString &domain,
                                   std::function<void(const std::optional<Credential> &, const QString &)> completion)
{
    std::optional<Credential> offered;
    {
        Locker lock(*this);
        record(QStringLiteral("request"), {domain});
        // The exchange empties the slot in the same locked step that reads it, so two requests
        // cannot both get one offer. It is used up even when the completion is null.
        offered = std::exchange(offered_, std::nullopt);
    }
    if (!completion)
        return;
    if (offered) {
        DispatchQueue::main().async([completion = std::move(completion), credential = *offered] { completion(credential, QString()); });
        return;
    }
    DispatchQueue::main().async([completion = std::move(completion)] {
        completion(std::nullopt, QStringLiteral("No shared web credentials are available on this system."));
    });
}

void SharedWebCredentials::offerAtNextRequest(const Credential &credential)
{
    Locker lock(*this);
    // The Locker comes first because it may run startAfresh(), which would wipe an offer assigned
    // earlier.
    offered_ = credential;
}

} // namespace kit

namespace kit {

void SharedWebCredentials::store(const QString &domain, const Credential &credential, std::function<void(const QString &)> completion)
{
    {
        Locker lock(*this);
        record(QStringLiteral("store"), {domain, credential.account});
    }
    if (completion)
        DispatchQueue::main().async([completion = std::move(completion)] { completion(QString()); });
}

} // namespace kit
