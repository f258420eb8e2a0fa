/*
 * Carries the texts and the audio name of one word, and derives both equality and hash from its
 * id. Items can therefore be compared and kept in Qt's hashed containers by word, and a subclass
 * can be deleted through a pointer to this class.
 */
#pragma once

#include <QHashFunctions>
#include <QString>

// One learned word or phrase as the review lists show it, in both languages. Its identity is the
// word id alone: items of the same word are equal whatever their texts or subclass.
class TextResourceItem
{
public:
    virtual ~TextResourceItem() = default;

    int wordId() const { return wordId_; }
    // Changes what the item equals and its hash, so do not call it on an item that a hashed
    // container finds by value.
    void setWordId(int wordId) { wordId_ = wordId; }
    QString motherText() const { return motherText_; }
    void setMotherText(const QString &text) { motherText_ = text; }
    QString motherPhonetic() const { return motherPhonetic_; }
    void setMotherPhonetic(const QString &text) { motherPhonetic_ = text; }
    QString targetText() const { return targetText_; }
    void setTargetText(const QString &text) { targetText_ = text; }
    QString targetPhonetic() const { return targetPhonetic_; }
    void setTargetPhonetic(const QString &text) { targetPhonetic_ = text; }
    QString motherCategory() const { return motherCategory_; }
    void setMotherCategory(const QString &text) { motherCategory_ = text; }
    QString targetCategory() const { return targetCategory_; }
    void setTargetCategory(const QString &text) { targetCategory_ = text; }
    QString audioName() const { return audioName_; }
    void setAudioName(const QString &text) { audioName_ = text; }

    // Null is never equal. Two items whose id was not set both hold 0 and count as equal.
    bool isEqual(const TextResourceItem *other) const { return other && (other == this || other->wordId_ == wordId_); }
    bool operator==(const TextResourceItem &other) const { return isEqual(&other); }
    uint hash() const { return uint(wordId_); }

private:
    int wordId_ = 0;
    QString motherText_;
    QString motherPhonetic_;
    QString targetText_;
    QString targetPhonetic_;
    QString motherCategory_;
    QString targetCategory_;
    QString audioName_;
};

// QHash and QSet need equal items to hash alike, so a change to what isEqual compares must be made
// in hash() too.
inline size_t qHash(const TextResourceItem &item, size_t seed = 0) { return ::qHash(item.hash(), seed); }
