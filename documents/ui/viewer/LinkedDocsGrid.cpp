/*
 * Builds and fills the table of linked documents, carries the loaded rows from a worker to the
 * main thread, opens a row in a viewer and reports how an archive job ended. RunLoad turns the
 * loader's data set into bytes inside a QVariant, TakeLoaded turns those bytes back into a data
 * set, and Fill puts that set into the grid made by Create. Fill stores the GUID and file name on
 * the name cell, where GuidAt and FileNameAt read them for OpenCurrentRow. The functions keep no
 * state between calls: what they need comes in as arguments or sits in the grid's items.
 */
#include "LinkedDocsGrid.h"

#include "ClientDataSet.h"
#include "DocKinds.h"
#include "IDocumentQueries.h"
#include "IOwnParticipants.h"
#include "IUserNotices.h"
#include "IViewerRoads.h"
#include "LinkedDocsZipJob.h"
#include "ProgramServices.h"
#include "TDocumentStore.h"
#include "Unit_Dialogs.h"
#include "Unit_Shell.h"

#include <QDateTime>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace LinkedDocsGrid {

namespace {

// The kind of a document at a glance.
QIcon TypeIcon(DocKind type)
{
    // One badge per icon family; several document kinds may share a family, because the lookup
    // below compares the icon of the kind and not the kind itself.
    struct Family
    {
        DocKinds::Icon icon;
        const char16_t* letter;
        QColor colour;
    };
    static const Family families[] = {
        {DocKinds::Icon::Invoice, u"С", QColor(0x5a, 0x6e, 0x8c)},
        {DocKinds::Icon::Upd, u"У", QColor(0x2f, 0x6f, 0xb5)},
        {DocKinds::Icon::Ukd, u"К", QColor(0x7a, 0x4a, 0xb0)},
        {DocKinds::Icon::Act, u"А", QColor(0x2e, 0x8b, 0x57)},
        {DocKinds::Icon::Torg, u"Т", QColor(0xb5, 0x6a, 0x1f)},
        {DocKinds::Icon::Notice, u"И", QColor(0xc0, 0x39, 0x2b)},
        {DocKinds::Icon::Signature, u"П", QColor(0x60, 0x60, 0x60)},
        {DocKinds::Icon::Informal, u"Ф", QColor(0x8a, 0x8a, 0x2a)},
    };
    // A kind whose icon is not in the table falls through the loop and gets a null icon, so its
    // cell stays blank.
    for (const Family& f : families) {
        if (f.icon != DocKinds::IconOf(type))
            continue;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(f.colour);
        // The half-pixel inset leaves room for the antialiased edge: the shape spans 0.5 to 15.5
        // in a 16-pixel square and is not cut off at the border.
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        // Text is drawn with the pen, which was switched off for the shape, so it has to be set
        // again before the letter.
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf16(f.letter));
        return QIcon(pixmap);
    }
    return {};
}

// A send time sorts by the moment, not by its "dd.MM.yyyy" text.
class MomentItem : public QTableWidgetItem
{
public:
    explicit MomentItem(const QDateTime& moment)
        : QTableWidgetItem(moment.isValid() ? moment.toString(u"dd.MM.yyyy hh:mm:ss"_s) : QString())
    {
        // The moment itself is kept beside the text for operator<. As text, "02.01.2025" would
        // sort before "31.12.2024", although it is the later day.
        setData(Qt::UserRole, moment);
    }
    bool operator<(const QTableWidgetItem& other) const override
    {
        return data(Qt::UserRole).toDateTime() < other.data(Qt::UserRole).toDateTime();
    }
};

} // namespace

