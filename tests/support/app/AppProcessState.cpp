// Linked into every test executable of the app (not kit's or the local server's): what the app's
// libraries remember for the whole process goes back to a first start's before each test.

#include "support/ProcessState.h"

#include "store/MultiLang.h"

namespace {

// The interface language is read once from the data folder's defaults and kept; each test has a
// data folder of its own.
const bool appStateResetRegistered = [] {
    addProcessReset([] {
        MultiLang::resetForNewRun();
        MultiLang::reloadTexts();
    });
    return true;
}();

} // namespace
