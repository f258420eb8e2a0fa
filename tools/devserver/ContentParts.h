#pragma once

// The pieces installContent() puts together; each adds its own routes, tables and controls.

namespace devserver {

class Server;

void installArchives(Server &server);
void installAbTests(Server &server);
void installReports(Server &server);

} // namespace devserver
