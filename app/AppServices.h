#pragma once

// The composition root: connects each subsystem to the seams the lower ones left for it. The
// store's record tables get the record classes of the server client, the progress, the
// conversations and the periodic lessons; the recognisers get the current target language and the
// record transformers the language names (from MultiLang); the migrations get their answers from
// the store and the server client; a change of the mother language rebuilds the search index. The start-up calls it once, before the migrations run; calling
// it again changes nothing.
class AppServices
{
public:
    AppServices() = delete;
    static void install();
    // Only the record classes of the user database's tables (the first step of install()).
    static void registerRecordClasses();
};
