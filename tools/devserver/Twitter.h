#pragma once

namespace devserver {

class Server;

// Twitter's status update ("POST /1.1/statuses/update.json", form field "status"), served here so
// that shares never leave 127.0.0.1. Each status is kept in the table "twitter_status" and
// answered 201 with its "id_str". The fault "forbidden" answers 403 as Twitter refuses a status
// (a duplicate, say) and keeps nothing; the transport fault "empty-body" leaves the answer without
// its body.
void installTwitter(Server &server);

} // namespace devserver
