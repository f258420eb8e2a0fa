#include "lesson/LessonFailViewController.h"

#include "progress/LearningUnitLog.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"

#include "kit/foundation/Device.h"

void LessonFailViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    view()->setTag(kRootTag);
    view()->setFrame(QRectF(QPointF(0, 0), kit::Device::screenSize()));
    ControllerManager &manager = ControllerManager::sharedManager();
    if (const std::shared_ptr<LearningUnitLog> failed = manager.currentLearningUnitLog()) {
        failed->setFailed(true);
        failed->setFinished(true);
        failed->saveObject();
        UserManager::sharedManager().sendLearningUnitLog(failed);
    }
    manager.setCurrentLearningUnitLog(nullptr);
}
