#pragma once

// The pieces installContent() puts together; each adds its own routes, tables and controls.

namespace devserver {

class Server;

void installArchives(Server &server);

} // namespace devserver
