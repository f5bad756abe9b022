#include "TFrm_Dev.h"

#include "DocKinds.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "ProgramServices.h"
#include "TFrm_UsersSearch.h"
#include "Unit_Dialogs.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString elapsedText(const QElapsedTimer& timer)
{
    return u"время: "_s + QString::number(timer.elapsed()) + u" мсек"_s;
}

// An unindented line starting with one of these words begins a statement of its own.
bool beginsStatement(const QString& line)
{
    static const QStringList kVerbs = {u"delete"_s, u"insert"_s, u"update"_s, u"merge"_s, u"execute"_s, u"alter"_s,
        u"create"_s, u"recreate"_s, u"drop"_s, u"grant"_s, u"revoke"_s};
    if (line.isEmpty() || line.front().isSpace())
        return false;
    const QString word = line.section(u' ', 0, 0).toLower();
    return kVerbs.contains(word);
}

} // namespace

QStringList ConsoleStatements(const QString& text)
{
    QStringList statements;
    QString current;
    const auto finish = [&] {
        const QString s = current.trimmed();
        if (!s.isEmpty())
            statements << s;
        current.clear();
    };
    QChar quote;
    for (const QString& line : text.split(u'\n')) {
        if (quote.isNull() && beginsStatement(line))
            finish();
        for (const QChar c : line) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u';') {
                finish();
                continue;
            }
            current += c;
        }
        current += u'\n';
    }
    finish();
    return statements;
}

TFrm_Dev::TFrm_Dev(TProgramServices& program, QWidget* parent)
    : QDialog(parent)
    , m_program(program)
{
    setWindowTitle(u"Консоль разработчика"_s);
    Pages = new QTabWidget(this);
    auto* page = new QWidget(Pages);
    auto* v = new QVBoxLayout(page);
    auto* buttons = new QHBoxLayout;
    btnExecute = new QPushButton(u"Выполнить"_s, page);
    btnClearBase = new QPushButton(u"Очистка базы"_s, page);
    btnUsersSearch = new QPushButton(u"Поиск пользователей"_s, page);
    btnFetch = new QPushButton(u"Получить"_s, page);
    for (QPushButton* b : {btnExecute, btnClearBase, btnUsersSearch, btnFetch})
        buttons->addWidget(b);
    buttons->addStretch();
    ExecuteQueryText = new QPlainTextEdit(page);
    ExecuteQueryText->setPlainText(
        u" select DATA from FILES where FILEGUID in (select a.FILEGUID FROM DOCS a where a.PARENTFILEGUID=:FILEGUID and a.FILETYPE=%1)"_s
            .arg(DocKinds::DetachedSignature.code()));
    Grid = new QTableWidget(page);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addLayout(buttons);
    v->addWidget(ExecuteQueryText, 1);
    v->addWidget(Grid, 2);
    Pages->addTab(page, u"Работа с базой данных"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    resize(760, 520);
    connect(btnExecute, &QPushButton::clicked, this, &TFrm_Dev::btnExecuteClick);
    connect(btnFetch, &QPushButton::clicked, this, &TFrm_Dev::btnFetchClick);
    connect(btnClearBase, &QPushButton::clicked, this, &TFrm_Dev::btnClearBaseClick);
    connect(btnUsersSearch, &QPushButton::clicked, this, &TFrm_Dev::btnUsersSearchClick);
}

QString ConsoleFailure(const QString& engineText)
{
    // The engine's messages of Firebird 3, by what they mean for the one who typed the statement.
    static const struct
    {
        const char16_t* part;
        const char16_t* words;
    } known[] = {
        {u"Token unknown",
            u"В тексте оператора ошибка: база данных не разобрала его. Проверьте написание в месте, "
            u"которое указано ниже (строка и столбец)."},
        {u"Unexpected end of command", u"Оператор не закончен. Проверьте, что текст введен целиком."},
        {u"Table unknown", u"В базе нет таблицы или представления с таким именем. Проверьте имя."},
        {u"Column unknown", u"В таблице нет поля с таким именем. Проверьте имя поля."},
        {u"Procedure unknown", u"В базе нет процедуры или функции с таким именем. Проверьте имя."},
        {u"violation of PRIMARY or UNIQUE KEY",
            u"Запись с таким ключом уже есть в базе. Измените значение ключа "
            u"или измените существующую запись."},
        {u"violation of FOREIGN KEY", u"Оператор нарушил связь между таблицами. Проверьте связанные записи."},
        {u"validation error for column",
            u"Значение не подходит для поля (например, пустое значение в "
            u"обязательном поле). Проверьте значения."},
        {u"conversion error", u"Значение не удалось преобразовать к типу поля. Проверьте значения и их формат."},
        {u"arithmetic exception", u"Значение слишком длинное или велико для поля. Проверьте значения."},
        {u"lock conflict", u"Записи заняты другой операцией программы. Повторите оператор немного позже."},
        {u"deadlock", u"Записи заняты другой операцией программы. Повторите оператор немного позже."},
        {u"no permission", u"Нет прав на эту операцию."},
        {u"unsuccessful metadata update",
            u"Не удалось изменить структуру базы. Проверьте, что объект существует "
            u"и не используется."},
    };
    for (const auto& k : known) {
        if (engineText.contains(QString::fromUtf16(k.part), Qt::CaseInsensitive))
            return QString::fromUtf16(k.words) + u"\r\nТекст ошибки базы данных: "_s + engineText;
    }
    return u"База данных не выполнила оператор. Проверьте его текст.\r\nТекст ошибки базы данных: "_s + engineText;
}

void TFrm_Dev::btnExecuteClick()
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    // The console's one job is to run the statements typed into it (no values to bind), one after another:
    // the engine takes one statement at a time. The store holds its lock for each, so no import writes at
    // the same time. The first that fails stops the rest and is named.
    const QStringList statements = ConsoleStatements(ExecuteQueryText->toPlainText());
    bool ok = !statements.isEmpty();
    if (!ok)
        error = u"Не указан запрос"_s;
    for (const QString& statement : statements) {
        if (!m_program.Store.ExecuteQuery(statement, error)) {
            error = ConsoleFailure(error);
            if (statements.size() > 1)
                error = u"Оператор: "_s + statement + u"\r\n"_s + error;
            ok = false;
            break;
        }
    }
    if (!ok)
        Dialogs::Warning(this, u"Прозошла ошибка: \r\n"_s + error + u"\r\n"_s + elapsedText(timer));
    else
        Dialogs::Information(this, u"Успешно, "_s + elapsedText(timer));
}

