/*
 * Shows a table of linked documents, opens a double-clicked one and saves the whole set to a zip
 * archive. ShowLinked copies the caller's rows and fills the grid from that copy, so opening and
 * saving both work on what the window itself holds. One zip job, made in the constructor, serves
 * each save: SaveToZipClick starts it, its progress signal moves the bar, and its finished signal
 * restores the button and is passed on as saveFinished.
 */
#include "TFrm_LinkedDocs.h"

#include "DocumentActions.h"
#include "IDocumentQueries.h"
#include "IOwnParticipants.h"
#include "IUserNotices.h"
#include "LinkedDocsZipJob.h"
#include "ProgramServices.h"
#include "Unit_Dialogs.h"
#include "WindowParts.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using DocumentActions::TLinkedDocsArchive;

TFrm_LinkedDocs::TFrm_LinkedDocs(TProgramServices& program, IViewerRoads& roads, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_program(program)
    , m_roads(roads)
{
    SetUpWindow(this, u"Frm_LinkedDocs"_s, u"Документооборот"_s, 1000, 420);
    auto* layout = new QVBoxLayout(this);
    DBGridEh = LinkedDocsGrid::Create(this);
    DBGridEh->setSortingEnabled(true);
    DBGridEh->horizontalHeader()->setSortIndicatorShown(true);
    layout->addWidget(DBGridEh, 1);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(new QLabel(u"Имя файла"_s, this));
    m_fileName = new QLineEdit(this);
    m_fileName->setReadOnly(true);
    bottom->addWidget(m_fileName, 1);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QString(), this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setToolTip(u"Сохранить все документы в zip-архив"_s);
    bottom->addWidget(BitBtn1);
    PB = new QProgressBar(this);
    PB->setVisible(false);
    bottom->addWidget(PB);
    layout->addLayout(bottom);

    m_zip = new TLinkedDocsZipJob(m_program.Database, m_program.Own.StoreHooks(), this);
    LinkedDocsGrid::TellZipOutcome(m_program.Notices, this, m_zip);
    connect(m_zip, &TLinkedDocsZipJob::progress, this, [this](int done) { PB->setValue(done); });
    connect(m_zip, &TLinkedDocsZipJob::finished, this, [this] {
        PB->setVisible(false);
        BitBtn1->setEnabled(true);
        emit saveFinished();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_LinkedDocs::SaveToZipClick);
    connect(DBGridEh, &QTableWidget::cellDoubleClicked, this, &TFrm_LinkedDocs::DBGridEhDblClick);
    // The signal carries the new row, the new column and the old cell; the lambda takes just the
    // first, the new row, and Qt drops the rest.
    connect(DBGridEh, &QTableWidget::currentCellChanged, this,
        [this](int current) { m_fileName->setText(LinkedDocsGrid::FileNameAt(DBGridEh, current)); });
}

TFrm_LinkedDocs::~TFrm_LinkedDocs() = default;

void TFrm_LinkedDocs::ShowLinked(const ClientDataSet& rows, const QString& caption)
{
    setWindowTitle(caption);
    m_linked.Close();
    // The rows travel as bytes, so the copy does not depend on the opener's set. An inactive
    // source leaves the copy closed, and the grid is then filled from a closed set.
    if (rows.Active())
        m_linked.LoadFromBytes(rows.SaveToBytes());
    LinkedDocsGrid::Fill(DBGridEh, m_linked);
    show();
    raise();
    activateWindow();
}

QString TFrm_LinkedDocs::FileNameText() const
{
    return m_fileName->text();
}

bool TFrm_LinkedDocs::SaveRunning() const
{
    return m_zip->Running();
}

bool TFrm_LinkedDocs::ProgressShown() const
{
    return PB->isVisible();
}

void TFrm_LinkedDocs::DBGridEhDblClick()
{
    LinkedDocsGrid::OpenCurrentRow(m_program, this, DBGridEh, m_roads);
}

void TFrm_LinkedDocs::SaveToZipClick()
{
    if (m_zip->Running())
        return;
    QString target = u"Документы "_s + m_program.Clock.Now().toString(u"yyyyMMdd hhmmss"_s) + u".zip"_s;
    if (!Dialogs::SaveFile(this, u"Zip-архив|*.zip"_s, QString(), target) || target.isEmpty())
        return;
    // Taken from the copied rows, not from the grid. Their count is the full length of the bar;
    // with no rows the range is 0 to 0, which Qt draws as a busy indicator.
    const QList<TLinkedDocsArchive::Row> rows = TLinkedDocsArchive::RowsOf(m_linked);
    PB->setRange(0, int(rows.size()));
    PB->setValue(0);
    PB->setVisible(true);
    BitBtn1->setEnabled(false);
    // The bar and the button are switched before the start, so the finished handler can undo both.
    // A refused start undoes them here and does not emit saveFinished.
    if (!m_zip->Start(rows, target,
            LinkedDocsGrid::WorkFolder(m_program.TempDir(), m_program.Clock.Now(), u"yyMMddhmmss"_s),
            TLinkedDocsArchive::SignatureNames::FullName)) {
        PB->setVisible(false);
        BitBtn1->setEnabled(true);
    }
}
