/*
 * Answers the app's account requests: making guests, log-in, sign-up, social sign-in, profile
 * changes, progress uploads, public profiles and pictures. installAccounts binds each path to a
 * handler and gives the router the lookup from auth key to account. The POST handlers run inside
 * withBody, which parses the body, hands them an AccountBook on the server's store and may replace
 * their reply with a 400 or 500. They follow one order: read every member, stop on body problems,
 * collect refusals, then write, and build the reply last from what is stored. The two GET handlers
 * have no body and use an AccountBook directly.
 */
#include "devserver/Accounts.h"

#include "devserver/AccountBook.h"
#include "devserver/Identity.h"
#include "devserver/Server.h"

#include <QRegularExpression>

namespace devserver {

namespace {

using BodyHandler = std::function<Reply(AccountBook &book, const Fields &body, const AccountBody &raw)>;

// Reads the body, runs the handler and turns what went wrong into the reply: 400 with the body's
// problems (and a log line naming the members, never their values), 500 when the store refused a
// write. Either way the router rolls the request back.
Reply withBody(Server &server, const Request &request, const BodyHandler &handler)
{
    QString error;
    // An unreadable body ends here with a single error text. Problems with single members are
    // gathered later, while the handler reads them, so one reply can name several.
    const std::optional<AccountBody> body = readAccountBody(request, &error);
    if (!body) {
        qInfo("devserver: %s: bad request: %s", qPrintable(request.path), qPrintable(error));
        return Reply::error(400, error);
    }
    BodyProblems problems;
    AccountBook book(server.store());
    // Fields writes what it finds wrong into problems, which outlives the call. A handler that
    // stops on a body problem can therefore return an empty Reply, because the check below
    // replaces it.
    const Reply reply = handler(book, Fields(body->object, QString(), problems, &body->lists), *body);
    // Body problems are looked at before store failures, so a request with both gets the 400. The
    // handler's own reply is dropped in either case, even if it reported success.
    if (problems.any()) {
        qInfo("devserver: %s: bad request: %s", qPrintable(request.path), qPrintable(problems.summary()));
        return Reply::errors(400, problems.errors());
    }
    if (book.failed())
        return Reply::error(500, QStringLiteral("the store refused the changes"));
    return reply;
}

// Requests the app sends only with an account's key.
std::optional<Reply> refusedWithoutAccount(const Request &request)
{
    // Account id 0 stands for a request without an account. Handlers that use request.accountId as
    // the account to write to call this before withBody, so such a request is turned down before
    // its body is read.
    if (request.accountId != 0)
        return std::nullopt;
    qInfo("devserver: %s: refused: the request names no account (no auth_key in its cookie)", qPrintable(request.path));
    return Reply::error(401, QStringLiteral("an account's auth key is required"));
}

// The common reply of guest creation, sync, log-in, sign-up and social sign-in. It reads the
// account back from the book, so it must be called after the handler's writes for them to show.
Reply accountReply(AccountBook &book, qint64 account)
{
    return Reply::json({{QStringLiteral("user"), book.userForm(account)}, {QStringLiteral("profiles"), book.profilesForm(account)}});
}

// Refuses a well-formed request for a reason the user can act on. The status is 200, not 4xx, and
// the code sits in an array under the member it concerns, for example "email" with ["not-found"].
// withBody passes such a reply through unchanged, so return it before writing anything.
Reply applicationError(const Request &request, const QString &member, const QString &code)
{
    qInfo("devserver: %s: refused: %s %s", qPrintable(request.path), qPrintable(member), qPrintable(code));
    return Reply::errors(200, {{member, QJsonArray{code}}});
}

bool looksLikeEmail(const QString &address)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(address.trimmed()).hasMatch();
}

// Why a new password is refused; empty when it is fine.
QString passwordProblem(const QString &password, const QString &confirmation)
{
    // Length is tested first, so "abc" confirmed as "abd" gives "too-short", not
    // "confirmation-differs". Six characters are enough; QString counts UTF-16 units, so a
    // character outside the basic plane counts as two.
    if (password.size() < 6)
        return QStringLiteral("too-short");
    if (password != confirmation)
        return QStringLiteral("confirmation-differs");
    return QString();
}

// What any account request may say about the device: the installation it comes from and the time
// zone that names the learner's days.
void noteDevice(AccountBook &book, qint64 account, const Fields &body)
{
    // Both parts are optional, and a missing one records nothing. The zone is nested in the
    // analytics object while the installation id stands at the top level of the body.
    if (const std::optional<Fields> analytics = body.object(QStringLiteral("installation_analytics")))
        if (const std::optional<QString> zone = analytics->text(QStringLiteral("time_zone")))
            book.noteTimeZone(account, *zone);
    if (const std::optional<QString> installation = body.text(QStringLiteral("installation_id")))
        book.noteInstallation(account, *installation);
}

// Collects only the language columns the request names, so a missing language adds no column to
// the later update. The mother language is passed in because sign-up finds it inside "user" while
// the other callers read it from the top level; the target language is at the top level for all of
// them.
QVariantHash languagesOf(const Fields &body, std::optional<qint64> mother)
{
    QVariantHash columns;
    if (mother)
        columns.insert(QStringLiteral("mother_lang"), *mother);
    if (const std::optional<qint64> target = body.integer(QStringLiteral("target_lang")))
        columns.insert(QStringLiteral("target_lang"), *target);
    return columns;
}

// Needs no account, since this request is how the app gets one. An installation whose earlier
// guest can be reused gets that guest again instead of a second one, so a repeated request need
// not leave an orphan behind.
Reply newGuest(Server &server, Request &request)
{
    return withBody(server, request, [&](AccountBook &book, const Fields &body, const AccountBody &) {
        const QString installation = body.text(QStringLiteral("installation_id")).value_or(QString());
        QVariantHash columns = languagesOf(body, body.integer(QStringLiteral("mother_lang")));
        const std::optional<Fields> user = body.object(QStringLiteral("user"));
        if (user) {
            // A guest has no log-in: its e-mail is left to sign-up.
            if (const std::optional<QString> name = user->text(QStringLiteral("name")))
                columns.insert(QStringLiteral("name"), *name);
            // The value is dropped on purpose. The read is there so that a malformed member still
            // counts as a body problem; the unused reads below do the same.
            user->text(QStringLiteral("email"));
        }
        const QList<Fields> profiles = body.objects(QStringLiteral("profiles"));
        body.array(QStringLiteral("bug_reports"));
        body.object(QStringLiteral("data"));
        body.object(QStringLiteral("facebook"));
        // Nothing has been written up to here. Checking now keeps a bad body from creating a
        // guest.
        if (body.problems().any())
            return Reply();

        // 0 means that there is no guest to give again, and only then is one created.
        qint64 guest = book.reusableGuest(installation);
        const bool again = guest != 0;
        if (!again)
            guest = book.createAccount(0, installation);
        // No account was made, so there is nothing to fill in. The empty reply counts on
        // withBody's check of book.failed() to become a 500.
        if (guest == 0)
            return Reply();
        // A reused guest is updated as well, so languages and a name sent with the repeated
        // request still reach it.
        book.update(guest, columns);
        noteDevice(book, guest, body);
        // Read after noteDevice, so a time zone sent with this very request already applies to the
        // profiles stored below.
        const QString zone = book.timeZoneOf(guest);
        for (const Fields &profile : profiles)
            book.storeProfile(guest, profile, zone);
        qInfo("devserver: user/new: guest %lld %s", guest, again ? "given again to its installation (its key was never used)" : "created");
        return accountReply(book, guest);
    });
}

// Works with or without an account: request.accountId is handed on as it is and may be 0. When the
// required "installation" is missing, the success reply below is replaced by withBody's 400.
Reply newInstallation(Server &server, Request &request)
{
    return withBody(server, request, [&](AccountBook &book, const Fields &body, const AccountBody &) {
        const std::optional<Fields> installation = body.object(QStringLiteral("installation"), true);
        if (installation)
            book.storeInstallation(*installation, request.accountId);
        return Reply::json({{QStringLiteral("success"), true}});
    });
}

Reply sync(Server &server, Request &request)
{
    // Has to come first: the handler below uses request.accountId as the account to store into
    // without testing it again.
    if (const std::optional<Reply> refused = refusedWithoutAccount(request))
        return *refused;
    return withBody(server, request, [&](AccountBook &book, const Fields &body, const AccountBody &) {
        const qint64 account = request.accountId;
        body.object(QStringLiteral("user")); // the account's name and e-mail change through the profile update only
        body.array(QStringLiteral("bug_reports"));
        body.object(QStringLiteral("v3_streak"));
        // The app may send profiles under three names. They are joined into one list and stored in
        // this order: "profiles", "v4_profiles", "v46_profiles".
        QList<Fields> profiles = body.objects(QStringLiteral("profiles"));
        profiles << body.objects(QStringLiteral("v4_profiles")) << body.objects(QStringLiteral("v46_profiles"));
        noteDevice(book, account, body);
        // The zone must be noted before it is read back here, or the profiles would be stored by
        // the zone known before this sync.
        const QString zone = book.timeZoneOf(account);
        for (const Fields &profile : profiles)
            book.storeProfile(account, profile, zone);
        qInfo("devserver: user/sync: account %lld, %d profiles", account, int(profiles.size()));
        return accountReply(book, account);
    });
}

// Log-in looks up the e-mail, checks the password and only then touches the account. The reply
// carries the account that was logged in to, not the one the request came with.
Reply logIn(Server &server, Request &request)
{
    return withBody(server, request, [&](AccountBook &book, const Fields &body, const AccountBody &) {
        const std::optional<QString> email = body.text(QStringLiteral("email"), true);
        const std::optional<QString> password = body.text(QStringLiteral("password"), true);
        body.object(QStringLiteral("installation_analytics"));
        // Guards the dereferences below: a missing e-mail or password has been noted as a problem,
        // and its optional is empty.
        if (body.problems().any())
            return Reply();
        const qint64 account = book.accountWithEmail(*email);
        if (account == 0)
            return applicationError(request, QStringLiteral("email"), QStringLiteral("not-found"));
        if (!book.checkPassword(account, *password))
            return applicationError(request, QStringLiteral("password"), QStringLiteral("incorrect"));
        // The request may still carry the key of the device's guest. State 0 marks a guest, and
        // only a guest is merged: guest 7 logging in to account 3 has its progress moved into 3,
        // while a registered account 5 doing the same is left as it is. The id test keeps an
        // account from being merged into itself.
        const std::optional<AccountBook::Account> current = book.account(request.accountId);
        const bool merged = current && current->state == 0 && current->id != account;
        if (merged)
            book.mergeGuest(current->id, account);
        // Uses the account logged in to, so the installation and time zone are noted for it and
        // not for the guest just merged.
        noteDevice(book, account, body);
        qInfo("devserver: user/login: account %lld logged in%s", account, merged ? ", its guest's progress merged in" : "");
        return accountReply(book, account);
    });
}

// Registers an e-mail account, either by turning the device's guest into it or by creating a new
// one. Personal details come in "user", the log-in in "native", languages and difficulty at the
// top level.
Reply signUp(Server &server, Request &request)
{
    return withBody(server, request, [&](AccountBook &book, const Fields &body, const AccountBody &raw) {
        const std::optional<Fields> user = body.object(QStringLiteral("user"), true);
        const std::optional<Fields> native = body.object(QStringLiteral("native"), true);
        // When an enclosing object is missing, its members stay empty and add no problems of their
        // own. The missing required object is itself a problem, so the check below returns before
        // email, password or confirmation is dereferenced.
        const std::optional<QString> name = user ? user->text(QStringLiteral("name")) : std::nullopt;
        const std::optional<qint64> mother = user ? user->integer(QStringLiteral("mother_lang")) : std::nullopt;
        const std::optional<QString> email = native ? native->text(QStringLiteral("email"), true) : std::nullopt;
        const std::optional<QString> password = native ? native->text(QStringLiteral("password"), true) : std::nullopt;
        const std::optional<QString> confirmation = native ? native->text(QStringLiteral("passwordConfirmation"), true) : std::nullopt;
        const std::optional<qint64> difficulty = body.integer(QStringLiteral("difficulty"));
        const QVariantHash languages = languagesOf(body, mother);
        body.object(QStringLiteral("facebook"));
        if (body.problems().any())
            return Reply();

        const std::optional<AccountBook::Account> current = book.account(request.accountId);
        // Only a guest is converted. A request carrying a registered account's key creates a
        // separate account and leaves that one alone.
        const bool fromGuest = current && current->state == 0;
        QJsonObject refused;
        // The e-mail is searched only when it is well formed, so it gets one code at most. The
        // guest being converted is left out of the search and cannot block its own address.
        if (!looksLikeEmail(*email))
            refused.insert(QStringLiteral("email"), QJsonArray{QStringLiteral("invalid")});
        else if (book.accountWithEmail(*email, fromGuest ? current->id : 0) != 0)
            refused.insert(QStringLiteral("email"), QJsonArray{QStringLiteral("taken")});
        // Checked whatever the e-mail's result, so the app can show both refusals from one reply.
        if (const QString problem = passwordProblem(*password, *confirmation); !problem.isEmpty())
            refused.insert(QStringLiteral("password"), QJsonArray{problem});
        // Refusals go out as 200, which withBody does not treat as a failure, so they have to be
        // settled before the first write below.
        if (!refused.isEmpty()) {
            qInfo("devserver: user/signup: refused: %s", qPrintable(QStringList(refused.keys()).join(QStringLiteral(", "))));
            return Reply::errors(200, refused);
        }

        // The guest on the device becomes the account, with everything it did.
        const qint64 account = fromGuest ? current->id : book.createAccount(1, body.text(QStringLiteral("installation_id")).value_or(QString()));
        if (account == 0)
            return Reply();
        QVariantHash columns = languages;
        // A newly created account was already given state 1, but a converted guest still has 0 and
        // would go on counting as a guest, open to merging at the next log-in.
        columns.insert(QStringLiteral("state"), 1);
        columns.insert(QStringLiteral("email"), email->trimmed());
        // Holds the account's own id as text, so account 42 gets "42". updateProfile sets the same
        // value and returns it as "n".
        columns.insert(QStringLiteral("native"), QString::number(account));
        if (name && !name->trimmed().isEmpty())
            columns.insert(QStringLiteral("name"), name->trimmed());
        book.update(account, columns);
        book.setPassword(account, *password);
        if (!raw.picture.isEmpty())
            book.setPicture(account, raw.picture);
        noteDevice(book, account, body);
        // A learning profile is ensured only when a target language was sent; without a difficulty
        // it gets 1.
        if (languages.contains(QStringLiteral("target_lang")))
            book.ensureProfile(account, languages.value(QStringLiteral("target_lang")).toLongLong(), difficulty.value_or(1));
        qInfo("devserver: user/signup: account %lld registered%s", account, fromGuest ? " from its guest" : "");
        return accountReply(book, account);
    });
}

// Changes name, e-mail, password and picture of the request's account in one go. Refusals are
// collected first, so one refused part leaves the others unapplied too.
Reply updateProfile(Server &server, Request &request)
{
    if (const std::optional<Reply> refused = refusedWithoutAccount(request))
        return *refused;
    return withBody(server, request, [&](AccountBook &book, const Fields &body, const AccountBody &raw) {
        const qint64 account = request.accountId;
        const std::optional<QString> name = body.text(QStringLiteral("name"));
        const std::optional<QString> email = body.text(QStringLiteral("email"));
        body.text(QStringLiteral("installation_id"));
        const std::optional<Fields> setupNative = body.object(QStringLiteral("setupNative"));
        const std::optional<Fields> updatePassword = body.object(QStringLiteral("updatePassword"));
        // Serves both as the member to read and, further down, as the key of a refused new
        // password.
        const QString newKey = QStringLiteral("password");
        const QString confirmationKey = QStringLiteral("passwordConfirmation");
        std::optional<QString> nativeEmail, newPassword, confirmation, oldPassword;
        // One of the two password forms is used. If both are sent, "setupNative" wins and the
        // members of "updatePassword" are not read. oldPassword stays empty for "setupNative",
        // which is meant for an account without a password.
        if (setupNative) {
            nativeEmail = setupNative->text(QStringLiteral("email"), true);
            newPassword = setupNative->text(newKey, true);
            confirmation = setupNative->text(confirmationKey, true);
        } else if (updatePassword) {
            oldPassword = updatePassword->text(QStringLiteral("oldPassword"), true);
            newPassword = updatePassword->text(newKey, true);
            confirmation = updatePassword->text(confirmationKey, true);
        }
        if (body.problems().any())
            return Reply();

        // The request named an account, but the book may no longer hold it. current is
        // dereferenced below, so this has to stop here.
        const std::optional<AccountBook::Account> current = book.account(account);
        if (!current)
            return Reply::error(500, QStringLiteral("the account is gone"));
        QJsonObject refused;
        QVariantHash columns;
        // Runs up to twice, for "email" and for the address in "setupNative". If both are valid
        // the later one replaces the column; a refusal from the first call stays and stops the
        // update. The account itself is left out of the search, so sending its present address
        // again is not "taken".
        const auto changeEmail = [&](const QString &address) {
            if (!looksLikeEmail(address))
                refused.insert(QStringLiteral("email"), QJsonArray{QStringLiteral("invalid")});
            else if (book.accountWithEmail(address, account) != 0)
                refused.insert(QStringLiteral("email"), QJsonArray{QStringLiteral("taken")});
            else
                columns.insert(QStringLiteral("email"), address.trimmed());
        };
        if (name && !name->trimmed().isEmpty())
            columns.insert(QStringLiteral("name"), name->trimmed());
        if (email)
            changeEmail(*email);
        if (setupNative) {
            // An account that has a password must go through "updatePassword", which asks for the
            // old one. The columns filled below do no harm then, because the refusal returns
            // before the update.
            if (current->hasPassword)
                refused.insert(QStringLiteral("setupNative"), QJsonArray{QStringLiteral("exists")});
            changeEmail(*nativeEmail);
            columns.insert(QStringLiteral("native"), QString::number(account));
        }
        if (oldPassword && !book.checkPassword(account, *oldPassword))
            refused.insert(QStringLiteral("oldPassword"), QJsonArray{QStringLiteral("incorrect")});
        // confirmation is filled wherever newPassword is, and a missing one was caught by the
        // problems check, so it can be dereferenced here.
        if (newPassword)
            if (const QString problem = passwordProblem(*newPassword, *confirmation); !problem.isEmpty())
                refused.insert(newKey, QJsonArray{problem});
        if (!refused.isEmpty()) {
            qInfo("devserver: settings/update-profile: refused: %s", qPrintable(QStringList(refused.keys()).join(QStringLiteral(", "))));
            return Reply::errors(200, refused);
        }

        book.update(account, columns);
        if (newPassword)
            book.setPassword(account, *newPassword);
        if (!raw.picture.isEmpty())
            book.setPicture(account, raw.picture);
        // Read back after the writes, so the reply shows the stored values, including those the
        // request did not change.
        const QJsonObject user = book.userForm(account);
        QJsonObject success{{QStringLiteral("account"), QJsonObject{{QStringLiteral("n"), user.value(QStringLiteral("native"))}}},
                            {QStringLiteral("name"), user.value(QStringLiteral("name"))},
                            {QStringLiteral("email"), user.value(QStringLiteral("email"))},
                            {QStringLiteral("accountEmail"), user.value(QStringLiteral("email"))}};
        // The app takes a present "picture" as a picture to show.
        if (user.value(QStringLiteral("picture")).toBool())
            success.insert(QStringLiteral("picture"), true);
        // Logs the names of the changed columns, not their values, and says of password and
        // picture only that they changed.
        qInfo("devserver: settings/update-profile: account %lld updated (%s%s%s)", account,
              qPrintable(QStringList(columns.keys()).join(QStringLiteral(", "))), newPassword ? ", password" : "",
              raw.picture.isEmpty() ? "" : ", picture");
        return Reply::json({{QStringLiteral("success"), success}, {QStringLiteral("user"), user}});
    });
}

// Only checks that the e-mail belongs to an account and reports success. No mail is sent and the
// stored password stays as it is; the log line says what would happen.
Reply resetPassword(Server &server, Request &request)
{
    return withBody(server, request, [&](AccountBook &book, const Fields &body, const AccountBody &) {
        const std::optional<QString> email = body.text(QStringLiteral("email"), true);
        if (!email)
            return Reply();
        const qint64 account = book.accountWithEmail(*email);
        if (account == 0)
            return applicationError(request, QStringLiteral("email"), QStringLiteral("not-found"));
        qInfo("devserver: user/reset-password: a new password would be mailed to account %lld", account);
        return Reply::json({{QStringLiteral("success"), true}});
    });
}

// Sign-in ("signin-fb", "signin-g") and connection ("connect-fb", "connect-g") with an identity
// of the identity provider, named by the token (or code) it gave the app.
Reply social(Server &server, Request &request, const QString &provider, bool connect)
{
    // Connecting adds an identity to an existing account, so it needs one. Signing in works
    // without, because it can find or create the account.
    if (connect)
        if (const std::optional<Reply> refused = refusedWithoutAccount(request))
            return *refused;
    return withBody(server, request, [&](AccountBook &book, const Fields &body, const AccountBody &) {
        // The code's member name depends on the provider, and it is also the key under which an
        // unknown code is refused.
        const QString codeKey = provider == QLatin1String("google") ? QStringLiteral("google_auth_code") : QStringLiteral("facebook_auth_code");
        const std::optional<QString> code = body.text(codeKey, true);
        const QVariantHash languages = languagesOf(body, body.integer(QStringLiteral("mother_lang")));
        const std::optional<qint64> difficulty = body.integer(QStringLiteral("difficulty"));
        body.object(QStringLiteral("installation_analytics"));
        if (body.problems().any())
            return Reply();
        const std::optional<Identity> identity = identityOfToken(server.store(), provider, *code);
        if (!identity)
            return applicationError(request, codeKey, QStringLiteral("unknown"));

        // Account already tied to this identity, 0 if there is none. Together with connect it
        // picks one of three paths below: connect to the current account, sign in to the linked
        // one, or register.
        const qint64 linked = book.accountWithIdentity(provider, identity->id);
        const std::optional<AccountBook::Account> current = book.account(request.accountId);
        qint64 account = 0;
        QString how;
        if (connect && !current)
            return Reply::error(500, QStringLiteral("the account is gone"));
        if (connect) {
            // An identity belongs to one account. If it is linked to 3, connecting it from 5 is
            // refused as "taken", while connecting it again from 3 passes.
            if (linked != 0 && linked != current->id)
                return applicationError(request, provider, QStringLiteral("taken"));
            account = current->id;
            // State 1 also turns a guest into a registered account, since it can now be reached
            // through its identity.
            book.update(account, {{AccountBook::identityColumn(provider), identity->id}, {QStringLiteral("state"), 1}});
            how = QStringLiteral("connected");
        } else if (linked != 0) {
            account = linked;
            // The same merge rule as in logIn: only a guest, and only into a different account.
            const bool merged = current && current->state == 0 && current->id != linked;
            if (merged)
                book.mergeGuest(current->id, linked);
            how = merged ? QStringLiteral("signed in, its guest's progress merged in") : QStringLiteral("signed in");
        } else {
            // A first sign-in: the guest on the device becomes the account.
            const bool fromGuest = current && current->state == 0;
            account = fromGuest ? current->id : book.createAccount(1, body.text(QStringLiteral("installation_id")).value_or(QString()));
            if (account == 0)
                return Reply();
            // Read again after a possible creation, so a converted guest and a new account are
            // treated alike: the provider's name and e-mail fill empty fields and do not overwrite
            // what the learner already has.
            const std::optional<AccountBook::Account> taken = book.account(account);
            QVariantHash columns = languages;
            columns.insert(AccountBook::identityColumn(provider), identity->id);
            columns.insert(QStringLiteral("state"), 1);
            if (taken && taken->name.isEmpty() && !identity->name.isEmpty())
                columns.insert(QStringLiteral("name"), identity->name);
            // An address that is malformed or belongs to another account is left out instead of
            // refusing the sign-in, as the identity alone is enough to sign in.
            if (taken && taken->email.isEmpty() && looksLikeEmail(identity->email) && book.accountWithEmail(identity->email, account) == 0)
                columns.insert(QStringLiteral("email"), identity->email);
            book.update(account, columns);
            how = fromGuest ? QStringLiteral("registered from its guest") : QStringLiteral("registered");
        }
        // Left out for connecting, which links an identity and does not start a language. On both
        // sign-in paths a named target language gets its profile.
        if (!connect && languages.contains(QStringLiteral("target_lang")))
            book.ensureProfile(account, languages.value(QStringLiteral("target_lang")).toLongLong(), difficulty.value_or(1));
        noteDevice(book, account, body);
        qInfo("devserver: %s: account %lld %s with %s", qPrintable(request.path), account, qPrintable(how), qPrintable(provider));
        return accountReply(book, account);
    });
}

Reply addLog(Server &server, Request &request)
{
    if (const std::optional<Reply> refused = refusedWithoutAccount(request))
        return *refused;
    return withBody(server, request, [&](AccountBook &book, const Fields &body, const AccountBody &raw) {
        const qint64 account = request.accountId;
        // The raw object is asked because a missing list must be told apart from an empty one: no
        // "logs" gives a 400, while "logs": [] is accepted and stores nothing.
        if (!raw.object.contains(QStringLiteral("logs")))
            body.problems().add(QStringLiteral("logs"), QStringLiteral("missing"));
        const QList<Fields> logs = body.objects(QStringLiteral("logs"));
        const std::optional<QString> zone = body.text(QStringLiteral("timezone"));
        noteDevice(book, account, body);
        // Comes after noteDevice, so the top-level "timezone" is noted last when the analytics
        // object names a zone too.
        if (zone)
            book.noteTimeZone(account, *zone);
        // The request's own zone if it has one, otherwise the account's, which noteDevice may just
        // have set.
        const QString logZone = zone.value_or(book.timeZoneOf(account));
        for (const Fields &log : logs)
            book.storeLog(account, log, std::nullopt, logZone);
        qInfo("devserver: user/progress/add-log: account %lld, %d logs", account, int(logs.size()));
        return Reply::json({{QStringLiteral("success"), true}});
    });
}

// Needs no account, but passes request.accountId on, which is 0 for a caller without a key.
// Without "target" the language stays empty; a "target" that is present must be a whole number, so
// "target=abc" and "target=" both get a 400.
Reply publicProfile(Server &server, Request &request)
{
    std::optional<qint64> language;
    if (request.query.hasQueryItem(QStringLiteral("target"))) {
        bool ok = false;
        language = request.query.queryItemValue(QStringLiteral("target")).toLongLong(&ok);
        if (!ok) {
            qInfo("devserver: %s: bad request: target: wrong type", qPrintable(request.path));
            return Reply::errors(400, {{QStringLiteral("target"), QJsonArray{QStringLiteral("wrong type")}}});
        }
    }
    AccountBook book(server.store());
    const std::optional<QJsonObject> user = book.publicProfile(request.captures.value(0), language, request.accountId);
    if (!user) {
        qInfo("devserver: %s: no such account", qPrintable(request.path));
        return Reply::notFound();
    }
    return Reply::json({{QStringLiteral("user"), *user}});
}

Reply profilePicture(Server &server, Request &request)
{
    // Asked before the book is opened, so a test can make a stored picture look missing by setting
    // the fault on this path.
    if (server.faults().take(request.path, QStringLiteral("missing-picture"))) {
        qInfo("devserver: %s: answered as missing (missing-picture fault)", qPrintable(request.path));
        return Reply::notFound();
    }
    AccountBook book(server.store());
    const std::optional<QByteArray> jpeg = book.picture(request.captures.value(0));
    if (!jpeg)
        return Reply::notFound();
    return Reply::bytes(*jpeg, "image/jpeg");
}

} // namespace

