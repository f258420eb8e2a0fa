#pragma once

#include <QObject>
#include <QPointer>

// A delegate that is not owned. When it is a QObject, it reads as null once destroyed; a plain
// object cannot be tracked and must outlive the holder.
template <class T>
class WeakDelegate
{
public:
    T *get() const { return isObject_ && !object_ ? nullptr : delegate_; }
    void set(T *delegate)
    {
        delegate_ = delegate;
        object_ = dynamic_cast<QObject *>(delegate);
        isObject_ = object_ != nullptr;
    }

private:
    T *delegate_ = nullptr;
    QPointer<QObject> object_;
    bool isObject_ = false;
};
