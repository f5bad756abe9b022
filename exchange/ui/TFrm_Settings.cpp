/*
 * Builds the settings window and applies each change as it is made: there is no confirming button,
 * and the handlers update the running program and write the ini file themselves. FormShow fills
 * the options from the current settings at every showing, with m_filling set so that the controls'
 * own signals are not taken for the user's edits. The workstation configuration is loaded at
 * creation and again after a new folder is chosen or a participant is removed; both reloads then
 * announce the own participants against the list read beforehand. Looks are changed through the
 * Skin callback, which starts out as ApplySkin.
 */
#include "TFrm_Settings.h"

#include "AppPaths.h"
#include "AwpConfig.h"
#include "ClientDataSetModel.h"
#include "FieldTitlesModel.h"
#include "IOwnParticipants.h"
#include "IWorkerJobs.h"
#include "IncludeXsdLocation.h"
#include "InstallSettings.h"
#include "ProgramServices.h"
#include "ReadableColumns.h"
#include "TFrm_DBManager.h"
#include "TFrm_Dev.h"
#include "Unit_Dialogs.h"
#include "Unit_FS.h"
#include "Unit_Files.h"
#include "Unit_Log.h"
#include "Unit_Shell.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kNoLimitText = u"без ограничения"_s;

// The fields left visible in the participants grid. Names are compared without regard to case, so
// the spelling in the data set does not matter.
const QStringList kUserColumns {u"ID_User"_s, u"UserFamily"_s, u"UserFName"_s, u"UserSName"_s, u"UserStatus"_s,
    u"Organization"_s, u"INN"_s, u"KPP"_s};

// Gives an empty string for a closed or empty data set and for a field it does not have, so the
// caller can fill the edits without checking whether a configuration was loaded.
QString configText(ClientDataSet& config, const QString& field)
{
    if (!config.Active() || config.IsEmpty())
        return {};
    const DataField f = config.FindField(field);
    return f ? f.AsString() : QString();
}

QPalette skinPalette(int index)
{
    // Light grey, warm red, flat blue and pale blue: the four skins in their order.
    struct Colors
    {
        QColor window, base, button, highlight;
    };
    // The rows have to follow the order of TProgramSettings::SkinNames(), because the index passed
    // in is a position in that list.
    static const Colors colors[] = {
        {QColor(0xF0F0F0), Qt::white, QColor(0xE1E1E1), QColor(0x0078D7)},
        {QColor(0xF6EDE4), QColor(0xFFFBF7), QColor(0xE9D3C1), QColor(0xB0413E)},
        {QColor(0xFFFFFF), Qt::white, QColor(0xE5F1FB), QColor(0x1BA1E2)},
        {QColor(0xDDE8F5), QColor(0xF7FAFE), QColor(0xC9DCF2), QColor(0x3C6EB4)},
    };
    // The index is held within the table: -1 gives the first skin and 7 the fourth. A fifth skin
    // needs both a new row and a higher bound here.
    const Colors& c = colors[qBound(0, index, 3)];
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::Base, c.base);
    // Alternate rows take the window colour, so striped tables match the skin.
    p.setColor(QPalette::AlternateBase, c.window);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    // A colour set for every group is the disabled one too: a disabled menu entry or button would be drawn
    // as if it could be pressed.
    const QColor disabled(0x8C8C8C);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

} // namespace

void ApplySkin(const QString& name, bool active)
{
    // Styles and palettes belong to the application object; without one there is nothing to
    // change.
    if (!qApp)
        return;
    // Initialised on the first call only, before this function has replaced the style, so it keeps
    // the platform's own style name for switching back. Whatever sets another style before that
    // first call would be remembered instead.
    static const QString platformStyle = qApp->style() ? qApp->style()->name() : QString();
    if (!active) {
        if (!platformStyle.isEmpty())
            QApplication::setStyle(QStyleFactory::create(platformStyle));
        // Taken after setStyle, because the standard palette has to come from the style just
        // restored and not from the one being left.
        QApplication::setPalette(QApplication::style()->standardPalette());
        return;
    }
    // A name that is not in the list keeps index 0, so an unknown skin in the settings is shown as
    // the first one.
    int index = 0;
    for (int i = 0; i < TProgramSettings::SkinNames().size(); ++i) {
        if (TProgramSettings::SkinNames()[i].compare(name, Qt::CaseInsensitive) == 0)
            index = i;
    }
    // The style goes first and the palette second, so the skin's colours are what remains in
    // force.
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    QApplication::setPalette(skinPalette(index));
}

