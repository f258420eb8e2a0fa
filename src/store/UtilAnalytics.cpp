// Util: the analytics "Bug" events of guards against states that should not occur.

#include "store/Util.h"

#include "kit/services/Analytics.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>

namespace {

// An element of the reported array as text: texts and numbers as they read, lists and maps as
// compact JSON, anything else by its type.
QString describe(const QVariant &element)
{
    // Tested first so that an element holding no value, such as the variant of a null pointer,
    // still takes a place in the joined text.
    if (!element.isValid() || element.isNull())
        return QStringLiteral("null");
    // Containers are picked out before the text conversion below, because a string list also
    // counts as convertible to QString but yields its text only when it holds exactly one entry.
    // As JSON, a list of "a" and "b" reads ["a","b"].
    switch (element.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return QString::fromUtf8(QJsonDocument::fromVariant(element).toJson(QJsonDocument::Compact));
    default:
        break;
    }
    if (element.canConvert<QString>())
        return element.toString();
    // Reached by types without a text conversion, a QRect for instance, which is reported as
    // "QRect".
    return QString::fromLatin1(element.typeName());
}

} // namespace

// Turns the mangled name from typeid into a readable one that includes its namespaces, so a class
// Foo in namespace bar gives "bar::Foo".
QString Util::Reporter::dynamicClassName(const std::type_info &type)
{
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer must be released with
    // std::free and not with delete. When demangling fails, the raw name is used, so the event
    // still names a class.
    const std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? QString::fromUtf8(name.get()) : QString::fromLatin1(type.name());
}

QString Util::getFlurryEventNameFromMethod(const QString &method, const Reporter &reporter)
{
    // Both values go into one arg() call, which substitutes them in a single pass. With chained
    // calls, a "%2" inside the class name would be replaced by the method.
    return QStringLiteral("Bug: %1: %2").arg(reporter.className(), method);
}

void Util::logFlurryEventFromMethod(const QString &method, const Reporter &reporter)
{
    kit::Analytics::shared().logEvent(getFlurryEventNameFromMethod(method, reporter));
}

void Util::logFlurryEventFromMethod(const QString &method, const Reporter &reporter, const QVariantMap &params)
{
    kit::Analytics::shared().logEvent(getFlurryEventNameFromMethod(method, reporter), params);
}

void Util::logFlurryEventFromMethod(const QString &method, const Reporter &reporter, int position)
{
    logFlurryEventFromMethod(method, reporter, QVariantMap{{QStringLiteral("position"), position}});
}

void Util::logFlurryEventFromMethod(const QString &method, const Reporter &reporter, qint64 index,
                                    const std::optional<QVariantList> &array)
{
    logFlurryEventFromMethod(method, reporter, index, array, 1);
}

void Util::logFlurryEventFromMethod(const QString &method, const Reporter &reporter, qint64 index,
                                    const std::optional<QVariantList> &array, int position)
{
    // A null value keeps the "array" key in the event and tells a missing array from an empty one,
    // which joins to an empty text. The count is 0 in both cases.
    QVariant joined = QVariant::fromValue(nullptr);
    if (array) {
        QStringList elements;
        for (const QVariant &element : *array)
            elements << describe(element);
        joined = elements.join(QLatin1Char(','));
    }
    // Index 5 in an array of "a" and "b" at position 2 is sent as index 5, array "a,b", count 2,
    // position 2.
    logFlurryEventFromMethod(method, reporter,
                             QVariantMap{{QStringLiteral("index"), index},
                                         {QStringLiteral("array"), joined},
                                         {QStringLiteral("count"), array ? qint64(array->size()) : qint64(0)},
                                         {QStringLiteral("position"), position}});
}