// Call once while setting the server up. The routes and the account lookup keep a reference to
// server, so it must outlive the router's use of them.
void installAccounts(Server &server)
{
    server.store().addSchema(AccountBook::schema());
    // Turns a cookie's auth key into an account id. The handlers above rely on it for
    // request.accountId.
    server.router().setAccountLookup([&server](const QString &authKey) { return AccountBook::accountOfKey(server.store(), authKey); });

    Router &router = server.router();
    const auto post = [&](const QString &endpoint, std::function<Reply(Server &, Request &)> handler) {
        // Open access leaves the account check to the handlers, as guest creation, log-in and
        // sign-up must work without one. The handler is moved into the stored lambda because the
        // parameter is gone once post returns.
        router.add("POST", QStringLiteral("/v1/ios/") + endpoint, Access::Open,
                   [&server, handler = std::move(handler)](Request &request) { return handler(server, request); });
    };
    post(QStringLiteral("user/new"), newGuest);
    post(QStringLiteral("user/new-installation"), newInstallation);
    post(QStringLiteral("user/sync"), sync);
    post(QStringLiteral("user/login"), logIn);
    post(QStringLiteral("user/signup"), signUp);
    post(QStringLiteral("settings/update-profile"), updateProfile);
    post(QStringLiteral("user/reset-password"), resetPassword);
    post(QStringLiteral("user/progress/add-log"), addLog);
    for (const auto &[endpoint, provider, connect] : {std::tuple{"user/signin-fb", "facebook", false}, std::tuple{"user/connect-fb", "facebook", true},
                                                      std::tuple{"user/signin-g", "google", false}, std::tuple{"user/connect-g", "google", true}}) {
        // Copied into plain variables because lambdas cannot capture structured bindings before
        // C++20. The copies also keep the route independent of the loop's temporary list.
        const QString name = QString::fromLatin1(provider);
        const bool connecting = connect;
        post(QString::fromLatin1(endpoint), [name, connecting](Server &s, Request &request) { return social(s, request, name, connecting); });
    }
    router.add("GET", QStringLiteral("/v1/ios/user/profiles/{muid}"), Access::Open,
               [&server](Request &request) { return publicProfile(server, request); });
    router.add("GET", QStringLiteral("/zentra-images/profile-pics/{muid}"), Access::Open,
               [&server](Request &request) { return profilePicture(server, request); });
}

} // namespace devserver