TFrm_Settings::TFrm_Settings(TProgramServices& program, IWorkerJobs& jobs, QWidget* parent)
    : QDialog(parent)
    , m_program(program)
    , m_jobs(jobs)
{
    // Held as a callback that skinUseChanged and skinChosen call, so a caller can put another
    // function in its place.
    Skin = ApplySkin;
    setWindowTitle(u"Настройки"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    Pages = new QTabWidget(this);
    // The pages are built before the configuration is loaded below, since building them creates
    // the panel and the edits it fills.
    Pages->addTab(buildFoldersPage(), u" Папки обмена "_s);
    Pages->addTab(buildUsersPage(), u" Пользователи ЭДО "_s);
    Pages->addTab(buildOptionsPage(), u" Дополнительно "_s);
    Pages->setCurrentIndex(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    // Wide enough for the participants page to show all its columns.
    resize(880, 470);

    // Creation: the workstation configuration as it is now.
    Panel_AWP_Settings->setVisible(m_program.Load_Config());
    Dir_AWP->setText(m_program.Settings.AwpConfigDir());
    // Called whether or not the load succeeded; without a configuration the folder fields are
    // simply empty.
    showAwpSettings();
}

TFrm_Settings::~TFrm_Settings() = default;

QWidget* TFrm_Settings::buildFoldersPage()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    v->addWidget(new QLabel(u"* Для настройки необходимо, чтобы в Quillvane.АРМ был запущен мониторинг"_s, page));
    v->addWidget(new QLabel(u"Папка с файлами конфигурации Quillvane.АРМ"_s, page));
    auto* row = new QHBoxLayout;
    Dir_AWP = new QLineEdit(page);
    Dir_AWP->setReadOnly(true);
    btnSelectAwpDir = new QPushButton(u"Выбрать ..."_s, page);
    connect(btnSelectAwpDir, &QPushButton::clicked, this, &TFrm_Settings::btnSelectAwpDirClick);
    row->addWidget(Dir_AWP);
    row->addWidget(btnSelectAwpDir);
    v->addLayout(row);

    Panel_AWP_Settings = new QGroupBox(u"Настройки полученные от Quillvane.АРМ"_s, page);
    auto* form = new QFormLayout(Panel_AWP_Settings);
    // Adds a read-only folder field with its button. The folder is passed as a function and asked
    // for at the click, so the button follows a configuration loaded after the page was built. The
    // inner handler keeps its own copy of that function, as this lambda is gone by then.
    const auto folderRow = [this, form](QLineEdit*& edit, const QString& label, std::function<QString()> folder) {
        edit = new QLineEdit(Panel_AWP_Settings);
        edit->setReadOnly(true);
        auto* open = new QPushButton(u"Открыть"_s, Panel_AWP_Settings);
        open->setToolTip(u"Открыть папку"_s);
        connect(open, &QPushButton::clicked, this, [folder] {
            // No folder known means no action, rather than an attempt to open an empty path.
            const QString dir = folder();
            if (!dir.isEmpty())
                OpenFile(dir);
        });
        auto* line = new QHBoxLayout;
        line->addWidget(edit);
        line->addWidget(open);
        form->addRow(label, line);
    };
    // The first two rows ask the workstation object for their folder at the click, while the other
    // four open the text shown in the field.
    folderRow(Dir_CF, u"Папка обмена исходящими файлами"_s, [this] { return m_program.Awp.Get_CF1Dir(); });
    folderRow(Dir_CF2, u"Папка обмена входящими файлами"_s, [this] { return m_program.Awp.Get_CF2Dir(); });
    folderRow(Dir_EDI, u"Папка обмена произвольными файлами"_s, [this] { return Dir_EDI->text(); });
    folderRow(Dir_Invoices, u"Папка для сохранения входящих счетов-фактур"_s, [this] { return Dir_Invoices->text(); });
    folderRow(Dir_Notifications, u"Папка для сохранения уведомлений"_s, [this] { return Dir_Notifications->text(); });
    folderRow(Dir_Requests, u"Папка для сохранения запросов"_s, [this] { return Dir_Requests->text(); });
    v->addWidget(Panel_AWP_Settings);
    v->addStretch();
    return page;
}

QWidget* TFrm_Settings::buildUsersPage()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    GridUsers = new QTableView(page);
    GridUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    GridUsers->verticalHeader()->hide();
    IOwnUsers& users = m_program.Awp;
    QAbstractItemModel* source = users.OwnUsersModel(this);
    // The titles model sits between the participants' model and the grid and replaces field names
    // with readable captions. FieldName() still gives the original name, which is what the column
    // filter below uses.
    auto* titles = new FieldTitlesModel(
        {{u"id_user"_s, u"Пользователь ID"_s}, {u"userfamily"_s, u"Фамилия"_s}, {u"userfname"_s, u"Имя"_s},
            {u"usersname"_s, u"Отчество"_s}, {u"userstatus"_s, u"Должность"_s},
            {u"organization"_s, u"Организация Название"_s}, {u"inn"_s, u"ИНН"_s}, {u"kpp"_s, u"КПП"_s}},
        this);
    titles->setSourceModel(source);
    GridUsers->setModel(titles);
    const auto hideColumns = [this, titles] {
        for (int c = 0; c < titles->columnCount(); ++c)
            GridUsers->setColumnHidden(c, !kUserColumns.contains(titles->FieldName(c), Qt::CaseInsensitive));
    };
    hideColumns();
    // Hiding is by column position, so it is worked out again after each reset: a reload may bring
    // the columns in another number or order.
    connect(titles, &QAbstractItemModel::modelReset, this, hideColumns);
    ReadableColumns::Install(GridUsers);
    btnDeleteUser = new QPushButton(u"Удалить из списка"_s, page);
    connect(btnDeleteUser, &QPushButton::clicked, this, &TFrm_Settings::btnDeleteUserClick);
    v->addWidget(GridUsers);
    v->addWidget(btnDeleteUser, 0, Qt::AlignRight);
    return page;
}

