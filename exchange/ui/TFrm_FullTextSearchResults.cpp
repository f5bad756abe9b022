/*
 * Shows the hits of a full-text search in a sortable grid and opens the one the user
 * double-clicks. The search drives the window from BeginSearch, which sets the progress range and
 * shows the wait panel, to EndSearch, which hides it. An opening uses the same panel: the double
 * click copies the current hit into a TDocument and starts a TFullTextHitOpenJob, whose result
 * arrives in Opened. From there the file goes to DocumentView, with ShowUnknownTypeCard as the
 * fallback, and hitOpened is emitted at the end.
 */
#include "TFrm_FullTextSearchResults.h"

#include "AwpConfig.h"
#include "ClientDataSetModel.h"
#include "DocKinds.h"
#include "IOwnParticipants.h"
#include "IUserNotices.h"
#include "ProgramServices.h"
#include "ReadableColumns.h"
#include "TFullTextSearch.h"
#include "Unit_Dialogs.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A null caption leaves the field hidden and without a title of its own. In a caption "|" parts
// the group from the title and becomes a line break, so "Документ|Номер" is shown on two lines.
struct Column
{
    const char16_t* field;
    const char16_t* caption;
};

const Column kColumns[] = {
    {u"DT_SEND", u"Документ|Отправлен"},
    {u"DOCNAME", u"Документ|Название"},
    {u"DOCNUMBER", u"Документ|Номер"},
    {u"SUMMA", u"Документ|Сумма"},
    {u"FILENAME", nullptr},
    {u"AUTHORORGANIZATION", u"Организация|Отправитель"},
    {u"RECIPIENTORGANIZATION", u"Организация|Получатель"},
};

// Column captions of the hits table; the model shows its own fields, these replace their titles.
class HitsModel : public ClientDataSetModel
{
public:
    using ClientDataSetModel::ClientDataSetModel;
    // Sections are field positions in the dataset, so the title is looked up by field name and
    // doesn't depend on the order of kColumns. Fields without a caption, other roles and a missing
    // dataset fall through to the base model.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && dataset()) {
            const QString field = dataset()->Field(section).FieldName();
            for (const Column& c : kColumns) {
                if (c.caption && field.compare(QString::fromUtf16(c.field), Qt::CaseInsensitive) == 0)
                    return QString::fromUtf16(c.caption).replace(u'|', u'\n');
            }
        }
        return ClientDataSetModel::headerData(section, orientation, role);
    }
};

} // namespace

