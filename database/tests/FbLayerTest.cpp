/*
 * Exercises the Firebird layer against real database files: statements, transactions, attachments,
 * damage reports, backup services and query plans. Most tests run on the fixture's open connection
 * `db` and share its `params`, `home` and `error`; those that need a second attachment, or a file
 * they may spoil, open their own from a copy of the parameters. ASSERT is used where later steps
 * depend on the result, EXPECT where the test can go on. Transactions are mostly confined to inner
 * blocks or ended with a commit, because leaving a scope rolls back what is still active.
 */
#include "DatabasePages.h"
#include "FbConnection.h"
#include "FbDamage.h"
#include "FbServices.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "FreshDatabase.h"
#include "TDatabase.h"
#include "TempHome.h"
#include "Unit_ExceptLog.h"
#include "Unit_Log.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A fresh database in a temporary folder with one table holding every kind of column the store uses.
class FbLayer : public FreshDatabase
{
protected:
    // The base SetUp supplies the open database. Its fatal failures only return from that call, so
    // the wrapper stops here before the table is created on a connection that may not exist.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FreshDatabase::SetUp());
        run(u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(50), SUMMA NUMERIC(18,2), "
            u"DT TIMESTAMP, DATA BLOB SUB_TYPE 0, NOTE BLOB SUB_TYPE 1)"_s);
    }
};

} // namespace

// Writes one row through named parameters, commits, and reads it back in another transaction
// through a positional one, so both binding styles and the conversions in both directions are
// covered.
TEST_F(FbLayer, ValuesRoundTripThroughNamedParameters)
{
    // The 250 milliseconds check that the fraction of a second survives, and Qt::UTC matches the
    // form in which timestamps are read back, so the two values compare equal.
    const QDateTime when(QDate(2021, 2, 1), QTime(10, 15, 0, 250), Qt::UTC);
    const QByteArray bytes(100000, '\x01');
    {
        FbTransaction tr(db);
        ASSERT_TRUE(tr.start(error));
        FbStatement st(db);
        ASSERT_TRUE(st.prepare(tr,
            u"INSERT INTO T (ID, NAME, SUMMA, DT, DATA, NOTE) "
            u"VALUES (:ID, :NAME, :SUMMA, :DT, :DATA, :NOTE)"_s,
            error))
            << error.toStdString();
        EXPECT_EQ(st.parameterCount(), 6);
        // Bound in lower case although the text says :ID; names are matched regardless of case.
        st.bind(u"id"_s, 1);
        // Quotes and a colon inside a value must come back as they are: a bound value is not
        // parsed as SQL.
        st.bind(u"NAME"_s, u"Счёт-фактура ' \" :NOT_A_PARAM"_s);
        // The column has two decimals, so the double 1234.5 is read back as the exact text
        // "1234.50".
        st.bind(u"SUMMA"_s, 1234.5);
        st.bind(u"DT"_s, when);
        st.bind(u"DATA"_s, bytes);
        st.bind(u"NOTE"_s, u"текст"_s);
        ASSERT_TRUE(st.execute(tr, error)) << error.toStdString();
        EXPECT_EQ(st.rowsAffected(), 1);
        ASSERT_TRUE(tr.commit(error));
    }
    FbTransaction ro(db, FbTransaction::Mode::ReadOnly);
    ASSERT_TRUE(ro.start(error));
    FbStatement q(db);
    // ':X' stands inside a string literal and must not be taken for a parameter; the ? is then the
    // only one, at index 0.
    ASSERT_TRUE(q.prepare(ro, u"SELECT ID, NAME, SUMMA, DT, DATA, NOTE, ':X' AS LIT FROM T WHERE ID = ?"_s, error))
        << error.toStdString();
    q.bind(0, 1);
    ASSERT_TRUE(q.open(ro, error)) << error.toStdString();
    ASSERT_TRUE(q.next(error)) << error.toStdString();
    EXPECT_EQ(q.value(u"ID"_s).toLongLong(), 1);
    EXPECT_EQ(q.value(u"NAME"_s).toString(), u"Счёт-фактура ' \" :NOT_A_PARAM"_s);
    EXPECT_EQ(q.value(u"SUMMA"_s).toString(), u"1234.50"_s);
    EXPECT_EQ(q.value(u"DT"_s).toDateTime(), when);
    EXPECT_EQ(q.value(u"DATA"_s).toByteArray(), bytes);
    EXPECT_EQ(q.value(u"NOTE"_s).toString(), u"текст"_s);
    EXPECT_EQ(q.value(u"LIT"_s).toString(), u":X"_s);
    // At the end next() returns false and leaves the error empty, which is how a caller tells the
    // end from a failed fetch.
    EXPECT_FALSE(q.next(error));
    EXPECT_TRUE(error.isEmpty());
}