QWidget* TFrm_Settings::buildOptionsPage()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    auto* limit = new QHBoxLayout;
    SelectTOPx_V = new QSpinBox(page);
    // The lowest value stands for the list without a limit (a limit of 0, or an ini value that is no
    // number), which the field must not show as 100.
    SelectTOPx_V->setRange(0, 5000);
    // Shown in place of the number at the minimum of the range, so a value of 0 reads as the text
    // and 100 as "100".
    SelectTOPx_V->setSpecialValueText(kNoLimitText);
    SelectTOPx_V->setSingleStep(100);
    SelectTOPx_V->setValue(200);
    limit->addWidget(new QLabel(u"Показывать не больше"_s, page));
    limit->addWidget(SelectTOPx_V);
    limit->addWidget(new QLabel(u"документов в журнале"_s, page));
    limit->addStretch();
    v->addLayout(limit);
    // Connected after the starting value of 200 is set, so building the page does not write that
    // value to the ini file.
    connect(SelectTOPx_V, &QSpinBox::valueChanged, this, &TFrm_Settings::limitChanged);

    btnAdmin = new QPushButton(u"Администратор базы"_s, page);
    connect(btnAdmin, &QPushButton::clicked, this, &TFrm_Settings::btnAdminClick);
    chk_SkinUse = new QCheckBox(u"Включить тематическое оформление"_s, page);
    connect(chk_SkinUse, &QCheckBox::toggled, this, &TFrm_Settings::skinUseChanged);
    rgbx_SkinName = new QGroupBox(page);
    auto* skins = new QVBoxLayout(rgbx_SkinName);
    m_skins = new QButtonGroup(this);
    for (int i = 0; i < TProgramSettings::SkinNames().size(); ++i) {
        auto* button = new QRadioButton(TProgramSettings::SkinNames()[i], rgbx_SkinName);
        // The button's id is its index in SkinNames(). skinChosen gets this id from the click, and
        // FormShow looks the button up by it.
        m_skins->addButton(button, i);
        skins->addWidget(button);
    }
    // Only a click is the user's choice; the selection made on showing is not.
    connect(m_skins, &QButtonGroup::idClicked, this, &TFrm_Settings::skinChosen);
    btnDBManager = new QPushButton(u"Работа с базой данных"_s, page);
    connect(btnDBManager, &QPushButton::clicked, this, &TFrm_Settings::btnDBManagerClick);
    btnDownload = new QPushButton(u"Скачать дистрибутив"_s, page);
    connect(btnDownload, &QPushButton::clicked, this, &TFrm_Settings::btnDownloadClick);
    chk_UseThreadExportDoc = new QCheckBox(u"Оптимизировать просмотр документов"_s, page);
    // The toggled signal also comes from setChecked(), so without the m_filling check each showing
    // of the window could write the flag back to the ini file.
    connect(chk_UseThreadExportDoc, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_program.Settings.SetUseThreadExportDoc(on);
        writeFlag(u"Main"_s, u"UseThreadExportDoc"_s, on);
    });
    chk_UseSimpleCPL = new QCheckBox(u"Упрощенные печатные формы документов"_s, page);
    connect(chk_UseSimpleCPL, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        writeFlag(u"Main"_s, u"UseSimpleCPL"_s, on);
        m_program.Settings.SetUseSimpleCPL(on);
        // The templates are loaded again at once for the new mode, so the change does not wait for
        // a restart.
        m_program.Templates.LoadCPL(on);
    });
    chkIncludeXSInoNamespaceSchemaLocation = new QCheckBox(u"Добавлять в XML информацию о версии схемы (XSD)"_s, page);
    connect(chkIncludeXSInoNamespaceSchemaLocation, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        // This flag is kept in IncludeXsdLocation and not in the program settings; FormShow reads
        // it from the same place.
        IncludeXsdLocation = on;
        writeFlag(u"Main"_s, u"IncludeXSInoNamespaceSchemaLocation"_s, on);
    });

    AdminPasswordEdit = new QLineEdit(page);
    AdminPasswordEdit->setEchoMode(QLineEdit::Password);
    AdminPasswordEdit->setPlaceholderText(u"новый пароль"_s);
    btnAdminPassword = new QPushButton(u"Сохранить пароль"_s, page);
    connect(btnAdminPassword, &QPushButton::clicked, this, &TFrm_Settings::btnAdminPasswordClick);
    auto* password = new QHBoxLayout;
    password->addWidget(new QLabel(u"Пароль администратора базы данных"_s, page));
    password->addWidget(AdminPasswordEdit);
    password->addWidget(btnAdminPassword);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdmin);
    buttons->addWidget(btnDBManager);
    buttons->addWidget(btnDownload);
    buttons->addStretch();
    v->addLayout(buttons);
    v->addLayout(password);
    v->addWidget(chk_SkinUse);
    v->addWidget(rgbx_SkinName);
    v->addWidget(chk_UseThreadExportDoc);
    v->addWidget(chk_UseSimpleCPL);
    v->addWidget(chkIncludeXSInoNamespaceSchemaLocation);
    v->addStretch();
    return page;
}