void TFrm_Dev::btnFetchClick()
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!fetch(ExecuteQueryText->toPlainText(), error))
        Dialogs::Warning(this, u"Прозошла ошибка: \r\n"_s + ConsoleFailure(error) + u"\r\n"_s + elapsedText(timer));
    else
        Dialogs::Information(this, u"Успешно, "_s + elapsedText(timer));
}

bool TFrm_Dev::fetch(const QString& sql, QString& error)
{
    Grid->clear();
    Grid->setRowCount(0);
    Grid->setColumnCount(0);
    FbConnection& db = m_program.Database.dbRead();
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    FbStatement st(db);
    if (!tr.start(error) || !st.prepare(tr, sql, error) || !st.open(tr, error))
        return false;
    QStringList titles;
    for (int c = 0; c < st.columnCount(); ++c)
        titles << st.columnName(c);
    Grid->setColumnCount(int(titles.size()));
    Grid->setHorizontalHeaderLabels(titles);
    int row = 0;
    while (row < kMaxRows && st.next(error)) {
        Grid->insertRow(row);
        for (int c = 0; c < st.columnCount(); ++c) {
            const QVariant value = st.value(c);
            const QString text = value.typeId() == QMetaType::QByteArray
                ? u"(BLOB, байт: "_s + QString::number(value.toByteArray().size()) + u')'
                : value.toString();
            Grid->setItem(row, c, new QTableWidgetItem(text));
        }
        ++row;
    }
    return error.isEmpty();
}

void TFrm_Dev::btnClearBaseClick()
{
    ExecuteQueryText->setPlainText(u"delete from DOCS\ndelete from FILES"_s);
}

void TFrm_Dev::btnUsersSearchClick()
{
    if (!m_usersSearch)
        m_usersSearch = new TFrm_UsersSearch(m_program, this);
    m_usersSearch->show();
    m_usersSearch->raise();
}