// One prepared INSERT is run four times with new bindings, then the rows are read in ID order and
// compared with the same table, inside the same uncommitted transaction.
TEST_F(FbLayer, NullsAndNegativeScaledValues)
{
    FbTransaction tr(db);
    ASSERT_TRUE(tr.start(error));
    FbStatement st(db);
    ASSERT_TRUE(st.prepare(tr, u"INSERT INTO T (ID, NAME, SUMMA, DT) VALUES (?, ?, ?, ?)"_s, error));
    struct Row
    {
        int id;
        QVariant summa;
        const char16_t* text; // expected, nullptr = NULL
    };
    // The amounts are given as a null, doubles and a text. -0.05 is the delicate one: scaled by
    // 100 it is -5, and the sign has to survive although the whole part is zero. "7" gains its two
    // decimals and becomes "7.00".
    const Row rows[] = {{1, QVariant(), nullptr}, {2, -0.05, u"-0.05"}, {3, u"7"_s, u"7.00"}, {4, -12.5, u"-12.50"}};
    for (const Row& row : rows) {
        st.bind(0, row.id);
        st.bind(1, QVariant());
        st.bind(2, row.summa);
        // A QDateTime without a value is stored as NULL, just like the invalid QVariant bound to
        // NAME.
        st.bind(3, QDateTime());
        ASSERT_TRUE(st.execute(tr, error)) << error.toStdString();
    }
    FbStatement q(db);
    ASSERT_TRUE(q.prepare(tr, u"SELECT ID, NAME, SUMMA, DT FROM T ORDER BY ID"_s, error));
    ASSERT_TRUE(q.open(tr, error));
    for (const Row& row : rows) {
        ASSERT_TRUE(q.next(error));
        EXPECT_TRUE(q.isNull(1));
        EXPECT_TRUE(q.isNull(3));
        if (row.text)
            EXPECT_EQ(q.value(2).toString(), QString::fromUtf16(row.text)) << row.id;
        else
            EXPECT_TRUE(q.isNull(2));
    }
}

// Sends a file into a blob and streams it out again, so neither direction goes through a bound or
// returned QByteArray.
TEST_F(FbLayer, BlobsStreamFromAndToDevices)
{
    // 3145745 bytes: three mebibytes and a tail of 17, so the length is not a multiple of a
    // power-of-two buffer and a lost last piece would show.
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    // The values run 0, 31, 62 and so on, and repeat after 251 bytes. As 251 is odd, blocks of a
    // power-of-two size do not line up with the pattern, and a block swapped or repeated next to
    // its neighbour changes the content.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 % 251);
    QFile source(home.path(u"big.bin"_s));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(big);
    // Closing writes out what is buffered, and reopening puts the read position at the start.
    source.close();
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));

    FbTransaction tr(db);
    ASSERT_TRUE(tr.start(error));
    FbStatement st(db);
    ASSERT_TRUE(st.prepare(tr, u"INSERT INTO T (ID, DATA) VALUES (:ID, :DATA)"_s, error));
    st.bind(u"ID"_s, 1);
    // Only the device is remembered here; its bytes are read in execute(), so `source` must still
    // be open then.
    st.bindBlob(u"DATA"_s, &source);
    ASSERT_TRUE(st.execute(tr, error)) << error.toStdString();
    ASSERT_TRUE(tr.commit(error));

    FbTransaction ro(db, FbTransaction::Mode::ReadOnly);
    ASSERT_TRUE(ro.start(error));
    FbStatement q(db);
    ASSERT_TRUE(q.prepare(ro, u"SELECT DATA FROM T"_s, error));
    ASSERT_TRUE(q.open(ro, error));
    ASSERT_TRUE(q.next(error));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(q.readBlob(0, out, error)) << error.toStdString();
    EXPECT_EQ(out.data(), big);
}

