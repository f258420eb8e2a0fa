#pragma once

// Connects the store to the seams other parts left for it: the recognisers' result cache
// (CacheManager), the recognisers' target language and the record transformers' language names
// (MultiLang), and the store's own answers among the migrations' services. The start-up calls it
// once, before the migrations run; calling it again changes nothing.
class StoreServices
{
public:
    StoreServices() = delete;
    static void install();
};