// Filled before the base class handles the event, and at every showing, so settings changed
// elsewhere meanwhile are picked up.
void TFrm_Settings::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFrm_Settings::FormShow()
{
    // Set around the whole filling. An early return added between here and the end would leave it
    // set, and the handlers would then ignore the user.
    m_filling = true;
    // A limit set in the ini file above the field's range is shown as it is, not cut down to it.
    SelectTOPx_V->setMaximum(qMax(5000, m_program.Settings.RecordsLimit()));
    // The maximum is raised first, because a spin box cuts a value to its range. A limit of 12000
    // gives a maximum of 12000 and is shown whole; a limit of -5 becomes 0 and reads as no limit.
    SelectTOPx_V->setValue(qMax(0, m_program.Settings.RecordsLimit()));
    chk_UseThreadExportDoc->setChecked(m_program.Settings.UseThreadExportDoc());
    chk_UseSimpleCPL->setChecked(m_program.Settings.UseSimpleCPL());
    chkIncludeXSInoNamespaceSchemaLocation->setChecked(IncludeXsdLocation);
    chk_SkinUse->setChecked(m_program.Settings.SkinActive());
    // The skin's name is matched without regard to case. A name missing from the list checks no
    // button, so the selection stays as it was.
    for (int i = 0; i < TProgramSettings::SkinNames().size(); ++i) {
        if (TProgramSettings::SkinNames()[i].compare(m_program.Settings.SkinName(), Qt::CaseInsensitive) == 0)
            m_skins->button(i)->setChecked(true);
    }
    m_filling = false;
}

void TFrm_Settings::showAwpSettings()
{
    ClientDataSet& config = m_program.Awp.CDS_AWP_Config();
    Dir_CF->setText(configText(config, u"Dir_CF"_s));
    Dir_CF2->setText(configText(config, u"Dir_CF2"_s));
    Dir_EDI->setText(configText(config, u"Dir_EDI"_s));
    Dir_Invoices->setText(configText(config, u"Dir_Invoices"_s));
    Dir_Notifications->setText(configText(config, u"Dir_Notifications"_s));
    Dir_Requests->setText(configText(config, u"Dir_Requests"_s));
}