// Covers two ways in which a write leaves no trace: refused by a read-only transaction, and undone
// when its transaction ends without a commit. The count at the end must be 0 after both.
TEST_F(FbLayer, ReadOnlyTransactionRefusesWritesAndRollbackUndoes)
{
    {
        FbTransaction ro(db, FbTransaction::Mode::ReadOnly);
        ASSERT_TRUE(ro.start(error));
        FbStatement st(db);
        // Preparing the INSERT is allowed in a read-only transaction; the refusal comes when it is
        // executed.
        ASSERT_TRUE(st.prepare(ro, u"INSERT INTO T (ID) VALUES (1)"_s, error));
        EXPECT_FALSE(st.execute(ro, error));
        EXPECT_FALSE(error.isEmpty());
    }
    {
        // st is declared after tr and so is destroyed before the rollback that tr's destructor
        // performs.
        FbTransaction tr(db);
        ASSERT_TRUE(tr.start(error));
        FbStatement st(db);
        ASSERT_TRUE(st.prepare(tr, u"INSERT INTO T (ID) VALUES (1)"_s, error));
        ASSERT_TRUE(st.execute(tr, error));
        // Going out of scope without a commit.
    }
    FbTransaction ro(db, FbTransaction::Mode::ReadOnly);
    ASSERT_TRUE(ro.start(error));
    FbStatement q(db);
    ASSERT_TRUE(q.prepare(ro, u"SELECT COUNT(*) FROM T"_s, error));
    ASSERT_TRUE(q.open(ro, error));
    ASSERT_TRUE(q.next(error));
    EXPECT_EQ(q.value(0).toLongLong(), 0);
}

