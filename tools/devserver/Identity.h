#pragma once

#include <QString>
#include <optional>

namespace devserver {

class Server;
class Store;

// The outside identity services the app signs in with, served here so that nothing leaves
// 127.0.0.1: an OAuth2 provider (authorization code with PKCE) for "facebook" and "google"
// (/oauth/<provider>/authorize and /token), Google's user info (GET /oauth/google/userinfo with
// the access token as a Bearer credential: {"sub", "name", "email"}, "email" only when the
// identity shares one), the Facebook graph calls (me, pictures, feed and video posts) and the
// Google people look-up.
//
// Every access token it issues is a row of identity_token (provider, token, identity_id, email,
// name, picture, scope, expires_at); the app's social sign-in reads it to learn whose token it was
// handed. The control action "identity-next" sets who the next authorization signs in ({"provider",
// "answer": "allow", "id", "email", "name", "picture", "scope"}: "scope", space separated, names
// the scopes the learner grants of those asked, all of them without it), or that it is denied
// ({"provider", "answer": "deny"}).
void installIdentity(Server &server);

// Who signs in with a provider.
struct Identity
{
    QString id;
    QString email;   // empty: the identity shares none
    QString name;
    QString picture; // absolute URL of its own picture; empty: the generated one
};

// The identity an access token of the provider ("facebook" or "google") stands for; nullopt when
// the token is unknown, of another provider or expired.
std::optional<Identity> identityOfToken(Store &store, const QString &provider, const QString &token);

} // namespace devserver
