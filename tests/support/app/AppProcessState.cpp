// Linked into every test executable of the app (not kit's or the local server's): what the app's
// libraries remember for the whole process goes back to a first start's before each test.

#include "support/ProcessState.h"

#include "store/MultiLang.h"

namespace {

// The interface language is read once from the data folder's defaults, and each language's texts
// once from the resource folders; each test has a data folder of its own, and some set resource
// folders of their own (without the texts, every key then reads as itself).
const bool appStateResetRegistered = [] {
    addProcessReset([] {
        MultiLang::resetForNewRun();
        MultiLang::reloadTexts();
    });
    return true;
}();

} // namespace
