#include "conversations/DialoguePlayConversationViewController.h"

#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/foundation/Device.h"
#include "kit/scrolling/TableView.h"
#include "kit/scrolling/TableViewCell.h"

#include <QRegularExpression>

namespace {
const QString kCellIdentifier = QStringLiteral("DialogueConversationCell");
}

DialoguePlayConversationViewController::DialoguePlayConversationViewController()
    : PlaceholderViewController(QStringLiteral("SLIDE_MY_RECORDING"))
{
}

DialoguePlayConversationViewController::~DialoguePlayConversationViewController()
{
    if (tblList_)
        tblList_->setDataSource(nullptr);
}

void DialoguePlayConversationViewController::viewDidLoad()
{
    PlaceholderViewController::viewDidLoad();
    const QSizeF screen = kit::Device::screenSize();
    tblList_ = new kit::TableView(QRectF(0, 80, screen.width(), screen.height() - 80));
    tblList_->setBackgroundColor(Qt::transparent);
    tblList_->setRowHeight(IOUtilitiesGlobals::isPad() ? 80 : 60);
    tblList_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    tblList_->registerClass<kit::TableViewCell>(kCellIdentifier);
    tblList_->setDataSource(this);
    view()->addSubview(tblList_);
}

QString DialoguePlayConversationViewController::getAudioRecordFileName(const QString &path)
{
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.isEmpty())
        return QString();
    QString name = components.last();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    static const QRegularExpression numbers(QStringLiteral("\\d+ (\\d+)"));
    return name.replace(numbers, QStringLiteral("\\1"));
}

int DialoguePlayConversationViewController::numberOfRowsInSection(kit::TableView *, int)
{
    m_convIDList.clear();
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT id FROM dialogue_recorded WHERE target_language_id = ?"), {MultiLang::getTargetLanguage()}});
    for (const SQLRow &row : rows)
        m_convIDList << row.value(QStringLiteral("id")).toInt();
    return int(m_convIDList.size());
}

kit::TableViewCell *DialoguePlayConversationViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath)
{
    kit::TableViewCell *cell = table->dequeueReusableCellWithIdentifier(kCellIdentifier);
    cell->setBackgroundColor(Qt::transparent);
    QString name;
    if (indexPath.row >= 0 && indexPath.row < m_convIDList.size()) {
        const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
            true, SQLStatement{QStringLiteral("SELECT recorded_audio FROM dialogue_recorded WHERE id = ?"), {m_convIDList.at(indexPath.row)}});
        if (!rows.isEmpty())
            name = getAudioRecordFileName(rows.first().value(QStringLiteral("recorded_audio")));
    }
    cell->setText(name);
    cell->setTextColor(Qt::white);
    return cell;
}