void TFrm_Settings::writeFlag(const QString& section, const QString& key, bool on)
{
    // A failed write changes nothing for the running program; the next start reads the old value.
    (void)INI_Write(section, key, on ? u"1"_s : u"0"_s, AppPaths::IniFile());
}

void TFrm_Settings::btnSelectAwpDirClick()
{
    // The dialog is given the marker's name to start with, and the same variable returns the
    // user's choice.
    QString file = u"AWP_Run"_s;
    if (!Dialogs::SelectFile(this, u"Укажите папку с файлом обмена: AWP_Run|*.*"_s, file))
        return;
    // Hidden first and shown again only at the end, so a wrong folder or a failed load does not
    // leave the previous folders on view as if they belonged to the new choice.
    Panel_AWP_Settings->hide();
    // Only the folder of the chosen file counts. Any file in it will do, provided the marker file
    // is found there by the check below.
    const QString folder = WithTrailingSlash(QFileInfo(file).absolutePath());
    // The workstation program writes its marker as "AWP_run"; any letter case is the same marker.
    if (!QFileInfo(AppPaths::FindNoCase(folder, u"AWP_Run"_s)).isFile()) {
        Dialogs::Warning(this,
            u"Укажите правильную папку для обмена и проверьте статус мониторинга в Quillvane.АРМ.\r\n"
            u"Описание: не найден файл обмена: AWP_Run"_s);
        return;
    }
    Dir_AWP->setText(folder);
    bool loaded = false;
    try {
        // A data set error is logged and then treated like a plain failure: loaded stays false,
        // the participants are not replaced and the ini file keeps its folder.
        loaded = m_program.Awp.Load_AWP_Files(folder);
    } catch (const DataSetError& e) {
        XLog(u"Ошибка чтения конфигурации Quillvane.АРМ: "_s + e.message());
    }
    if (!loaded)
        return;
    // Read before the next line replaces the participants; afterwards the old list needed for the
    // announcement would be gone.
    const QString before = m_program.Own.OwnIds();
    m_program.Own.IDUsers = m_program.Awp.IDUsers();
    showAwpSettings();
    Panel_AWP_Settings->show();
    (void)INI_Write(u"Server"_s, u"Dir"_s, folder, AppPaths::IniFile());
    // Comes last, when the new participants, the fields and the saved folder are already in place
    // for whoever reacts to it.
    announceOwnParticipants(before);
}

void TFrm_Settings::announceOwnParticipants(const QString& before)
{
    m_program.Own.AnnounceOwnParticipants(before);
}

void TFrm_Settings::btnDeleteUserClick()
{
    IOwnUsers& users = m_program.Awp;
    const int count = int(users.OwnUsers().size());
    if (count == 0)
        return;
    // The last participant cannot be removed. An empty list is left above without a message, since
    // there is nothing to remove.
    if (count == 1) {
        Dialogs::Warning(
            this, u"Удаление пользователя невозможно,\r\nв списке должен оставаться хотя бы один пользователь."_s);
        return;
    }
    // The reload merges the local copy in "config/" first: without the removal saved there it would bring
    // the participant straight back. One the workstation program itself still lists returns with its files.
    const QModelIndex current = GridUsers->currentIndex();
    // The grid's row is used directly as the index in the list of own participants, so the models
    // in between have to keep its order: with a sorting model the row would have to be mapped back
    // first. Without a current row the first participant is taken. A failed removal is only
    // logged, and the reload follows all the same.
    if (QString error; !users.RemoveOwnUser(current.isValid() ? current.row() : 0, error))
        XLog(u"Не удалось сохранить локальную копию конфигурации Quillvane.АРМ: "_s + error);
    // Read before the reload, so that the announcement can compare the lists from before and after
    // it.
    const QString before = m_program.Own.OwnIds();
    (void)m_program.Load_Config();
    announceOwnParticipants(before);
}

