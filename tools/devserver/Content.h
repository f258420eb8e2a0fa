#pragma once

namespace devserver {

class Server;

// The content side of the server: the category and periodic lesson archives of the content
// folder with their checksums, and the brain map's archives.
void installContent(Server &server);

} // namespace devserver
