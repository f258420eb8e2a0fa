#pragma once

#include "store/PhraseItem.h"
#include "store/TextResourceItem.h"

#include <QList>

// A learned verb in the review lists: its word id is the first id of the verb's block of forms,
// its categories hold the verb's name in both languages, and each tense lists the forms shown
// (seven per tense in the course's blocks).
class VerbItem : public TextResourceItem
{
public:
    const QList<PhraseItem> &presentPhraseItems() const { return present_; }
    void setPresentPhraseItems(const QList<PhraseItem> &items) { present_ = items; }
    const QList<PhraseItem> &pastPhraseItems() const { return past_; }
    void setPastPhraseItems(const QList<PhraseItem> &items) { past_ = items; }
    const QList<PhraseItem> &futurePhraseItems() const { return future_; }
    void setFuturePhraseItems(const QList<PhraseItem> &items) { future_ = items; }

private:
    QList<PhraseItem> present_;
    QList<PhraseItem> past_;
    QList<PhraseItem> future_;
};
