#include "toolkit/views/ViewControllerIOUtilities.h"

#include "kit/views/View.h"

namespace IOUtilities {

void empty(kit::ViewController *controller)
{
    // A copy: each removal changes the parent's list.
    const std::vector<kit::ViewController::Ptr> children = controller->childViewControllers();
    for (const kit::ViewController::Ptr &child : children) {
        if (kit::View *view = child->viewIfLoaded())
            view->removeFromSuperview();
        child->removeFromParentViewController();
    }
}

} // namespace IOUtilities
