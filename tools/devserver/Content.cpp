#include "devserver/Content.h"

#include "devserver/ContentParts.h"
#include "devserver/Server.h"

namespace devserver {

void installContent(Server &server) { installArchives(server); }

} // namespace devserver
