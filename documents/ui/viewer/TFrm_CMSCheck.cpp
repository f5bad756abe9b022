/*
 * Shows the result of a signature check as a list of signatures with details of the selected one,
 * and prints a protocol of it as a PDF. CMS_CheckFile opens the window, starts the check and, when
 * the answer arrives, calls ShowReport or closes the window. The grid, the detail fields and the
 * protocol all read one data set, the check's CDSReport. ShowReport and showCurrent both move its
 * cursor, so neither may run in the middle of the other's walk. The protocol goes from template to
 * HTML to a PDF converter, whose finished signal opens the file.
 */
#include "TFrm_CMSCheck.h"

#include "IDocumentQueries.h"
#include "IOwnParticipants.h"
#include "IUserNotices.h"
#include "ProgramServices.h"
#include "TFrm_Exchange.h"
#include "TTemplates.h"
#include "Unit_Dialogs.h"
#include "Unit_FS.h"
#include "Unit_PDF.h"
#include "Unit_Shell.h"
#include "WindowParts.h"

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The colour follows SignatureStateOf: green for valid, red for invalid and amber for everything
// else, including the -1 that ShowReport passes for a status that is no number.
QIcon StatusIcon(int status)
{
    using State = TFrm_CMSCheck::SignatureState;
    const State state = TFrm_CMSCheck::SignatureStateOf(status);
    const QColor colour = state == State::Valid ? QColor(0x2e, 0x8b, 0x57)
        : state == State::Invalid               ? QColor(0xc0, 0x39, 0x2b)
                                                : QColor(0xb5, 0x8a, 0x1f);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return QIcon(pixmap);
}

// In the order of grid columns 1 to 6; column 0 is the status icon. ShowReport treats the first
// two, the dates, differently by index, so they have to stay in front.
const char16_t* const kGridFields[]
    = {u"DT_Check", u"DT_Signature", u"SignerFullName", u"SignerPosition", u"Organization", u"INN"};
// In the order of the labels in the constructor and of m_fields; the three are matched by index
// alone, so a change to one needs the same change in the others.
const char16_t* const kDetailFields[] = {u"FN", u"ResultCheck", u"SignatureComment", u"SerialNumber", u"IssuerName"};

QString MainWindowTitle()
{
    // The title is taken from the first main window found among the top-level widgets and passed
    // to the protocol. Without such a window it is empty.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<TFrm_Exchange*>(w))
            return w->windowTitle();
    }
    return {};
}

} // namespace

TFrm_CMSCheck::SignatureState TFrm_CMSCheck::SignatureStateOf(int status)
{
    switch (status) {
    case 1:
        return SignatureState::Valid;
    // 2 is this program's own code for an invalid signature; a workstation program may answer 0 for it.
    case 0:
    case 2:
        return SignatureState::Invalid;
    default:
        // 3 (valid with a remark) and whatever else the answer holds ask for a look at the comment.
        return SignatureState::Other;
    }
}

