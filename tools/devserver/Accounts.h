#pragma once

namespace devserver {

class Server;

// The account side of the server: guests and their installations, e-mail and social log-ins,
// profile changes and pictures, and the learner's progress (profiles, learning-unit logs,
// completions, time spent) as the account replies carry it. Also names the account of a cookie's
// auth key for the router.
void installAccounts(Server &server);

} // namespace devserver
