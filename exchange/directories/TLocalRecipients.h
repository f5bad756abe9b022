#pragma once

#include "Clock.h"

#include <QDateTime>
#include <QString>

#include <functional>

class ClientDataSet;
struct TSelectedUser;

// The recipients directory the user keeps by hand, in the file "LocalRecipients" beside the program. It
// is kept as an XML data packet (the binary form of the old platform is not read); a file of the older
// layout, without the bank fields, is read into the current one and saved in it at the next save.
class TLocalRecipients
{
public:
    // `clock` stamps the rows.
    TLocalRecipients(ClientDataSet& table, const TClock& clock);

    // The program folder + "LocalRecipients".
    static QString Get_LocalRecipientsFileName();
    // The fields of the directory in their order, the table opened empty.
    static void CreateTable(ClientDataSet& table);
    // Before a row is posted: the first posting stamps DT_Add, every posting DT_Change (local time).
    static void BeforePost(ClientDataSet& table, const QDateTime& now);

    // Reads the file when there is one; without it the table stays as it is. A file that is not a data
    // packet is reported and left alone: the next save moves it aside (".bad") instead of writing over it.
    [[nodiscard]] bool Load(QString& error);
    [[nodiscard]] bool SaveLocalRecipients(QString& error);
    bool Unreadable() const { return m_unreadable; }

    // "Добавить": a row to edit in place, posted with its placeholders.
    void Add();
    // "Удалить запись": the current row goes and the directory is saved.
    [[nodiscard]] bool DeleteCurrent(QString& error);
    // A click into the mark column: 0 or 6 becomes 2, 2 becomes 4, 4 becomes 6; saved.
    [[nodiscard]] bool CycleMark(QString& error);
    // "Выбрать": the current row as the selected participant; saved first. False without a row.
    [[nodiscard]] bool SelectCurrent(TSelectedUser& user, QString& error);

private:
    void post();

    ClientDataSet& m_table;
    const TClock& m_clock;
    bool m_unreadable = false;
};