void TFrm_Settings::btnAdminClick()
{
    QString answer;
    if (!Dialogs::InputQuery(this, u"Доступ к программе"_s, u"Введите пароль"_s, answer))
        return;
    // The date is taken once, so the code registered with the log and the code checked belong to
    // the same day even if midnight passes between the two.
    const QDate today = m_program.Clock.Today();
    // The day's code may not have been registered at start (the program ran past midnight).
    LogWriter().AddSecret(InstallSettings::ConsoleCode(today, AppPaths::IniFile()));
    if (!InstallSettings::ConsoleCodeMatches(answer, today, AppPaths::IniFile())) {
        Dialogs::Warning(this, u"Некорректный пароль для подключения"_s);
        return;
    }
    // Made at the first accepted password and kept as a child of this window. The password is
    // still asked for at each press, also when the window already exists.
    if (!m_dev)
        m_dev = new TFrm_Dev(m_program, this);
    m_dev->show();
    m_dev->raise();
}

void TFrm_Settings::btnDBManagerClick()
{
    // Made at the first press and then reused, so later presses bring back the same window.
    if (!m_dbManager)
        m_dbManager = new TFrm_DBManager(m_program, m_jobs, this);
    m_dbManager->show();
    m_dbManager->raise();
}

void TFrm_Settings::btnDownloadClick()
{
    // Only a web page is opened: the setting never starts a program or opens a local file.
    const QString address = InstallSettings::DownloadURL(AppPaths::IniFile());
    const QUrl url(address);
    // QUrl gives the scheme in lower case, so the spelling in the ini file does not matter. An
    // empty setting is not a valid URL, and an address without a scheme fails the comparison; both
    // end in the warning.
    if (!url.isValid() || (url.scheme() != u"https"_s && url.scheme() != u"http"_s)) {
        Dialogs::Warning(this, u"Не указан адрес загрузки дистрибутива: "_s + address);
        return;
    }
    if (!OpenProgram(u"xdg-open"_s, {url.toString()}))
        Dialogs::Warning(this, u"Не удалось открыть адрес загрузки дистрибутива: "_s + url.toString());
}

void TFrm_Settings::btnAdminPasswordClick()
{
    const QString password = AdminPasswordEdit->text();
    if (password.isEmpty()) {
        Dialogs::Warning(this, u"Введите пароль администратора базы данных"_s);
        return;
    }
    // Registered before anything can write it, so no log line ever carries it.
    LogWriter().AddSecret(password);
    // The file is written first. If that fails, the running program keeps its old password, in
    // step with the file, and the typed text stays in the field for another try.
    if (!TProgramSettings::WriteAdminPassword(password)) {
        Dialogs::Warning(this, u"Не удалось сохранить пароль в файл настроек: "_s + AppPaths::IniFile());
        return;
    }
    m_program.SetAdminPassword(password);
    AdminPasswordEdit->clear();
    XLog(u"Пароль администратора базы данных изменен"_s);
}

void TFrm_Settings::skinUseChanged(bool checked)
{
    if (m_filling)
        return;
    // The skin's name is kept while skins are off, so switching them on again brings back the same
    // one.
    m_program.Settings.SetSkin(m_program.Settings.SkinName(), checked);
    Skin(m_program.Settings.SkinName(), checked);
    writeFlag(u"Themes"_s, u"Active"_s, checked);
}

void TFrm_Settings::skinChosen(int index)
{
    // The index is checked because it is used to read the list of names; QButtonGroup gives -1 for
    // a button without an id.
    if (m_filling || index < 0 || index >= TProgramSettings::SkinNames().size())
        return;
    const QString name = TProgramSettings::SkinNames()[index];
    // Clicking the skin already in use does not repaint the program, though its name is still
    // written to the ini file.
    if (name.compare(m_program.Settings.SkinName(), Qt::CaseInsensitive) != 0) {
        m_program.Settings.SetSkin(name, m_program.Settings.SkinActive());
        // With skins switched off the new name is only remembered: ApplySkin gets false and keeps
        // the platform's look until they are switched on.
        Skin(name, m_program.Settings.SkinActive());
    }
    (void)INI_Write(u"Themes"_s, u"Name"_s, name, AppPaths::IniFile());
}

// Runs for every change of the value. A spin box reports while the user types by default, so
// entering 350 can store 3, 35 and then 350, the last one being what stays.
void TFrm_Settings::limitChanged(int value)
{
    if (m_filling)
        return;
    (void)INI_Write(u"Database"_s, u"RecordsLimit"_s, QString::number(value), AppPaths::IniFile());
    m_program.Settings.SetRecordsLimit(value);
}
