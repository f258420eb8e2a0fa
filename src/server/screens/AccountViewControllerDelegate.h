#pragma once

// What the screen that opened the account screen hears when the learner has logged in or signed
// up there (main thread).
class AccountViewControllerDelegate
{
public:
    virtual ~AccountViewControllerDelegate() = default;
    virtual void didLogIn() = 0;
    virtual void didSignUp() = 0;
};