TFrm_CMSCheck::TFrm_CMSCheck(TProgramServices& program, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_program(program)
    , m_check(program.Requests)
{
    // The window deletes itself when closed, so a pointer to it must not be used after the user
    // could have closed it.
    setAttribute(Qt::WA_DeleteOnClose);
    SetUpWindow(this, u"Frm_CMSCheck"_s, u"Проверка электронной подписи"_s, 980, 460);
    auto* layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(0, 7, this);
    m_grid->setObjectName(u"DBGridEh1"_s);
    m_grid->setHorizontalHeaderLabels(
        {QString(), u"Проверка"_s, u"Подписано"_s, u"Подписант"_s, u"Должность"_s, u"Организация"_s, u"ИНН"_s});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The icon column is taken out of the automatic sizing set for all columns just above;
    // otherwise its width of 30 would not hold.
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_grid->horizontalHeader()->resizeSection(0, 30);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);
    auto* form = new QFormLayout();
    const QString labels[] = {u"Проверяемый документ"_s, u"Результат проверки"_s, u"Комментарий"_s,
        u"Серийный номер сертификата"_s, u"Удостоверяющий Центр"_s};
    for (int i = 0; i < 5; ++i) {
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setReadOnly(true);
        form->addRow(labels[i], m_fields[i]);
    }
    layout->addLayout(form);
    sBitBtn1 = new QPushButton(u"Печать протокола"_s, this);
    sBitBtn1->setObjectName(u"sBitBtn1"_s);
    layout->addWidget(sBitBtn1, 0, Qt::AlignRight);
    connect(sBitBtn1, &QPushButton::clicked, this, &TFrm_CMSCheck::PrintProtocolClick);
    // Selecting another signature refreshes the detail fields. The signal also fires when code
    // changes the current cell, as ShowReport does.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { showCurrent(); });
    m_check.Warn = [this](const QString& text) { Dialogs::Warning(this, text); };

    m_pdfMaker = new THtml2Pdf(this);
    // The converter reports later, so the target path is kept in m_pdf, which PrintProtocolClick
    // sets before it starts the conversion.
    connect(m_pdfMaker, &THtml2Pdf::finished, this, [this](bool ok, const QString& error) {
        if (ok)
            Dialogs::OpenWritten(this, m_pdf);
        else
            m_program.Notices.ShowMessageFrm(error);
        emit protocolFinished(ok);
    });
    // Centred on the part of the primary screen that is free of panels; without a screen the
    // position is left as it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFrm_CMSCheck::~TFrm_CMSCheck() = default;

void TFrm_CMSCheck::ShowReport()
{
    ClientDataSet& report = m_check.CDSReport;
    // Old rows go first, so a report that is not active leaves an empty grid.
    m_grid->setRowCount(0);
    if (!report.Active())
        return;
    m_grid->setRowCount(report.RecordCount());
    int r = 0;
    // GV reads from the record under the cursor, so each turn of the loop fills row r from the
    // record the report stands on.
    for (report.First(); !report.Eof(); report.Next(), ++r) {
        const QString status = m_check.GV(u"SignatureStatus"_s, false);
        auto* icon = new QTableWidgetItem();
        bool known = false;
        // `known` tells a real 0 from a failed conversion, which also returns 0. " 1 " gives code
        // 1 and valid, "0" gives invalid, while an empty or non-numeric status becomes "needs
        // attention" and is not shown as an invalid signature.
        const int code = status.trimmed().toInt(&known);
        const SignatureState state = known ? SignatureStateOf(code) : SignatureState::Other;
        icon->setIcon(StatusIcon(known ? code : -1));
        // The state is stored as a number on the icon cell, so it can be read back without going
        // by the picture or the tooltip.
        icon->setData(Qt::UserRole, int(state));
        icon->setToolTip(state == SignatureState::Valid ? u"Подпись верна"_s
                : state == SignatureState::Invalid      ? u"Подпись не верна"_s
                                                        : u"Требует внимания"_s);
        m_grid->setItem(r, 0, icon);
        // Field c goes to column c + 1, and the flag is true for DT_Check and DT_Signature alone.
        for (int c = 0; c < 6; ++c)
            m_grid->setItem(r, c + 1, new QTableWidgetItem(m_check.GV(QString::fromUtf16(kGridFields[c]), c < 2)));
    }
    // The row is selected after the loop, because the selection signal runs showCurrent, which
    // moves the cursor the loop depends on.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, 1);
    // Called directly as well, since an empty grid sends no selection change and the fields of an
    // earlier report would otherwise remain.
    showCurrent();
}

void TFrm_CMSCheck::showCurrent()
{
    ClientDataSet& report = m_check.CDSReport;
    const int row = m_grid->currentRow();
    // With no selection or no report the fields are cleared, so they do not keep the details of
    // another signature.
    if (!report.Active() || row < 0 || row >= report.RecordCount()) {
        for (QLineEdit* field : m_fields)
            field->clear();
        return;
    }
    // The record is found by counting from the first, so grid row 2 is the third record. This
    // holds while the grid keeps the report's order; sorting the grid would break the match.
    report.First();
    for (int i = 0; i < row; ++i)
        report.Next();
    for (int i = 0; i < 5; ++i)
        m_fields[i]->setText(m_check.GV(QString::fromUtf16(kDetailFields[i]), false));
}

QString TFrm_CMSCheck::FieldText(int index) const
{
    // An index outside 0 to 4 gives an empty string.
    return index >= 0 && index < 5 ? m_fields[index]->text() : QString();
}

void TFrm_CMSCheck::PrintProtocolClick()
{
    ClientDataSet& report = m_check.CDSReport;
    // One conversion at a time: m_pdf holds a single path, and a second click during a run would
    // replace the path that the finished handler is going to open.
    if (!report.Active() || report.IsEmpty() || m_pdfMaker->busy())
        return;
    const QString templateName = u"ReportCMS.cpl"_s;
    const QString templateFile = TTemplates::TemplateFile(templateName);
    const QString templateText = TTemplates::ReadTemplateFile(templateFile);
    // Without its template the protocol would be an empty page.
    if (templateText.trimmed().isEmpty()) {
        // A template that exists but is blank is named by its path; for one that was not found,
        // the places searched are listed.
        m_program.Notices.ShowMessageFrm(u"Не найден шаблон печатной формы: "_s
            + (QFileInfo(templateFile).isFile() ? templateFile : TTemplates::SearchedPaths(templateName)));
        emit protocolFinished(false);
        return;
    }
    // One reading of the clock serves both the protocol's text and the file names, so the two
    // agree. The milliseconds keep protocols printed within the same second apart.
    const QDateTime now = m_program.Clock.Now();
    const QString html = CMSProtocolHtml(report, templateText, now, MainWindowTitle());
    const QString base = m_program.TempDir() + now.toString(u"yyyyMMdd hhmmss.zzz"_s);
    QString error;
    if (!Save_Text(html, base + u".html"_s, error)) {
        m_program.Notices.ShowMessageFrm(error);
        return;
    }
    m_pdf = base + u".pdf"_s;
    TPdfPageSettings settings;
    settings.marginLeft = settings.marginTop = settings.marginRight = settings.marginBottom = 1.0;
    settings.scaleToFit = false;
    settings.pageNumbers = true;
    settings.pageNumberText = u"Протокол проверки электронной подписи стр. %d из %d "_s;
    settings.orientation = 0;
    settings.paperSize = 0;
    // If the conversion does not start, its finished signal is not relied on and the failure is
    // reported here.
    if (!m_pdfMaker->start(html, m_pdf, settings, u"Times New Roman"_s, 12))
        emit protocolFinished(false);
}

TFrm_CMSCheck* CMS_CheckFile(TProgramServices& program, const QString& file, CMSCheckDone done, QWidget* parent)
{
    auto* window = new TFrm_CMSCheck(program, parent);
    // The window is shown before the request, so the user sees it while the answer is awaited.
    window->show();
    QString error;
    if (!window->Check().CMS_CheckFile(file, error)) {
        // close() also disposes of the window, so the caller gets null and learns the reason
        // through `done`, which may be empty.
        window->close();
        if (done)
            done(false, error);
        return nullptr;
    }
    // The window may be closed by its user while the answer is awaited: then nothing is told.
    QObject::connect(&window->Check(), &TCMSCheck::finished, window,
        [window, done = std::move(done)](bool ok, const QString& error) {
            if (ok)
                window->ShowReport();
            else
                window->close();
            if (done)
                done(ok, error);
        });
    // The window still belongs to itself; the caller may use the pointer only while it is open.
    return window;
}
