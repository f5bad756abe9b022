#include "DatabaseSchema.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "FreshDatabase.h"
#include "TempHome.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class Schema : public FreshDatabase
{
protected:
    QStringList column(const QString& sql)
    {
        QStringList values;
        FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
        FbStatement st(db);
        EXPECT_TRUE(tr.start(error) && st.prepare(tr, sql, error) && st.open(tr, error)) << error.toStdString();
        while (st.next(error))
            values << st.value(0).toString().trimmed();
        EXPECT_EQ(error, QString());
        return values;
    }

    void insert(const QString& guid) { run(u"INSERT INTO DOCS (FILEGUID) VALUES ('"_s + guid + u"')"_s); }
};

} // namespace

// A file of the first schema holds rows, never changed since they were stored (as signatures are), whose places
// do not follow the order they were stored in: one took the room an old version of a changed row left. The
// upgrade numbers them in the order they were stored, and a row stored after it follows them.
TEST_F(Schema, UpgradeNumbersStoredRowsInTheOrderTheyWereStored)
{
    const std::vector<DatabaseSchema::Step> first(DatabaseSchema::Steps().begin(), DatabaseSchema::Steps().begin() + 1);
    ASSERT_TRUE(DatabaseSchema::Upgrade(db, first, error)) << error.toStdString();
    ASSERT_EQ(DatabaseSchema::Version(db, error), 1);
    insert(u"P"_s);
    insert(u"A"_s);
    insert(u"B"_s);
    {
        // A change of a row leaves its old version behind while a reader holds it; once it is collected, the
        // next row stored takes its room.
        FbConnection reader;
        ASSERT_TRUE(reader.open(params, error)) << error.toStdString();
        FbTransaction older(reader);
        ASSERT_TRUE(older.start(error)) << error.toStdString();
        run(u"UPDATE DOCS SET ID_STATUS = 7 WHERE FILEGUID = 'P'"_s);
        run(u"UPDATE DOCS SET ID_STATUS = 5 WHERE FILEGUID = 'P'"_s);
        insert(u"C"_s);
    }
    (void)column(u"SELECT FILEGUID FROM DOCS"_s); // collects it
    insert(u"D"_s);
    const QStringList stored {u"A"_s, u"B"_s, u"C"_s, u"D"_s};
    ASSERT_NE(column(u"SELECT FILEGUID FROM DOCS WHERE FILEGUID <> 'P' ORDER BY RDB$DB_KEY"_s), stored)
        << "the rows lie in the order they were stored: nothing to show";

    ASSERT_TRUE(DatabaseSchema::Upgrade(db, error)) << error.toStdString();
    EXPECT_EQ(DatabaseSchema::Version(db, error), DatabaseSchema::CurrentVersion());
    insert(u"E"_s);
    EXPECT_EQ(column(u"SELECT FILEGUID FROM DOCS WHERE FILEGUID <> 'P' ORDER BY STORE_ORDER"_s),
        stored + QStringList {u"E"_s});
    EXPECT_TRUE(column(u"SELECT FILEGUID FROM DOCS WHERE STORE_ORDER IS NULL"_s).isEmpty());
    EXPECT_EQ(column(u"SELECT COUNT(DISTINCT STORE_ORDER) FROM DOCS"_s), QStringList {u"6"_s});
}
