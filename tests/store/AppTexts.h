#pragma once

#include "store/MultiLang.h"

#include <QString>

// The app's text for a key, in the mother language or in the one given.
inline QString text(const char *key) { return MultiLang::localizedStringForKey(QString::fromLatin1(key)); }
inline QString text(const char *key, qint64 language) { return MultiLang::localizedStringForKey(QString::fromLatin1(key), language); }
