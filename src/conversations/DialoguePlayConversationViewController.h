#pragma once

#include "shell/PlaceholderViewController.h"

#include "kit/scrolling/TableViewDataSource.h"

#include <QList>
#include <QString>

namespace kit {
class TableView;
}

// The learner's whole-conversation recordings of earlier app versions (the user table
// dialogue_recorded), for the current target language, opened from the lessons tab. For now a
// list of their names under "SLIDE_MY_RECORDING" with a close button; playback comes later. Main
// thread only.
class DialoguePlayConversationViewController : public PlaceholderViewController, public kit::TableViewDataSource
{
    Q_OBJECT
public:
    DialoguePlayConversationViewController();
    ~DialoguePlayConversationViewController() override;

    void viewDidLoad() override;

    // A recording's name: the file name without its extension, where "a number, a blank and a
    // number" becomes the second number ("Cafe 15 2.m4a" is "Cafe 2").
    static QString getAudioRecordFileName(const QString &path);

    // The ids of the listed rows, read again each time the table counts them.
    QList<int> recordIds() const { return m_convIDList; }
    kit::TableView *tblList() const { return tblList_; }

    int numberOfRowsInSection(kit::TableView *table, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;

private:
    kit::TableView *tblList_ = nullptr;
    QList<int> m_convIDList;
};
