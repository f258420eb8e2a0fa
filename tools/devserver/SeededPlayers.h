#pragma once

namespace devserver {

class Store;

// Writes the seeded players: accounts (seeded = 1) in ten countries, each learning two or three
// target languages, with points and a longest run of learning days for each of the last twelve
// months. The same rows every time: nothing depends on chance or on the day it runs.
void seedPlayers(Store &store);

} // namespace devserver
