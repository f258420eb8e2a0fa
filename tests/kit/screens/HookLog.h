/*
 * Overrides the hooks of a view controller so that they append text to a list owned by the caller.
 * Controllers given the same list interleave their entries in call order; an animated appearance
 * is marked "(animated)", and layout passes are recorded on request.
 */
#pragma once

// A controller that writes every hook it hears into a shared log, "name.hook" per line, so a test
// compares the order of hooks across controllers.

#include "kit/views/View.h"
#include "kit/screens/ViewController.h"

#include <QString>
#include <QStringList>
#include <memory>

class LoggingController : public kit::ViewController
{
public:
    // The list is kept by reference and must outlive the controller, whose destructor writes to it
    // as well. The title is set from the member because the parameter has already been moved from.
    LoggingController(QString name, QStringList &log) : name_(std::move(name)), log_(log) { setTitle(name_); }
    ~LoggingController() override { log_ << name_ + ".destroyed"; }

    static std::shared_ptr<LoggingController> make(const QString &name, QStringList &log)
    {
        return std::make_shared<LoggingController>(name, log);
    }

    // Off by default, as layout entries would otherwise fall between the hooks that most tests
    // compare.
    bool logLayout = false;

    void viewDidLoad() override { log_ << name_ + ".viewDidLoad"; }
    void viewWillAppear(bool animated) override { log_ << name_ + ".viewWillAppear" + flag(animated); }
    void viewDidAppear(bool animated) override { log_ << name_ + ".viewDidAppear" + flag(animated); }
    void viewWillDisappear(bool animated) override { log_ << name_ + ".viewWillDisappear" + flag(animated); }
    void viewDidDisappear(bool animated) override { log_ << name_ + ".viewDidDisappear" + flag(animated); }
    void viewWillLayoutSubviews() override
    {
        if (logLayout)
            log_ << name_ + ".viewWillLayoutSubviews";
    }
    void viewDidLayoutSubviews() override
    {
        if (logLayout)
            log_ << name_ + ".viewDidLayoutSubviews";
    }
    void willMoveToParentViewController(kit::ViewController *parent) override
    {
        log_ << name_ + ".willMoveToParent(" + nameOf(parent) + ")";
    }
    void didMoveToParentViewController(kit::ViewController *parent) override
    {
        log_ << name_ + ".didMoveToParent(" + nameOf(parent) + ")";
    }
    void didReceiveMemoryWarning() override { log_ << name_ + ".didReceiveMemoryWarning"; }

    // Uses the title, so a parent that is not a LoggingController shows up by name once it has
    // one; null stands for removal from a parent.
    static QString nameOf(kit::ViewController *c) { return c ? c->title() : QStringLiteral("null"); }

private:
    static QString flag(bool animated) { return animated ? QStringLiteral("(animated)") : QString(); }
    QString name_;
    QStringList &log_;
};
