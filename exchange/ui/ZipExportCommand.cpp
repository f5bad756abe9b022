#include "ZipExportCommand.h"

#include "TDocList.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"

using namespace Qt::StringLiterals;

bool SaveDocumentsWithoutPdf(TDM& dm, QWidget* parent, const QDateTime& now)
{
    const TDocListModel& list = dm.qEDO_Docs;
    if (!list.Active() || list.RecordCount() == 0)
        return false;
    dm.Show_Inf_Form(u"Сохранение документов"_s, u"Запуск ..."_s, 0, 5);
    // The worker packs the rows as they are now, whatever the list shows meanwhile.
    QList<TDocument> rows;
    for (int row = 0; row < list.RecordCount(); ++row) {
        TDocument doc;
        if (Get_DocumentInfoFromRow(list.Table(), row, doc))
            rows << doc;
    }
    QString archive = u"Документы и PDF "_s + now.toString(u"yyyyMMdd hhmmss"_s) + u".zip"_s;
    if (!Dialogs::SaveFile(parent, u"Zip-архив|*.zip"_s, u"zip"_s, archive))
        return false;
    // This export makes no print forms, so the answer changes nothing; the question stays as users know it.
    (void)Dialogs::Confirm(parent, u"Выполнить проверку электронных подписей и добавить в PDF документ информацию?"_s);
    return dm.StartExportToZip(rows, archive);
}