// The services and the hits table are kept by reference and must outlive the window.
TFrm_FullTextSearchResults::TFrm_FullTextSearchResults(TProgramServices& program, ClientDataSet& hits, QWidget* parent)
    : QDialog(parent)
    , m_program(program)
    , m_hits(hits)
{
    setObjectName(u"TFrm_FullTextSearchResults"_s);
    setWindowTitle(u"Результаты поиска"_s);
    resize(1000, 500);
    auto* layout = new QVBoxLayout(this);
    EDOGrid = new QTableView(this);
    EDOGrid->setObjectName(u"EDOGrid"_s);
    m_model = new HitsModel(&m_hits, this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    m_sorted->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Column -1 makes the filter match on all columns, hidden ones included.
    m_sorted->setFilterKeyColumn(-1);
    EDOGrid->setModel(m_sorted);
    EDOGrid->setSortingEnabled(true);
    EDOGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    EDOGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    EDOGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EDOGrid->verticalHeader()->setVisible(false);
    connect(EDOGrid, &QTableView::doubleClicked, this, [this] { EDOGridDblClick(); });
    // Done again on each reset, because a table with redefined fields may have other fields at the
    // same column numbers.
    connect(m_sorted, &QAbstractItemModel::modelReset, this, [this] {
        // Only the listed fields are shown, in the table's own order.
        for (int c = 0; c < m_hits.FieldCount(); ++c) {
            const QString field = m_hits.Field(c).FieldName();
            bool shown = false;
            for (const Column& col : kColumns)
                shown
                    = shown || (col.caption && field.compare(QString::fromUtf16(col.field), Qt::CaseInsensitive) == 0);
            EDOGrid->setColumnHidden(c, !shown);
        }
        UpdateFooter();
    });
    ReadableColumns::Install(EDOGrid);
    layout->addWidget(EDOGrid);
    Footer = new QLabel(this);
    Footer->setObjectName(u"Footer"_s);
    layout->addWidget(Footer);

    PanelWait = new QWidget(this);
    auto* wait = new QVBoxLayout(PanelWait);
    wait->addWidget(new QLabel(u"Подождите ..."_s, PanelWait), 0, Qt::AlignCenter);
    PB = new QProgressBar(PanelWait);
    wait->addWidget(PB);
    btn_CancelSearch = new QPushButton(u"Отменить поиск"_s, PanelWait);
    btn_CancelSearch->setObjectName(u"btn_CancelSearch"_s);
    connect(btn_CancelSearch, &QPushButton::clicked, this, &TFrm_FullTextSearchResults::btn_CancelSearchClick);
    wait->addWidget(btn_CancelSearch, 0, Qt::AlignCenter);
    layout->addWidget(PanelWait);
    PanelWait->hide();
}

TFrm_FullTextSearchResults::~TFrm_FullTextSearchResults()
{
    // The job waits for its thread, before the window's parts it reports to are gone.
    delete m_opening;
}

// The finished job stays in m_opening until the next opening, so the pointer alone doesn't tell
// whether one is under way.
bool TFrm_FullTextSearchResults::Opening() const
{
    return m_opening && m_opening->Running();
}

bool TFrm_FullTextSearchResults::OpensParent(DocKind type)
{
    return DocKinds::OpensParent(type);
}

// Counts the rows of the sorted model, that is, those left after the filter.
void TFrm_FullTextSearchResults::UpdateFooter()
{
    Footer->setText(u"В списке: "_s + QString::number(m_sorted->rowCount()));
}

// The cancel button is shown again because a cancel, the end of a search or an opening hides it. A
// rows value of 0 would turn the bar into a busy indicator without a position.
void TFrm_FullTextSearchResults::BeginSearch(const QString& caption, int rows)
{
    setWindowTitle(caption);
    PB->setRange(0, rows);
    PB->setValue(0);
    btn_CancelSearch->show();
    PanelWait->show();
    show();
    raise();
}

void TFrm_FullTextSearchResults::Progress(int position)
{
    PB->setValue(position);
}

void TFrm_FullTextSearchResults::HitAdded()
{
    UpdateFooter();
}

void TFrm_FullTextSearchResults::EndSearch()
{
    btn_CancelSearch->hide();
    PanelWait->hide();
    UpdateFooter();
}

// Hiding the button keeps the user from asking twice; the panel stays until the search reports its
// end through EndSearch.
void TFrm_FullTextSearchResults::btn_CancelSearchClick()
{
    btn_CancelSearch->hide();
    if (CancelSearch)
        CancelSearch();
}

void TFrm_FullTextSearchResults::EDOGridDblClick()
{
    ClientDataSet& hits = m_hits;
    // Sorting makes the grid's row differ from the table's, so the index is mapped back first.
    // Without a current row the mapped index is invalid too, and the check below returns.
    const QModelIndex current = m_sorted->mapToSource(EDOGrid->currentIndex());
    if (Opening() || !hits.Active() || hits.RecordCount() == 0 || !current.isValid())
        return;
    // Model rows count from 0 and record numbers from 1: a hit at the top of the grid that is row
    // 4 of the table is record 5.
    hits.SetRecNo(current.row() + 1);
    const auto text = [&hits](const char16_t* name) { return hits.FieldByName(QString::fromUtf16(name)).AsString(); };
    TDocument doc;
    DocumentClear(doc);
    doc.FILEGUID = text(u"FILEGUID").toUpper();
    doc.PARENTFILEGUID = text(u"PARENTFILEGUID").toUpper();
    doc.FILENAME = text(u"FILENAME");
    doc.DOCNAME = text(u"DOCNAME");
    doc.DOCNUMBER = text(u"DOCNUMBER");
    doc.FILETYPE = DocKind::FromStored(hits.FieldByName(u"FILETYPE"_s).AsInteger());
    doc.PARENTFILETYPE = DocKind::FromStored(hits.FieldByName(u"PARENTFILETYPE"_s).AsInteger());
    doc.AUTHORORGANIZATION = text(u"AUTHORORGANIZATION");
    doc.ID_AUTHOR = text(u"ID_AUTHOR");
    doc.ID_RECIPIENT = text(u"ID_RECIPIENT");
    doc.RECIPIENTORGANIZATION = text(u"RECIPIENTORGANIZATION");
    doc.SUMMA = text(u"SUMMA");
    doc.DT_SEND = hits.FieldByName(u"DT_SEND"_s).AsDateTime();
    m_program.Notices.WriteLog(
        u"Открытие найденного документа 1: "_s + doc.FILEGUID + u" тип "_s + QString::number(doc.FILETYPE.code()));
    // The panel is shared with the search, but its button cancels a search and not an opening, so
    // it is hidden here.
    PanelWait->show();
    btn_CancelSearch->hide();

    // Made for each opening: the database's password may have changed since the last one.
    delete m_opening;
    // The job deleted above is not running, since Opening() has already turned such a double click
    // away. The new one reports to Opened.
    m_opening = new TFullTextHitOpenJob(m_program.Database, m_program.Own.StoreHooks(), m_program.TempDir(), this);
    connect(m_opening, &TFullTextHitOpenJob::opened, this, &TFrm_FullTextSearchResults::Opened);
    m_opening->Start(doc);
}

// An opening ends in one of three ways: an error from before the export, shown as it came; a
// failed export, shown under a heading of its own; or a file handed to the viewer. Each path emits
// hitOpened once, as its last step, so a new return here must emit it too.
void TFrm_FullTextSearchResults::Opened(const TDocument& found, const QString& error, bool exportFailed)
{
    PanelWait->hide();
    // A copy that DocumentView may change; the kind check and the card below then work with what
    // the viewer left in it.
    TDocument document = found;
    const QString file = found.FilePath;
    if (!error.isEmpty() && !exportFailed) {
        m_program.Notices.WriteLog(u"Открытие найденного документа 2: "_s + error);
        Dialogs::Warning(this, error);
        emit hitOpened();
        return;
    }
    if (exportFailed) {
        m_program.Notices.WriteLog(u"Открытие найденного документа 3: "_s + error);
        Dialogs::Warning(this, u"Не удалось выполнить поиск и сохранение файла:\r\n"_s + error);
        emit hitOpened();
        return;
    }
    QString info;
    // With no viewer plugged in the file counts as not shown, and the message ends with an empty
    // description.
    const bool shown = DocumentView && DocumentView(file, document, info);
    if (!shown) {
        const QString message
            = u"Выявлена ошибка при чтении файла:\r\n"_s + file + u"\r\n"_s + u"Описание ошибки:"_s + u"\r\n"_s + info;
        m_program.Notices.WriteLog(u"Открытие найденного документа 4: "_s + message);
        // An informal file that can't be shown is logged without an error window, and the user
        // goes straight to the card.
        if (document.FILETYPE != DocKinds::InformalFile)
            Dialogs::Error(this, message);
        if (ShowUnknownTypeCard)
            ShowUnknownTypeCard(document);
    } else {
        m_program.Notices.WriteLog(u"Открытие найденного документа 4: показан "_s + file);
    }
    emit hitOpened();
}
