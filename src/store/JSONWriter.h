#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringView>
#include <QVarLengthArray>

// Writes JSON text straight into bytes, value by value, with no QJsonObject or QJsonArray built on
// the way: a request of thousands of records. The text is what QJsonDocument's compact form writes
// for the same values: the same escapes (", \ and the control characters; other text as UTF-8, a
// lone surrogate as \uXXXX) and the same numbers (a whole number up to 2^53 in digits, any other
// in the fewest digits that read back the same, a number that is not finite as null). Members come
// out in the order they are written: a caller that stands in for a QJsonObject writes them in its
// order (ascending keys).
class JSONWriter
{
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // A member's name; its value follows.
    void key(QStringView name);
    // The same for a name written once beforehand (keyText): a record's members, row after row.
    void writtenKey(QByteArrayView text);
    static QByteArray keyText(QStringView name);

    void null();
    void boolean(bool value);
    void integer(qint64 value);
    // As QJsonValue(double) holds and writes it.
    void number(double value);
    // A null string is written as an empty one, as QJsonValue(QString()) is.
    void string(QStringView text);
    void value(const QJsonValue &value);
    void value(const QJsonObject &object);
    void value(const QJsonArray &array);

    // A place in the text to come back to, and going back there: a value found not to be writable
    // half-way is taken back and something else written in its place.
    struct Mark
    {
        qsizetype size = 0;
        qsizetype depth = 0;
        bool written = false;
        bool afterKey = false;
    };
    Mark mark() const;
    void rewind(const Mark &mark);

    // Room for that many more bytes, when the caller knows roughly what is coming.
    void reserve(qsizetype bytes);

    const QByteArray &bytes() const { return out_; }
    QByteArray take();

private:
    // The comma before a value or member that is not the first of its container.
    void beforeValue();
    void open(char bracket);
    void close(char bracket);

    QByteArray out_;
    // Per open container (the outermost level first): whether it holds a value already.
    QVarLengthArray<bool, 16> written_{false};
    bool afterKey_ = false;
};