QTableWidget* Create(QWidget* parent)
{
    // The six columns match the indexes that Fill writes, and column 1 also carries the row's
    // hidden data. Reordering them means changing Fill, GuidAt and FileNameAt together.
    auto* grid = new QTableWidget(0, 6, parent);
    grid->setObjectName(u"DBGridEh1"_s);
    grid->setHorizontalHeaderLabels(
        {QString(), u"Документ"_s, u"Отправлен"_s, u"Отправитель"_s, u"Получатель"_s, u"Исходный документ"_s});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->resizeSection(0, 30);
    grid->horizontalHeader()->resizeSection(1, 320);
    grid->horizontalHeader()->resizeSection(2, 140);
    grid->horizontalHeader()->resizeSection(3, 200);
    grid->horizontalHeader()->resizeSection(4, 200);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void Fill(QTableWidget* grid, ClientDataSet& linked)
{
    // Sorting is off while the rows are written. With it on, setting a cell of the sorted column
    // could move the row at once, and the remaining cells of that record would land in another
    // row.
    const bool sorting = grid->isSortingEnabled();
    grid->setSortingEnabled(false);
    grid->setRowCount(0);
    if (!linked.Active()) {
        grid->setSortingEnabled(sorting);
        return;
    }
    // The rows are made before the loop because setItem needs an existing row. The loop then walks
    // the data set's own cursor, which ends up past the last record.
    grid->setRowCount(linked.RecordCount());
    linked.First();
    for (int r = 0; !linked.Eof(); ++r, linked.Next()) {
        auto* icon = new QTableWidgetItem();
        icon->setIcon(TypeIcon(DocKind::FromStored(linked.FieldByName(u"ID_IMAGE"_s).AsInteger())));
        grid->setItem(r, 0, icon);
        auto* name = new QTableWidgetItem(linked.FieldByName(u"DOCNAME"_s).AsString());
        // The hidden values belong to the item, so they move with the row when the user sorts, and
        // a grid row need not match the record's position in the data set.
        name->setData(Qt::UserRole, linked.FieldByName(u"FILEGUID"_s).AsString());
        name->setData(Qt::UserRole + 1, linked.FieldByName(u"FILENAME"_s).AsString());
        grid->setItem(r, 1, name);
        grid->setItem(r, 2, new MomentItem(linked.FieldByName(u"DT_SEND"_s).AsDateTime()));
        grid->setItem(r, 3, new QTableWidgetItem(linked.FieldByName(u"AUTHORORGANIZATION"_s).AsString()));
        grid->setItem(r, 4, new QTableWidgetItem(linked.FieldByName(u"RECIPIENTORGANIZATION"_s).AsString()));
        grid->setItem(r, 5, new QTableWidgetItem(linked.FieldByName(u"PARENTDOCNAME"_s).AsString()));
    }
    // Switching sorting back on sorts the rows immediately. The current cell is therefore set
    // afterwards, so that it is the top row as displayed and not the first record read.
    grid->setSortingEnabled(sorting);
    if (grid->rowCount() > 0)
        grid->setCurrentCell(0, 1);
}

QString GuidAt(const QTableWidget* grid, int row)
{
    // A row of -1 or one past the end has no item, so the result is an empty string and callers
    // may pass currentRow() unchecked.
    const QTableWidgetItem* item = grid->item(row, 1);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QString FileNameAt(const QTableWidget* grid, int row)
{
    const QTableWidgetItem* item = grid->item(row, 1);
    return item ? item->data(Qt::UserRole + 1).toString() : QString();
}

QString WorkFolder(const QString& tempDir, const QDateTime& now, const QString& format)
{
    // The parts are joined as they are, so `tempDir` has to end with a separator. The function
    // only builds the path and creates nothing on disk.
    return tempDir + now.toString(format) + u'/';
}

void RunLoad(const std::function<bool(const QString&, ClientDataSet&, QString&)>& load, QVariant& param)
{
    ClientDataSet found;
    QString error;
    // `param` holds the request text on entry and is overwritten with the answer: a success gives
    // {true, error, bytes}, a failure {false, error, empty bytes}. TakeLoaded reads the values by
    // these positions. Bytes are passed so that the data set stays local to this call.
    const bool ok = load(param.toString(), found, error);
    param = QVariantList {ok, error, ok ? found.SaveToBytes() : QByteArray()};
}

bool TakeLoaded(TProgramServices& program, QWidget* window, const QVariant& result, ClientDataSet& target)
{
    // value() returns a default for a missing position, so an empty result reads as a failure
    // without a text: false is returned and nothing is shown.
    const QVariantList values = result.toList();
    const QString error = values.value(1).toString();
    if (!values.value(0).toBool()) {
        if (!error.isEmpty()) {
            program.Notices.WriteLog(error);
            Dialogs::Message(window, error, u"Ошибка при запросе списка документов"_s);
        }
        return false;
    }
    try {
        target.LoadFromBytes(values.value(2).toByteArray());
    } catch (const DataSetError& e) {
        program.Notices.WriteLog(e.message());
    }
    return true;
}

void OpenCurrentRow(TProgramServices& program, QWidget* window, const QTableWidget* grid, IViewerRoads& roads)
{
    const int row = grid->currentRow();
    // With no current row currentRow() is -1 and item() gives null, which ends the call before
    // anything is exported.
    if (!grid->item(row, 1))
        return;
    const QString fileName = FileNameAt(grid, row);
    TDocument linked;
    // The dispatch tells the kind from the file.
    linked.FILETYPE = DocKinds::None;
    linked.FILEGUID = GuidAt(grid, row).toUpper();
    linked.FILENAME = fileName;
    // The export target has to be set before DB_ExportFile, and the same path is then handed to
    // the viewing dispatch. The folder name comes from the program's clock.
    linked.FilePath = TDocumentStore::ExportTargetPath(
        WorkFolder(program.TempDir(), program.Clock.Now(), u"yyMMddhmmss"_s), fileName);
    QString error;
    if (!program.Store.DB_ExportFile(linked, error, ExportFlag::Signatures)) {
        program.Notices.WriteLog(u"Обнаружена ошибка при сохранении документов: "_s + error);
        Dialogs::Warning(window, u"Обнаружена ошибка при сохранении документов: \r\n"_s + error);
        return;
    }
    QString info;
    // A linked document without a print form (a signature, an informal file) says why nothing opens.
    if (!roads.DocumentView(linked.FilePath, linked, info) && !info.isEmpty())
        Dialogs::Message(window, info);
}

void TellZipOutcome(IUserNotices& notices, QWidget* window, TLinkedDocsZipJob* zip)
{
    // `window` is the context of these connections, so they end with it and no box is opened over
    // a destroyed window. `notices` is captured by reference and has to outlive both the window
    // and the job.
    QObject::connect(zip, &TLinkedDocsZipJob::exportFailed, window, [&notices, window](const QString& error) {
        notices.WriteLog(u"Обнаружена ошибка при сохранении документов: "_s + error);
        Dialogs::Warning(window, u"Обнаружена ошибка при сохранении документов: \r\n"_s + error);
    });
    QObject::connect(zip, &TLinkedDocsZipJob::written, window,
        [&notices](const QString& target) { notices.Show_Inf_Form(u"Документы записаны в архив"_s, target, 0, 5); });
    QObject::connect(
        zip, &TLinkedDocsZipJob::zipFailed, window, [&notices, window](const QString& message, const QString& folder) {
            notices.WriteLog(u"Не удалось создать архив из документов: "_s + message);
            Dialogs::Warning(window, u"Не удалось создать архив из документов.\r\n"_s + message);
            // The folder is opened after the warning, so the user can still reach the documents
            // when the archive itself was not made.
            Dialogs::OpenWritten(window, folder);
        });
}

} // namespace LinkedDocsGrid
