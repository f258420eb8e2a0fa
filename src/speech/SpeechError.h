#pragma once

#include <QString>
#include <QVariantMap>

// An error a recogniser reports: a domain naming what failed, a small code within it, a readable
// message and any extra information.
struct SpeechError
{
    QString domain;
    int code = 0;
    QString message;
    QVariantMap userInfo;
};