// Failures at prepare, execute and open must each return false with a text that names the cause,
// and leave the statement and its transaction usable for the next step.
TEST_F(FbLayer, ErrorsComeBackAsText)
{
    FbTransaction tr(db);
    ASSERT_TRUE(tr.start(error));
    FbStatement st(db);
    EXPECT_FALSE(st.prepare(tr, u"SELECT NOPE FROM T"_s, error));
    EXPECT_TRUE(error.contains(u"NOPE"_s)) << error.toStdString();

    // The same statement object is prepared again after its failed prepare.
    ASSERT_TRUE(st.prepare(tr, u"INSERT INTO T (ID) VALUES (:ID)"_s, error));
    EXPECT_FALSE(st.execute(tr, error)) << "an unbound parameter is an error, not a NULL";
    EXPECT_TRUE(error.contains(u"ID"_s));
    st.bind(u"ID"_s, 1);
    ASSERT_TRUE(st.execute(tr, error));
    // Bindings stay in place between runs, so the second execute() inserts ID 1 again and meets
    // the primary key.
    EXPECT_FALSE(st.execute(tr, error));
    EXPECT_TRUE(error.contains(u"PRIMARY"_s) || error.contains(u"unique"_s)) << error.toStdString();

    FbConnection other;
    // The folder "none" does not exist in the temporary home, so the path cannot be opened. The
    // copy keeps the real password, which the error text must not reveal.
    FbConnection::Params missing = params;
    missing.database = home.path(u"none/EDO.FDB"_s);
    EXPECT_FALSE(other.open(missing, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(params.password));
}

// A worker's pair is opened from the main pair's parameters alone: the same file with the same password,
// both connections open; a missing file fails and is not created (only the main pair creates one).
TEST_F(FbLayer, AWorkersPairOpensLikeTheMainOne)
{
    TDatabase worker;
    ASSERT_TRUE(worker.ConnectLike(params, error)) << error.toStdString();
    EXPECT_TRUE(worker.IsConnected());
    EXPECT_TRUE(worker.dbMain().isOpen());
    EXPECT_TRUE(worker.dbRead().isOpen());
    EXPECT_EQ(worker.Params().database, params.database);
    EXPECT_EQ(worker.Params().password, params.password);

    // Here the first open fails, and ConnectLike() then closes the pair, so IsConnected() is
    // false.
    FbConnection::Params missing = params;
    missing.database = home.path(u"none/EDO.FDB"_s);
    TDatabase lost;
    EXPECT_FALSE(lost.ConnectLike(missing, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(lost.IsConnected());
    EXPECT_FALSE(QFile::exists(missing.database));
}

// Damage only a read of its pages finds: the header is intact, the file opens, and what the engine cannot
// read is its error of a damaged file, heard by the one listener. A missing file is no such error.
TEST_F(FbLayer, DamageOnlyAReadFindsIsToldAndAMissingFileIsNot)
{
    QStringList heard;
    FbDamage::SetListener([&heard](FbDamage::Fault, const QString& text) { heard << text; });
    // The listener refers to the local `heard`. The guard is declared after it and so runs first
    // on leaving the test, also when an ASSERT returns early; otherwise a later report would write
    // into a destroyed list.
    const auto stopListening = qScopeGuard([] { FbDamage::SetListener({}); });
    FbConnection other;
    FbConnection::Params missing = params;
    missing.database = home.path(u"none/EDO.FDB"_s);
    // The total over all faults is compared, so a missing file must not be reported under any of
    // them.
    quint64 before = FbDamage::Count();
    EXPECT_FALSE(other.open(missing, error));
    EXPECT_EQ(FbDamage::Count(), before) << error.toStdString();

    const struct
    {
        const char* what;
        std::function<void(QFile& file, int pageSize)> damage;
    } cases[] = {
        {"the file cut to half", [](QFile& file, int) { ASSERT_TRUE(file.resize(file.size() / 2)); }},
        {"32 KiB of random bytes in the middle",
            [](QFile& file, int pageSize) {
                // Dividing by the page size and multiplying again rounds the middle down to a page
                // boundary: with 8192-byte pages, 500000 becomes 61 * 8192 = 499712, and the 32768
                // bytes cover four whole pages.
                ASSERT_TRUE(DatabasePages::WriteNoise(file, file.size() / 2 / pageSize * pageSize, 32768, pageSize));
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FbConnection::Params damaged = params;
        // The case's description names its file, for example the_file_cut_to_half.FDB, so the
        // cases do not meet in one database.
        damaged.database = home.path(QString::fromLatin1(c.what).replace(u' ', u'_') + u".FDB"_s);
        FbConnection target;
        ASSERT_TRUE(target.create(damaged, error)) << error.toStdString();
        {
            // The table is committed in a transaction of its own before the INSERT that needs it
            // is prepared.
            FbTransaction tr(target);
            ASSERT_TRUE(tr.start(error)) << error.toStdString();
            FbStatement st(target);
            ASSERT_TRUE(
                st.prepare(tr, u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(400))"_s, error));
            ASSERT_TRUE(st.execute(tr, error)) << error.toStdString();
            ASSERT_TRUE(tr.commit(error)) << error.toStdString();
        }
        {
            FbTransaction tr(target);
            ASSERT_TRUE(tr.start(error)) << error.toStdString();
            FbStatement st(target);
            ASSERT_TRUE(st.prepare(tr, u"INSERT INTO T (ID, NOTE) VALUES (:ID, :NOTE)"_s, error));
            // 3000 rows of 300 characters make the file large enough for its middle to lie well
            // past the header, which the size check below confirms.
            for (int i = 1; i <= 3000; ++i) {
                st.bind(u"ID"_s, i);
                st.bind(u"NOTE"_s, QString(300, u'ж'));
                ASSERT_TRUE(st.execute(tr, error)) << error.toStdString();
            }
            ASSERT_TRUE(tr.commit(error)) << error.toStdString();
        }
        // The attachment has to be gone before the file is changed underneath: pages still cached
        // by the engine could hide the damage or be written over it.
        target.close();
        {
            QFile file(damaged.database);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            const int pageSize = DatabasePages::PageSize(file);
            // With more than 16 pages the middle lies at page 8 or later, so both kinds of damage
            // leave the header page whole.
            ASSERT_GT(file.size(), 16 * pageSize);
            ASSERT_NO_FATAL_FAILURE(c.damage(file, pageSize));
        }
        heard.clear();
        // What was heard, counted and remembered so far is set aside here, so the checks below see
        // only what this case's read reports.
        before = FbDamage::Count(FbDamage::Fault::Damage);
        FbDamage::ClearLast();
        bool failed = !target.open(damaged, error);
        EXPECT_FALSE(failed) << "the header is whole: " << error.toStdString();
        if (!failed) {
            FbTransaction tr(target, FbTransaction::Mode::ReadOnly);
            FbStatement st(target);
            // The steps stop at the first failure. The engine may meet the damage in any of them,
            // not only while fetching, and each counts as found.
            failed = !tr.start(error) || !st.prepare(tr, u"SELECT ID, NOTE FROM T"_s, error) || !st.open(tr, error);
            // Reads every row and drops it: the loop ends at the last row or at the first page
            // that cannot be read, and only a non-empty error marks the second.
            while (!failed && st.next(error)) { }
            failed = failed || !error.isEmpty();
        }
        EXPECT_TRUE(failed) << "every row read from a damaged file";
        EXPECT_EQ(FbDamage::LastFault(), FbDamage::Fault::Damage) << error.toStdString();
        EXPECT_GT(FbDamage::Count(FbDamage::Fault::Damage), before) << error.toStdString();
        ASSERT_FALSE(heard.isEmpty()) << error.toStdString();
        EXPECT_FALSE(heard.first().contains(params.password));
    }
}

// A full disk is no damaged database: the same write works once there is room.
TEST(FbDamageCodes, OnlyADamagedOrUnreadableFileAndAFullDiskApart)
{
    using F = FbDamage::Fault;
    // A row holds the engine's error codes, the system's error numbers and the fault expected from
    // both together. The system number can decide: the codes 335544344 and 335544737 give Damage
    // with 5, but NoSpace with 28 or 122. With no codes at all the result is None, while an error
    // that says nothing of the file, such as a duplicate key, is Other.
    const struct
    {
        const char* what;
        std::vector<long> codes;
        std::vector<long> systemErrors;
        F fault;
    } cases[] = {
        {"database file appears corrupt, wrong page type", {335544335, 335544650}, {}, F::Damage},
        {"a read of the file that failed", {335544344, 335544736}, {5}, F::Damage},
        {"a write that failed on a failing disk", {335544344, 335544737}, {5}, F::Damage},
        {"a write that found no room on the disk", {335544344, 335544737}, {28}, F::NoSpace},
        {"a write beyond the user's disk quota", {335544344, 335544737}, {122}, F::NoSpace},
        {"the file is shorter than expected", {335544344, 335544382}, {}, F::Damage},
        {"no file to open: the start's own error", {335544344, 335544734}, {2}, F::Other},
        {"a file that may not be opened", {335544344, 335544734}, {13}, F::NoAccess},
        {"another process holds the database", {335544344, 335545107}, {}, F::InUse},
        // The file cannot be read as a database: met at the attach the start-up tells it, met later it is damage.
        {"no database at all", {335544323}, {}, F::Damage},
        {"a page that says it is encrypted: this program never encrypts", {335545043, 335544842}, {}, F::Damage},
        {"a page that should be encrypted and is not", {335545109}, {}, F::Damage},
        {"a header naming a crypt plugin", {335545039}, {}, F::Damage},
        {"a page of another type than expected", {335544403}, {}, F::Damage},
        {"database corrupted", {335544404}, {}, F::Damage},
        {"a corrupt system table", {335544346}, {}, F::Damage},
        {"an unsupported on-disk structure", {335544379}, {}, F::Damage},
        {"a duplicate key", {335544665, 335544349}, {}, F::Other},
        {"no error", {}, {}, F::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FbDamage::Classify(c.codes, c.systemErrors), c.fault) << c.what;
        // IsDamage() must agree with Classify(): true for Damage alone, so a full disk, a denied
        // file or a database in use does not pass for a damaged one.
        EXPECT_EQ(FbDamage::IsDamage(c.codes, c.systemErrors), c.fault == F::Damage) << c.what;
    }
}

// An uncommitted insert on one attachment must stay invisible to another, and must become visible
// there once it is committed.
TEST_F(FbLayer, SecondAttachmentSeesCommitsOnly)
{
    FbConnection reader;
    ASSERT_TRUE(reader.open(params, error)) << error.toStdString();
    FbTransaction tr(db);
    ASSERT_TRUE(tr.start(error));
    FbStatement st(db);
    ASSERT_TRUE(st.prepare(tr, u"INSERT INTO T (ID) VALUES (1)"_s, error));
    ASSERT_TRUE(st.execute(tr, error));

    // Each call starts a new read-only transaction, which ends when the lambda returns, so the two
    // counts do not share any state. The reader also must not fail or wait while the insert is
    // pending.
    auto count = [&] {
        FbTransaction ro(reader, FbTransaction::Mode::ReadOnly);
        EXPECT_TRUE(ro.start(error));
        FbStatement q(reader);
        EXPECT_TRUE(q.prepare(ro, u"SELECT COUNT(*) FROM T"_s, error));
        EXPECT_TRUE(q.open(ro, error));
        EXPECT_TRUE(q.next(error));
        return q.value(0).toLongLong();
    };
    EXPECT_EQ(count(), 0);
    ASSERT_TRUE(tr.commit(error));
    EXPECT_EQ(count(), 1);
}

// Takes one database through backup, restore, validation and a last read of its row, with the
// refusals for a bad source or target in between.
TEST_F(FbLayer, BackupRestoreAndValidate)
{
    run(u"INSERT INTO T (ID, NAME) VALUES (7, 'семь')"_s);
    // The fixture's own attachment is given up first, so the services work on a file that this
    // test no longer holds open.
    db.close();
    FbServices services(u"SYSDBA"_s, params.password);
    QStringList lines;
    const QString backup = home.path(u"EDO.bak"_s);
    ASSERT_TRUE(services.backup(params.database, backup, error, [&](const QString& l) { lines << l; }))
        << error.toStdString();
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_TRUE(QFile::exists(backup));

    // The header dates the backup; a file that is no backup has no date.
    const QDateTime made = FbServices::BackupDate(backup);
    // A difference of up to two minutes in either direction is accepted between the header's time
    // and the present.
    EXPECT_LE(qAbs(made.secsTo(QDateTime::currentDateTime())), 120) << made.toString().toStdString();
    QFile junk(home.path(u"junk.bak"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(64, '\x01'));
    junk.close();
    // Three kinds of non-backup: a file of 64 equal bytes, a path with no file, and a real
    // database, which is valid in itself but has another format.
    for (const QString& file : {home.path(u"junk.bak"_s), home.path(u"missing.bak"_s), params.database})
        EXPECT_FALSE(FbServices::BackupDate(file).isValid()) << file.toStdString();

    const QString restored = home.path(u"R.FDB"_s);
    // The third argument tells whether an existing target may be replaced. With false the first
    // restore succeeds because R.FDB is not there yet, the second is refused, and the third, with
    // true, replaces the file.
    ASSERT_TRUE(services.restore(backup, restored, false, error)) << error.toStdString();
    EXPECT_FALSE(services.restore(backup, restored, false, error)) << "an existing file is refused";
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(params.password));
    ASSERT_TRUE(services.restore(backup, restored, true, error)) << error.toStdString();

    // All modes run on the restored copy, one after the other, so Repair and Sweep also have to
    // accept a database without faults.
    for (auto mode : {FbServices::ValidateMode::Analyse, FbServices::ValidateMode::CheckOnly,
             FbServices::ValidateMode::Repair, FbServices::ValidateMode::Sweep})
        EXPECT_TRUE(services.validate(restored, mode, error)) << int(mode) << " " << error.toStdString();

    // Opened only after the validation runs: finding row 7 shows that the data came through the
    // backup, both restores and the repair.
    FbConnection check;
    FbConnection::Params p = params;
    p.database = restored;
    ASSERT_TRUE(check.open(p, error));
    FbTransaction ro(check, FbTransaction::Mode::ReadOnly);
    ASSERT_TRUE(ro.start(error));
    FbStatement q(check);
    ASSERT_TRUE(q.prepare(ro, u"SELECT NAME FROM T WHERE ID = 7"_s, error));
    ASSERT_TRUE(q.open(ro, error));
    ASSERT_TRUE(q.next(error));
    EXPECT_EQ(q.value(0).toString(), u"семь"_s);

    // A missing backup must fail as well, here with a target that does not exist, so the refusal
    // cannot come from the overwrite rule.
    EXPECT_FALSE(services.restore(home.path(u"missing.bak"_s), home.path(u"X.FDB"_s), false, error));
    EXPECT_FALSE(error.isEmpty());
}

// Closing a connection ends the attachment its statements belong to. Reopening the same
// FbConnection gives a new one, and a statement prepared on the old one must notice the change
// although the connection is open again.
TEST_F(FbLayer, StatementOutlivingItsAttachmentIsNoLongerPrepared)
{
    // Held by pointer so that the test can choose the moment of its destruction.
    auto st = std::make_unique<FbStatement>(db);
    {
        FbTransaction tr(db);
        ASSERT_TRUE(tr.start(error));
        ASSERT_TRUE(st->prepare(tr, u"SELECT COUNT(*) FROM T"_s, error));
        ASSERT_TRUE(st->open(tr, error));
        // The transaction ends while the cursor is still open, and before the connection is closed
        // below.
        ASSERT_TRUE(tr.commit(error));
    }
    db.close();
    ASSERT_TRUE(db.open(params, error));
    EXPECT_FALSE(st->isPrepared());
    FbTransaction tr(db);
    ASSERT_TRUE(tr.start(error));
    // Opening is refused with an ordinary error; preparing the same object again binds it to the
    // new attachment.
    EXPECT_FALSE(st->open(tr, error));
    ASSERT_TRUE(st->prepare(tr, u"SELECT COUNT(*) FROM T"_s, error)) << error.toStdString();
    ASSERT_TRUE(st->open(tr, error));
    EXPECT_TRUE(st->next(error));
    // Destroyed here, before tr: as st was declared first, it would otherwise outlive the
    // transaction its open cursor belongs to.
    st.reset();
}

TEST_F(FbLayer, EngineExceptionsHandledInsideAreNotReported)
{
    // The engine raises and catches exceptions of its own on every attach; only the program's own throws
    // belong in the exception log.
    StartLog();
    // From here on throws are recorded, so the attach, the failed open and the failed prepare in
    // the block below all run under tracking.
    StartExceptionTracking();
    {
        FbConnection other;
        ASSERT_TRUE(other.open(params, error)) << error.toStdString();
        FbConnection::Params missing = params;
        missing.database = home.path(u"none/EDO.FDB"_s);
        // Both a successful and a failed open are tried, since errors inside the engine must stay
        // out of the log just as its routine exceptions do.
        FbConnection failing;
        EXPECT_FALSE(failing.open(missing, error));
        FbTransaction tr(other);
        ASSERT_TRUE(tr.start(error));
        FbStatement st(other);
        EXPECT_FALSE(st.prepare(tr, u"SELECT NOPE FROM T"_s, error));
    }
    try {
        // Caught at once and without a handler that logs it: the entry must come from the throw
        // itself, not from an exception that escapes.
        throw std::runtime_error("своё исключение");
    } catch (const std::exception&) {
    }
    StopExceptionTracking();
    // Tracking and the writer are both stopped before the file is read, so the count below is
    // taken from a finished log.
    LogWriter().Stop();
    QFile log(home.path(u"LOG/"_s + TLogWriter::FileName(u"Exception"_s, QDate::currentDate(), true)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "the program's own throw is still reported";
    const QString text = QString::fromUtf8(log.readAll());
    // Exactly one entry: none would mean the program's throw was missed, more than one that
    // something from the engine was reported too.
    EXPECT_EQ(text.count(u"StackInfo: start"_s), 1) << text.left(3000).toStdString();
    EXPECT_TRUE(text.contains(u"своё исключение"_s));
}

// Uses the plan text to tell whether an ORDER BY is served by an index or needs a sort of the
// whole result.
TEST_F(FbLayer, PlanTellsAnIndexedOrderFromASort)
{
    // Firebird walks an index in one direction only, so this one serves ORDER BY DT DESC but not
    // the ascending order.
    run(u"CREATE DESCENDING INDEX IDX_T_DT ON T (DT)"_s);
    // The first two orders follow an index, the new one and that of the primary key. NAME has no
    // index, and the last query asks for DT in ascending order, so both of these must show SORT.
    const struct
    {
        const char16_t* sql;
        bool sorts;
    } cases[] = {
        {u"SELECT FIRST 5 ID FROM T ORDER BY DT DESC", false},
        {u"SELECT FIRST 5 ID FROM T ORDER BY ID", false},
        {u"SELECT FIRST 5 ID FROM T ORDER BY NAME", true},
        {u"SELECT FIRST 5 ID FROM T WHERE ID > 0 ORDER BY DT", true},
    };
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    ASSERT_TRUE(tr.start(error));
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.sql).toStdString());
        FbStatement st(db);
        // The plan is available after prepare() alone; none of these queries is opened.
        ASSERT_TRUE(st.prepare(tr, QString::fromUtf16(c.sql), error)) << error.toStdString();
        const QString plan = st.plan();
        EXPECT_TRUE(plan.startsWith(u"PLAN"_s)) << plan.toStdString();
        EXPECT_EQ(plan.contains(u"SORT"_s), c.sorts) << plan.toStdString();
    }
    // plan() may be called on a statement that was not prepared and then returns an empty text.
    FbStatement none(db);
    EXPECT_TRUE(none.plan().isEmpty()) << "no statement, no plan";
}
