#include "AwpStandin.h"
#include "Clock.h"
#include "ExactDecimal.h"
#include "FnsAct.h"
#include "FnsSampleParty.h"
#include "FnsTorg12.h"
#include "ForeignPartyTyping.h"
#include "GoodsAmounts.h"
#include "GoodsCatalog.h"
#include "PartyRequisites.h"
#include "ServicesStub.h"
#include "TCheckNewDocs.h"
#include "TDateField.h"
#include "TFrm_REZRUISPContentFactEconomicLife.h"
#include "TFrm_RegData.h"
#include "TFrm_SelectUser.h"
#include "TFrm_UniversalTransferDocument_Create.h"
#include "TFrm_UsersSearch.h"
#include "TPartyPages.h"
#include "ViewerFixture.h"
#include "WaitFor.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Takes the QPointer by reference because its turning null is the signal: Qt clears it when the
// window is destroyed. A window that was merely hidden does not count as gone.
bool Gone(const QPointer<TFrm_UniversalTransferDocument_Create>& window)
{
    return WaitFor([&] {
        // Deferred deletions are not carried out by ordinary event processing at the loop level
        // that asked for them, so they are delivered here explicitly; without this the pointer
        // could stay set until the wait ran out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    });
}

// The visible editor of the grid's cell, opened as a user would.
template <class Editor> Editor* OpenEditor(QTableWidget* grid, int row, int column)
{
    grid->setCurrentCell(row, column);
    grid->edit(grid->model()->index(row, column));
    // An editor closed earlier may still be a child of the viewport while it waits for deletion,
    // so the visible one is picked. When the cell opens no editor of the asked type the result is
    // null, and callers assert on it before use.
    for (Editor* e : grid->viewport()->findChildren<Editor*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Sends the key straight to the editor, whatever widget has the focus, and returns after the
// queued commit has run. The cell's text can therefore be read right after the call.
void Press(QWidget* editor, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &press);
    // The delegate commits an Enter once the editor had the key.
    QCoreApplication::sendPostedEvents();
}

// The table with one row of the values given, each field a text.
void OneRow(ClientDataSet& table, std::initializer_list<std::pair<QString, QString>> values)
{
    // The old structure is dropped first, so a table that already has other fields can be reused.
    // The fields must all be defined before CreateDataSet, which is why the values are walked
    // twice: once for names, once for contents.
    table.Close();
    table.ClearFieldDefs();
    for (const auto& value : values)
        table.AddFieldDef(value.first, FieldType::String, 200);
    table.CreateDataSet();
    table.Append();
    for (const auto& [field, value] : values)
        table.FieldByName(field).SetAsString(value);
    table.Post();
}

// A party as its user types it into the requisites dialog.
struct TTypedParty
{
    // The enumerator's number is also used as the index in the dialog's PartyKind list, so the two
    // orders have to agree.
    TPartyKind kind;
    QString name, inn, kpp, country;
    TPersonFullName names;
    // How the tab and the file's composer name it.
    QString shown;

    // The one block of the title's ИдСв that names it.
    TTOVTORG_IdentInfo Written() const
    {
        // The other blocks stay empty. Comparing the whole structure with the one read from the
        // file therefore also fails when a second block was filled by mistake, for example an
        // organisation's block left beside an entrepreneur's.
        TTOVTORG_IdentInfo id;
        switch (kind) {
        case TPartyKind::Organisation:
            id.СвОрг.СвЮЛ = {name, inn, kpp};
            break;
        case TPartyKind::Entrepreneur:
            id.СвИП = {inn, {}, {}, names};
            break;
        case TPartyKind::Person:
            id.СвФЛ = {inn, {}, names};
            break;
        case TPartyKind::Foreign:
            id.СвОрг.ИнОрг = {name, {}, country};
            break;
        }
        return id;
    }
};

// A window filled as its user would, on a clock of 18 July 2019, with a hand-over that fails for the files
// named in `failing`.
class PrimeDocsWindow : public ViewerTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: the lines below use the program and the home folder it
        // prepares.
        ViewerTest::SetUp();
        QV_NEEDS_SHARED_DATA();
        // Both schemas are put into the test's home under xsd with their own names, since the
        // titles of both kinds are checked against them before they are handed over.
        for (const QString& xsd : {u"DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s, u"DP_REZRUISP_1_990_01_05_01_02.xsd"_s})
            home.copyShared(u"fns/xsd/"_s + xsd, u"xsd/"_s + xsd);
        // A copy is changed, so the fixed clock and the recording hook reach the windows made with
        // env while the program's own services stay as they were.
        env = program->Documents;
        env.clock = &clock;
        env.handOver = &hooks;
        // The document is recorded before the failure is decided, so a file that could not be
        // handed over still appears in handed. With failing set to b.pdf the list reads document,
        // a.pdf, b.pdf. Without a handOver function of the test's own, a file that is not in
        // failing counts as handed over.
        hooks.handOver = [this](const TCF1Document& d, QString& error, QString& cf1) {
            handed << d;
            if (failing.contains(d.FileName)) {
                error = u"Файл занят"_s;
                return false;
            }
            return !handOver || handOver(d, error, cf1);
        };
    }
    // Both hooks are static and may hold references to locals of the finished test, so they are
    // cleared before anything else is taken down.
    void TearDown() override
    {
        TFrm_REZRUISPContentFactEconomicLife::SetAnswerHook({});
        TFrm_RegData::ExecHook = nullptr;
        ViewerTest::TearDown();
    }

    // Gives a shown window with a complete waybill: seller, buyer, signer, number, date and two
    // equal goods rows of 1 × 100 at 20%. The caller owns it until it has sent its documents; a
    // test that leaves it open has to delete it.
    TFrm_UniversalTransferDocument_Create* Filled()
    {
        auto* w = new TFrm_UniversalTransferDocument_Create(*program, env);
        TPartyPages& p = *w->Parties;
        // The parties are written into the data directly, past the requisites dialog. The copies
        // to shipper and consignee come after this, because they take whatever seller and buyer
        // hold at that moment, and the seller's name is put on the tab by hand.
        p.Seller = SampleMoscowParty(u"ООО \"Северная Звезда\""_s, u"7701234567"_s, u"770101001"_s);
        p.Buyer = SampleMoscowParty(u"ООО \"Лесная Поляна\""_s, u"5001234560"_s, u"500101001"_s);
        p.chk_shipper_is_vendorClick();
        p.chk_consignee_is_customerClick();
        p.ID_Sender->setText(u"2VQ1001"_s);
        p.ID_Recipient->setText(u"2VQ2002"_s);
        p.vendor->setText(p.Seller.ИдСв.СвЮЛУч.НаимОрг);
        p.SenderUserFamily->setText(u"Иванов"_s);
        p.SenderUserFName->setText(u"Алексей"_s);
        p.SenderUserStatus->setText(u"Директор"_s);
        w->Doc_number->setText(u"ТН-7"_s);
        // The same day as the fixture's clock, so date checks against 18 July 2019 hold for the
        // document and for the run's today.
        w->Doc_date->setDate(QDate(2019, 7, 18));
        TPrimeDocRow row;
        row.name = u"Бумага офисная"_s;
        row.okei_id = u"796"_s;
        row.okei_name = u"шт"_s;
        row.count = u"1"_s;
        row.price = u"100"_s;
        row.nds = u"20%"_s;
        w->AddGoodsRow(row);
        w->AddGoodsRow(row);
        w->show();
        return w;
    }

    TServicesStub hooks;
    // Noon of a fixed day keeps the date in file names such as
    // DP_TOVTORGPR_2VQ2002_2VQ1001_20190718_ the same on each run. env holds its address, so it
    // has to live as long as the windows do.
    const TClock clock {QDateTime(QDate(2019, 7, 18), QTime(12, 0))};
    TDocumentServices env;
    // What the window handed over, in order: the document first, its attachments after it, failed
    // ones included.
    QList<TCF1Document> handed;
    QStringList failing;
    // Set by a test that wants a real hand-over behind the recording; left empty, success is
    // reported and cf1 is not touched.
    std::function<bool(const TCF1Document&, QString&, QString&)> handOver;
};

// A buyer found in the search as a Russian participant and typed over as a foreign organisation, its address
// abroad typed on its page and the Russian one left standing: the window says the address abroad goes into the
// file, and the file has it, for the buyer and the consignee copied from him alike.
TEST_F(PrimeDocsWindow, ForeignBuyerTypedOverARussianParticipantKeepsItsAddressAbroad)
{
    QPointer<TFrm_UniversalTransferDocument_Create> w = Filled();
    TPartyPages& p = *w->Parties;
    TSelectedUser found;
    found.ID = u"2002"_s;
    found.Organization = u"ООО \"Лесная Поляна\""_s;
    found.INN = u"5001234561"_s;
    found.KPP = u"500101001"_s;
    found.RegionCode = u"50"_s;
    found.City = u"Химки"_s;
    // Stands in for the modal search window: the choice is placed where the window would leave it,
    // and true means closed with a choice.
    p.RunSearchUser = [&found](TFrm_UsersSearch& search) {
        search.Search().SelectedUser = found;
        return true;
    };
    QString said;
    // Runs in place of the dialog's modal loop, so it has to show the dialog, press OK and return
    // the result itself. The address line is read before OK, while it describes what was just
    // typed.
    TFrm_RegData::ExecHook = [&said](TFrm_RegData& d) {
        d.show();
        TypeForeignOrganisation(d);
        said = d.WrittenAddress->text();
        Shot(d, u"party-foreign-buyer.png"_s);
        QTest::mouseClick(d.btn_OK, Qt::LeftButton);
        return d.result();
    };
    // The participant the search found had an INN; the foreign organisation has none, which is confirmed.
    dialogs.Accept();
    p.btn_SelectRecipient->click();
    // Cleared as soon as it has served, since it refers to a local of this test.
    TFrm_RegData::ExecHook = nullptr;
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm).size(), 1);
    EXPECT_EQ(said, u"В документ попадёт иностранный адрес; не попадёт адрес РФ"_s);
    EXPECT_EQ(p.customer->text(), u"Filiale GmbH"_s);
    p.chk_consignee_is_customerClick();
    w->SendDocumentClick();
    // Fatal, with the window's messages as the explanation: without a handed document there is no
    // file to read below.
    ASSERT_EQ(handed.size(), 1) << qPrintable(noteTexts(TRecordingNotifier::Kind::Message).join(u'\n'));
    TTOVTORGPR rec;
    QString error;
    ASSERT_TRUE(TOVTORG_Read(handed.first().FileAddress, rec, error)) << qPrintable(error);
    const TTOVTORGPRContentFactEconomicLife& f = rec.СвДокПТПрКроме.СвДокПТПр.СодФХЖ1;
    // The consignee was copied after the foreign address was typed, so both have to carry it. The
    // empty region code shows that the Russian address, still kept in the window, stays out of the
    // file.
    for (const TTOVTORGPR_User* party : {&f.Покупатель, &f.ГрузПолуч}) {
        EXPECT_EQ(party->ИдСв.СвОрг.ИнОрг.НаимОрг, u"Filiale GmbH"_s);
        EXPECT_EQ(party->Адрес.КодСтр, u"276"_s);
        EXPECT_EQ(party->Адрес.АдрТекст, u"Berlin, Unter den Linden 1"_s);
        EXPECT_TRUE(party->Адрес.КодРегион.isEmpty());
    }
    if (!qEnvironmentVariableIsEmpty("QV_SCREENSHOT_DIR"))
        QFile::copy(handed.first().FileAddress, qEnvironmentVariable("QV_SCREENSHOT_DIR") + u"/foreign-buyer.xml"_s);
    w->close();
}

// The act's transfer date starts at the run's today, before the basis is filled in.
TEST_F(PrimeDocsWindow, TheActDialogsTransferDateStartsAtTheRunsToday)
{
    // The date is read from a freshly made dialog that has been given nothing but the clock, so it
    // can come from nowhere else in this test.
    const TFrm_REZRUISPContentFactEconomicLife dialog(clock);
    EXPECT_EQ(dialog.DT->date(), QDate(2019, 7, 18));
}

TEST_F(PrimeDocsWindow, TheActDialogCancelled)
{
    QPointer<TFrm_UniversalTransferDocument_Create> w = Filled();
    if (!qEnvironmentVariableIsEmpty("QV_SCREENSHOT_DIR")) {
        for (int page = 0; page < w->PagesUsers->count(); ++page) {
            w->PagesUsers->setCurrentIndex(page);
            Shot(*w, u"prime-docs-page"_s + QString::number(page) + u".png"_s);
        }
        w->PagesUsers->setCurrentIndex(0);
    }
    // Index 1 is the act. The choice hides the waybill's release date and brings up the
    // work-period columns, which the next two checks look at.
    w->DocTypeName->setCurrentIndex(1);
    EXPECT_TRUE(w->TOVTORG_ContentFactEconomicLifeCargoReleaseDate->isHidden());
    EXPECT_FALSE(w->DBGridEh_Invoice->isColumnHidden(TFrm_UniversalTransferDocument_Create::colDT1));
    QString shownName;
    // Returning false plays a user who closes the act's dialog without filling it in.
    TFrm_REZRUISPContentFactEconomicLife::SetAnswerHook([&](TFrm_REZRUISPContentFactEconomicLife& dialog) {
        shownName = dialog.DocNameOrg->text();
        Shot(dialog, u"act-basis.png"_s);
        return false;
    });
    w->SendDocumentClick();
    EXPECT_EQ(shownName, u"Акт о передаче результатов работ (Акт об оказании услуг)"_s);
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Message),
        QStringList {u"Создание АКТ-а\r\nПользователь отказался заполнять сведения"_s});
    // The refusal has to come before anything is written: neither a handed document nor a DP_ file
    // in the temporary folder, and the window stays open with its contents.
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_TRUE(QDir(program->TempDir()).entryList({u"DP_*"_s}, QDir::Files).isEmpty());
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    delete w;
}

// An impossible correction number, here 1000, stops the send with a notification. The kind has
// already been settled by then: none was chosen, so index 0 is set and its release date is
// visible.
TEST_F(PrimeDocsWindow, AChecksFailureIsANotification)
{
    QPointer<TFrm_UniversalTransferDocument_Create> w = Filled();
    w->chk_Doc_changes->setChecked(true);
    w->Doc_number_correct->setText(u"1000"_s);
    w->SendDocumentClick();
    // No kind chosen: the waybill is taken.
    EXPECT_EQ(w->DocTypeName->currentIndex(), 0);
    EXPECT_FALSE(w->TOVTORG_ContentFactEconomicLifeCargoReleaseDate->isHidden());
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Notification).last(),
        u"Проверка информации | Укажите правильный номер исправленного документа"_s);
    EXPECT_TRUE(handed.isEmpty());
    delete w;
}

TEST_F(PrimeDocsWindow, CatalogueRowsAndTheRowTheDownKeyOpens)
{
    // Made empty and not through Filled, because the grid has to start disabled and without rows.
    QPointer<TFrm_UniversalTransferDocument_Create> w = new TFrm_UniversalTransferDocument_Create(*program, env);
    w->show();
    EXPECT_FALSE(w->DBGridEh_Invoice->isEnabled());
    // "Выбрать позицию" of the catalogue in its mode "UTD" appends to this window's table.
    TGoodsTarget* target = GoodsTarget(u"UTD"_s);
    // Making the window has registered it as the receiver for the mode UTD. Checked fatally, as
    // the pointer is used right away.
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->table, &w->CDS_Invoice);
    target->table->Append();
    target->table->FieldByName(u"name"_s).SetAsString(u"Картридж"_s);
    target->table->FieldByName(u"okei_id"_s).SetAsInteger(796);
    target->table->FieldByName(u"price"_s).SetAsString(u"2450.5000"_s);
    target->table->Post();
    // Moves the posted rows from the table into the grid and enables it: afterwards the grid has
    // one row and the table is empty, ready for the next choice. The price keeps its text,
    // 2450.5000 with the trailing zeros.
    target->enableGrid();
    ASSERT_EQ(w->DBGridEh_Invoice->rowCount(), 1);
    EXPECT_TRUE(w->DBGridEh_Invoice->isEnabled());
    EXPECT_EQ(w->DBGridEh_Invoice->item(0, TFrm_UniversalTransferDocument_Create::colPrice)->text(), u"2450.5000"_s);
    EXPECT_TRUE(w->CDS_Invoice.IsEmpty());

    // Down on the last row opens a new one with default values: a placeholder name, unit 796 and a
    // rate of 20%.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(w->DBGridEh_Invoice, &down);
    ASSERT_EQ(w->DBGridEh_Invoice->rowCount(), 2);
    EXPECT_EQ(w->Form().rows[1].name, u"Введите описание товара"_s);
    EXPECT_EQ(w->Form().rows[1].okei_id, u"796"_s);
    EXPECT_EQ(w->Form().rows[1].nds, u"20%"_s);
    delete w;
    EXPECT_EQ(GoodsTarget(u"UTD"_s), nullptr) << "a closed window gets no rows";
}

TEST_F(PrimeDocsWindow, AttachmentsWithTheSecondFailing)
{
    QStringList files;
    for (const QString& name : {u"a.pdf"_s, u"b.pdf"_s, u"c.pdf"_s})
        files << write(name, "%PDF-1.4");
    // Both answers to the same failure are played. Cancel on the question goes on with c.pdf, OK
    // stops after b.pdf and leaves the window open for a second try.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "OK: stopped" : "Cancel: went on");
        handed.clear();
        failing = QStringList {u"b.pdf"_s};
        QPointer<TFrm_UniversalTransferDocument_Create> w = Filled();
        for (const QString& f : files)
            w->Files->addItem(f);
        Shot(*w, u"torg12.png"_s);
        if (stop)
            dialogs.Accept();
        else
            dialogs.Cancel();
        w->SendDocumentClick();
        // The window may destroy itself as soon as the sender is finished, so the pointer is
        // tested before the sender is asked.
        ASSERT_TRUE(WaitFor([&] { return !w || !w->Sender().Running(); }));
        QStringList names;
        for (const TCF1Document& d : handed)
            names << d.FileName;
        ASSERT_FALSE(names.isEmpty());
        EXPECT_TRUE(names.first().startsWith(u"DP_TOVTORGPR_2VQ2002_2VQ1001_20190718_"_s));
        // b.pdf is in both lists because the hook records a file before failing it; the difference
        // is whether c.pdf was tried at all.
        const QStringList attached
            = stop ? QStringList {u"a.pdf"_s, u"b.pdf"_s} : QStringList {u"a.pdf"_s, u"b.pdf"_s, u"c.pdf"_s};
        EXPECT_EQ(names.mid(1), attached);
        // Kept as a copy, because handed is emptied before the second send and the remaining files
        // must still point to this document.
        const QString parent = handed.first().FileGUID;
        for (const TCF1Document& d : handed.mid(1)) {
            EXPECT_EQ(d.ParentGUID, parent);
            EXPECT_EQ(d.ParentType, handed.first().PrimeDocType);
        }
        EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm).last(), u"Прервать отправку документов?"_s);
        if (!stop) {
            // The third went and was the last: the window is closed.
            EXPECT_TRUE(Gone(w));
            continue;
        }
        ASSERT_FALSE(w.isNull());
        EXPECT_TRUE(w->isVisible());
        // "Отправить документ" again: no second document, only the files left, under the same parent.
        failing.clear();
        // Emptied so that the list shows the second send alone: b.pdf and c.pdf, with no new
        // document in front.
        handed.clear();
        w->SendDocumentClick();
        ASSERT_TRUE(WaitFor([&] { return !w || !w->Sender().Running(); }));
        names.clear();
        for (const TCF1Document& d : handed) {
            names << d.FileName;
            EXPECT_EQ(d.ParentGUID, parent);
        }
        EXPECT_EQ(names, (QStringList {u"b.pdf"_s, u"c.pdf"_s}));
        EXPECT_TRUE(Gone(w));
    }
}

// The unit of a line is one of the classifier's: chosen in the grid, it is what the file names in words
// and in code; the catalogue's article goes along.
TEST_F(PrimeDocsWindow, UnitChosenInTheGridReachesTheWaybill)
{
    QPointer<TFrm_UniversalTransferDocument_Create> w = Filled();
    using W = TFrm_UniversalTransferDocument_Create;
    auto* combo = OpenEditor<QComboBox>(w->DBGridEh_Invoice, 1, W::colOkeiName);
    ASSERT_NE(combo, nullptr);
    const int kg = combo->findData(u"166"_s);
    ASSERT_GE(kg, 0);
    EXPECT_EQ(combo->itemText(kg), u"кг — Килограмм (166)"_s);
    combo->setCurrentIndex(kg);
    // Setting the index from code does not emit activated, which Qt reserves for a choice made by
    // the user, so the signal is sent by hand to have the choice taken over.
    emit combo->activated(kg);
    EXPECT_EQ(w->DBGridEh_Invoice->item(1, W::colOkeiName)->text(), u"кг"_s);
    // Typed and confirmed with Enter: a unit's name, full name or code names it; a text that names no
    // unit, or several, changes nothing.
    const struct
    {
        QString typed;
        QString unit;
        QString code;
    } typedUnits[] = {{u"Грамм"_s, u"г"_s, u"163"_s}, {u"112"_s, u"дм3; л"_s, u"112"_s},
        {u"ящик без кода"_s, u"дм3; л"_s, u"112"_s}, {u"штук"_s, u"дм3; л"_s, u"112"_s},
        // A code with its leading zero, or without it.
        {u"055"_s, u"м2"_s, u"055"_s}, {u"6"_s, u"м"_s, u"006"_s}, {u"КГ"_s, u"кг"_s, u"166"_s}};
    // The cases build on each other in one cell. After 112 has set дм3; л, the unknown ящик без
    // кода and the ambiguous штук must leave it as it is. The last case, КГ, leaves code 166 in
    // the first row, which is what the written file is checked for.
    for (const auto& t : typedUnits) {
        SCOPED_TRACE(t.typed.toStdString());
        combo = OpenEditor<QComboBox>(w->DBGridEh_Invoice, 0, W::colOkeiName);
        ASSERT_NE(combo, nullptr);
        combo->setEditText(t.typed);
        Press(combo, Qt::Key_Return);
        EXPECT_EQ(w->DBGridEh_Invoice->item(0, W::colOkeiName)->text(), t.unit);
        // The cell shows the unit's short name and carries its code beside it as user data; the
        // code is text, so 055 and 006 keep their zeros.
        EXPECT_EQ(w->DBGridEh_Invoice->item(0, W::colOkeiName)->data(Qt::UserRole).toString(), t.code);
    }
    TGoodsTarget* target = GoodsTarget(u"UTD"_s);
    ASSERT_NE(target, nullptr);
    target->table->Append();
    target->table->FieldByName(u"name"_s).SetAsString(u"Картридж"_s);
    target->table->FieldByName(u"okei_id"_s).SetAsInteger(796);
    target->table->FieldByName(u"okei_name"_s).SetAsString(u"шт"_s);
    target->table->FieldByName(u"count"_s).SetAsString(u"4"_s);
    target->table->FieldByName(u"price"_s).SetAsString(u"10"_s);
    target->table->FieldByName(u"nds"_s).SetAsString(u"20%"_s);
    target->table->FieldByName(u"Article"_s).SetAsString(u"CRT-5"_s);
    target->table->Post();
    target->enableGrid();

    // The kind was not chosen, so the waybill is sent.
    w->SendDocumentClick();
    ASSERT_FALSE(handed.isEmpty()) << qPrintable(noteTexts(TRecordingNotifier::Kind::Message).join(u'\n'));
    TTOVTORGPR written;
    QString error;
    ASSERT_TRUE(TOVTORG_Read(handed.first().FileAddress, written, error)) << qPrintable(error);
    const auto& rows = written.СвДокПТПрКроме.СодФХЖ2.СвТов;
    // Two rows from Filled and the one added from the catalogue.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].ОКЕИ_Тов, u"166"_s);
    EXPECT_EQ(rows[1].ОКЕИ_Тов, u"166"_s);
    EXPECT_EQ(rows[1].НаимЕдИзм, u"кг"_s);
    EXPECT_EQ(rows[2].АртикулТов, u"CRT-5"_s);
    EXPECT_EQ(rows[2].НеттоПередано, u"4"_s);
    delete w;
}

// The act's work periods are dates, picked or typed; a date typed otherwise is refused naming its column
// and the cell keeps its value, and the periods reach the file.
TEST_F(PrimeDocsWindow, WorkPeriodsPickedTypedAndRefused)
{
    QPointer<TFrm_UniversalTransferDocument_Create> w = Filled();
    using W = TFrm_UniversalTransferDocument_Create;
    w->DocTypeName->setCurrentIndex(1);
    // Both rows get the same period, 1 to 15 July, and so end up in one block of the act, which is
    // checked after the send.
    for (int row = 0; row < 2; ++row) {
        auto* start = OpenEditor<TDateField>(w->DBGridEh_Invoice, row, W::colDT1);
        ASSERT_NE(start, nullptr);
        start->ShowCalendar();
        QCalendarWidget* calendar = start->Calendar();
        EXPECT_EQ(calendar->selectedDate(), QDate(2019, 7, 18));
        EXPECT_EQ(calendar->locale().language(), QLocale::Russian);
        if (row == 0)
            Shot(*calendar, u"date-calendar.png"_s);
        // Signals a click on 1 July without having to find the day's place in the calendar on the
        // screen.
        emit calendar->clicked(QDate(2019, 7, 1));
        auto* finish = OpenEditor<TDateField>(w->DBGridEh_Invoice, row, W::colDT2);
        ASSERT_NE(finish, nullptr);
        // Typed key by key with a one-digit month, and the cell left by Tab.
        finish->setCursorPosition(0);
        // Goes through the keyboard to test typing over the existing text from its start;
        // 15.7.2019 has to end up in the cell as 15.07.2019.
        QTest::keyClicks(finish, u"15.7.2019"_s);
        QTest::keyClick(finish, Qt::Key_Tab);
    }
    Shot(*w, u"act-work-period.png"_s);
    auto* wrong = OpenEditor<TDateField>(w->DBGridEh_Invoice, 0, W::colDT2);
    ASSERT_NE(wrong, nullptr);
    // Set as a whole text so that an impossible day gets into the editor; the commit by Enter is
    // what must refuse it.
    wrong->setText(u"32.07.2019"_s);
    Press(wrong, Qt::Key_Return);
    // The message has further lines, so the text up to the first carriage return is compared. An
    // absent warning gives an empty string and a plain failed check.
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning).value(0).section(u'\r', 0, 0),
        u"Неверная дата в поле \"Конец работ\": 32.07.2019"_s);
    EXPECT_EQ(w->DBGridEh_Invoice->item(0, W::colDT1)->text(), u"01.07.2019"_s);
    EXPECT_EQ(w->DBGridEh_Invoice->item(0, W::colDT2)->text(), u"15.07.2019"_s);

    // The document date typed wrong stops the road before the act's dialog.
    int asked = 0;
    // Counts how often the act's dialog is reached: 0 with the month 13 in the document date, 1
    // after the date is mended.
    TFrm_REZRUISPContentFactEconomicLife::SetAnswerHook([&asked](TFrm_REZRUISPContentFactEconomicLife&) {
        ++asked;
        return true;
    });
    w->Doc_date->setText(u"18.13.2019"_s);
    w->SendDocumentClick();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(noteTexts(TRecordingNotifier::Kind::Notification)
                    .last()
                    .startsWith(u"Проверка информации | Неверная дата в поле \"Дата документа\": 18.13.2019"_s))
        << qPrintable(noteTexts(TRecordingNotifier::Kind::Notification).last());
    EXPECT_TRUE(handed.isEmpty());

    w->Doc_date->setDate(QDate(2019, 7, 18));
    w->SendDocumentClick();
    EXPECT_EQ(asked, 1);
    ASSERT_FALSE(handed.isEmpty()) << qPrintable(noteTexts(TRecordingNotifier::Kind::Message).join(u'\n'));
    TREZRUISP act;
    QString error;
    ASSERT_TRUE(REZRUISP_Read(handed.first().FileAddress, act, error)) << qPrintable(error);
    ASSERT_EQ(act.СвДокПРУ.СодФХЖ1.ОписРабот.size(), 1u);
    EXPECT_EQ(act.СвДокПРУ.СодФХЖ1.ОписРабот[0].НачРабот, u"01.07.2019"_s);
    EXPECT_EQ(act.СвДокПРУ.СодФХЖ1.ОписРабот[0].КонРабот, u"15.07.2019"_s);
    // The window may already have destroyed itself after the send, depending on whether its
    // deferred deletion has run by now.
    if (w)
        delete w;
}

TEST_F(PrimeDocsWindow, EverySelectedFileIsAttached)
{
    QPointer<TFrm_UniversalTransferDocument_Create> w = Filled();
    const QStringList files {write(u"a.pdf"_s, "%PDF-1.4"), write(u"b.pdf"_s, "%PDF-1.4"), write(u"c.pdf"_s, "%PDF")};
    dialogs.AcceptFiles(files);
    w->AddFilesClick();
    ASSERT_EQ(w->Files->count(), 3);
    // The form has to give the full paths back in the order in which they were selected.
    EXPECT_EQ(w->Form().Files, files);
    delete w;
}

TEST_F(PrimeDocsWindow, TheRoadThroughTheWorkstationToTheOutbox)
{
    AwpStandin standin(home.path(u"awp"_s));
    QString error;
    ASSERT_TRUE(standin.Setup(error)) << qPrintable(error);
    // The hand-over asks for the exchange folder each time through this function; the other hooks
    // are left empty.
    program->HandOver.SetHooks({[&standin] { return standin.CF1Dir(); }, {}, {}, {}});
    handOver
        = [this](const TCF1Document& d, QString& e, QString& cf1) { return program->HandOver.CreateCF1(d, e, cf1); };
    program->Own.IDUsers = u"'2vq1001'"_s;

    QPointer<TFrm_UniversalTransferDocument_Create> w = Filled();
    w->SendDocumentClick();
    // The window goes after a complete send, so its disappearance marks the point from which the
    // packet may be processed.
    ASSERT_TRUE(Gone(w)) << qPrintable(noteTexts(TRecordingNotifier::Kind::Message).join(u'\n'));
    ASSERT_EQ(handed.size(), 1);
    const QString guid = handed.first().FileGUID;

    ASSERT_EQ(standin.ProcessHandOvers(), 1);
    TCheckNewDocs check;
    check.SetStore(&program->Store);
    check.SetExchangeFolders({standin.CF1Dir(), standin.CF2Dir()});
    QString userText;
    ASSERT_TRUE(check.Task_ReadDirCF(standin.CF1Dir(), u".CF1.ok"_s, error, userText)) << qPrintable(error);
    EXPECT_TRUE(userText.isEmpty()) << qPrintable(userText);
    TDocument sent;
    // The document is looked up by the GUID it was handed over with, which ties the stored record
    // to what the window sent.
    ASSERT_TRUE(program->Store.DB_GetDocumentInfo(guid, sent, error)) << qPrintable(error);
    EXPECT_EQ(sent.FILETYPE, handed.first().PrimeDocType);
    // Authored by an own participant: the list shows it under "Исходящие".
    EXPECT_TRUE(program->Own.Get_IDUsers().contains(sent.ID_AUTHOR));
    EXPECT_EQ(sent.ID_RECIPIENT, u"2VQ2002"_s);
}

// Every unit whose code the classifier writes with a leading zero, chosen in the grid, reaches the waybill
// and the act that passed their schemas with that zero.
TEST_F(PrimeDocsWindow, EveryUnitCodeWithALeadingZeroReachesBothCheckedTitles)
{
    using W = TFrm_UniversalTransferDocument_Create;
    QStringList units;
    const ClientDataSet& okei = program->References.CDS_Units_OKEI;
    for (int row = 0; row < okei.RecordCount(); ++row) {
        if (okei.TextAt(row, 0).startsWith(u'0'))
            units << okei.TextAt(row, 0);
    }
    // Guards the test against passing on nothing: with an empty or wrongly read classifier the
    // loops below would have no unit to check.
    ASSERT_TRUE(units.contains(u"055"_s));
    TFrm_REZRUISPContentFactEconomicLife::SetAnswerHook([](TFrm_REZRUISPContentFactEconomicLife&) { return true; });
    for (const bool act : {false, true}) {
        SCOPED_TRACE(act ? "act" : "waybill");
        handed.clear();
        QPointer<W> w = Filled();
        w->DocTypeName->setCurrentIndex(act ? 1 : 0);
        // Filled brings two rows; copies of the first are added until there is one row for each
        // unit, so unit n sits in row n.
        while (w->DBGridEh_Invoice->rowCount() < units.size())
            w->AddGoodsRow(w->Form().rows.front());
        for (int row = 0; row < units.size(); ++row) {
            auto* combo = OpenEditor<QComboBox>(w->DBGridEh_Invoice, row, W::colOkeiName);
            ASSERT_NE(combo, nullptr);
            const int item = combo->findData(units[row]);
            ASSERT_GE(item, 0) << qPrintable(units[row]);
            combo->setCurrentIndex(item);
            emit combo->activated(item);
        }
        w->SendDocumentClick();
        ASSERT_FALSE(handed.isEmpty()) << qPrintable(noteTexts(TRecordingNotifier::Kind::Message).join(u'\n'));
        QStringList written;
        QString error;
        if (act) {
            TREZRUISP rec;
            ASSERT_TRUE(REZRUISP_Read(handed.first().FileAddress, rec, error)) << qPrintable(error);
            // The act groups its works in blocks, so they are laid out one after another to be
            // compared with the same list as the waybill's goods.
            for (const TDescriptionWorkPerformed& block : rec.СвДокПРУ.СодФХЖ1.ОписРабот)
                for (const TREZRUISP_Work& work : block.Работа)
                    written << work.ОКЕИ;
        } else {
            TTOVTORGPR rec;
            ASSERT_TRUE(TOVTORG_Read(handed.first().FileAddress, rec, error)) << qPrintable(error);
            for (const TTOVTORG_InfoItem& item : rec.СвДокПТПрКроме.СодФХЖ2.СвТов)
                written << item.ОКЕИ_Тов;
        }
        // Compares codes as text and in order: a lost zero, 55 for 055, or two swapped rows would
        // both show.
        EXPECT_EQ(written, units);
        EXPECT_TRUE(Gone(w));
    }
}

// Each rate of the kind's list, picked in the grid, is written with its tax; numbers typed as a person
// writes them are kept as typed; the amounts add up row by row and in the totals. The act's list has no
// rate of a tax agent, which its schema lacks.
TEST_F(PrimeDocsWindow, RatesAndNumbersTypedInTheGridReachBothTitles)
{
    using W = TFrm_UniversalTransferDocument_Create;
    TFrm_REZRUISPContentFactEconomicLife::SetAnswerHook([](TFrm_REZRUISPContentFactEconomicLife&) { return true; });
    // The assertion leaves this lambda and not the test, so a missing editor is reported and the
    // test goes on to the next cell.
    const auto type = [](QTableWidget* grid, int row, int column, const QString& text) {
        auto* edit = OpenEditor<QLineEdit>(grid, row, column);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        Press(edit, Qt::Key_Return);
    };
    for (const bool act : {false, true}) {
        SCOPED_TRACE(act ? "act" : "waybill");
        handed.clear();
        QPointer<W> w = Filled();
        w->DocTypeName->setCurrentIndex(act ? 1 : 0);
        // The argument says whether the tax agent's rates belong to the list: they do for the
        // waybill and not for the act. Row n then gets rate n, which the comparison with the file
        // relies on.
        const QStringList rates = VatRates(!act);
        while (w->DBGridEh_Invoice->rowCount() < rates.size())
            w->AddGoodsRow(w->Form().rows.front());
        for (int row = 0; row < rates.size(); ++row) {
            auto* combo = OpenEditor<QComboBox>(w->DBGridEh_Invoice, row, W::colNds);
            ASSERT_NE(combo, nullptr);
            QStringList offered;
            for (int i = 0; i < combo->count(); ++i)
                offered << combo->itemText(i);
            EXPECT_EQ(offered, rates);
            combo->setCurrentIndex(row);
            emit combo->activated(row);
        }
        // The inputs mix the ways to write a number: a point, a comma, and a space between
        // thousands. The file has them with a point, so 1,125 becomes 1.125 and 1 000,50 becomes
        // 1000.5.
        type(w->DBGridEh_Invoice, 0, W::colPrice, u"0.333"_s);
        type(w->DBGridEh_Invoice, 0, W::colCount, u"1,125"_s);
        type(w->DBGridEh_Invoice, 1, W::colPrice, u"100,55"_s);
        type(w->DBGridEh_Invoice, 1, W::colCount, u"2,5"_s);
        type(w->DBGridEh_Invoice, 2, W::colPrice, u"1 000,50"_s);
        // The script keeps its texts across both rounds of the loop, so the count is taken first
        // and the new warning alone is compared. The refused word leaves the former price, 100, in
        // the cell.
        const int warned = int(dialogs.Texts(Dialogs::Kind::Warning).size());
        type(w->DBGridEh_Invoice, 3, W::colPrice, u"сто"_s);
        EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning).mid(warned), QStringList {u"«Цена»: «сто» — не число"_s});
        EXPECT_EQ(w->DBGridEh_Invoice->item(3, W::colPrice)->text(), u"100"_s);
        if (!act)
            Shot(*w, u"torg12-rates.png"_s);

        w->SendDocumentClick();
        ASSERT_FALSE(handed.isEmpty()) << qPrintable(noteTexts(TRecordingNotifier::Kind::Message).join(u'\n'));
        // Brings the rows of the two titles, which have different types and field names, into one
        // shape so that the amounts are checked by the same code.
        struct Written
        {
            QString rate, price, count, without, tax, with;
        };
        std::vector<Written> rows;
        QString totalWithout, totalTax, totalWith, error;
        if (act) {
            TREZRUISP rec;
            ASSERT_TRUE(REZRUISP_Read(handed.first().FileAddress, rec, error)) << qPrintable(error);
            ASSERT_EQ(rec.СвДокПРУ.СодФХЖ1.ОписРабот.size(), 1u);
            const TDescriptionWorkPerformed& block = rec.СвДокПРУ.СодФХЖ1.ОписРабот.front();
            for (const TREZRUISP_Work& work : block.Работа)
                rows.push_back(
                    {work.НалСт, work.Цена, work.Количество, work.СтоимБезНДС, work.СумНДС, work.СтоимУчНДС});
            totalWithout = block.СтБезНДСИт;
            totalTax = block.СумНДСИт;
            totalWith = block.СтУчНДСИт;
        } else {
            TTOVTORGPR rec;
            ASSERT_TRUE(TOVTORG_Read(handed.first().FileAddress, rec, error)) << qPrintable(error);
            const TContentFactEconomicLife2& goods = rec.СвДокПТПрКроме.СодФХЖ2;
            for (const TTOVTORG_InfoItem& item : goods.СвТов)
                rows.push_back({item.НалСт, item.Цена, item.НеттоПередано, item.СтБезНДС, item.СумНДС, item.СтУчНДС});
            totalWithout = goods.Всего.СтБезНДСВс;
            totalTax = goods.Всего.СумНДСВс;
            totalWith = goods.Всего.СтУчНДСВс;
        }
        ASSERT_EQ(rows.size(), size_t(rates.size()));
        EXPECT_EQ(rows[0].price, u"0.333"_s);
        EXPECT_EQ(rows[0].count, u"1.125"_s);
        // 0.333 × 1.125 is 0.374625, written as 0.37; with the tax of 0.07 that makes 0.44.
        EXPECT_EQ(rows[0].without, u"0.37"_s);
        EXPECT_EQ(rows[0].tax, u"0.07"_s);
        EXPECT_EQ(rows[0].with, u"0.44"_s);
        // 100.55 × 2.5 is 251.375, which rounds up to 251.38; the tax of 25.14 is added to the
        // rounded amount and gives 276.52.
        EXPECT_EQ(rows[1].without, u"251.38"_s);
        EXPECT_EQ(rows[1].tax, u"25.14"_s);
        EXPECT_EQ(rows[1].with, u"276.52"_s);
        EXPECT_EQ(rows[2].price, u"1000.5"_s);
        ExactDecimal without, tax, with;
        // Decimal arithmetic makes the sums exact, so they can be compared for equality without a
        // tolerance for binary rounding.
        const auto amount = [](const QString& text) { return ExactDecimal::ParseOrZero(text); };
        for (size_t row = 0; row < rows.size(); ++row) {
            SCOPED_TRACE(rows[row].rate.toStdString());
            EXPECT_EQ(rows[row].rate, rates[int(row)]);
            // Has to hold for the amounts as written, after rounding, in each row.
            EXPECT_EQ(amount(rows[row].without) + amount(rows[row].tax), amount(rows[row].with));
            without += amount(rows[row].without);
            tax += amount(rows[row].tax);
            with += amount(rows[row].with);
        }
        EXPECT_EQ(rows[4].tax, u"16.67"_s) << "100 × 1 at 20/120";
        // The totals are the sums of the rounded row amounts; a total rounded once from unrounded
        // products could differ by a kopeck.
        EXPECT_EQ(amount(totalWithout), without);
        EXPECT_EQ(amount(totalTax), tax);
        EXPECT_EQ(amount(totalWith), with);
        EXPECT_TRUE(Gone(w));
    }
}

// Every kind of party the titles take (an organisation, an entrepreneur, a private person, a foreign
// organisation), typed into the requisites dialog for the seller and for the buyer, reaches the waybill and
// the act that passed their schemas in its one block, with the signer the seller's kind has. A 12-digit INN,
// the own participant's or the one found, opens the dialog as an entrepreneur's, and his surname left out
// is refused naming the field.
TEST_F(PrimeDocsWindow, EveryKindOfPartyOnBothSidesReachesBothCheckedTitles)
{
    using W = TFrm_UniversalTransferDocument_Create;
    using K = TPartyKind;
    // Each case puts the same kind on both sides. They differ in details worth covering: the
    // person selling has an INN but no patronymic, the one buying has a patronymic but no INN.
    const struct
    {
        TTypedParty seller, buyer;
    } cases[] = {
        {{K::Organisation, u"ООО \"Северная Звезда\""_s, u"7701234560"_s, u"770101001"_s, {}, {},
             u"ООО \"Северная Звезда\""_s},
            {K::Organisation, u"ООО \"Лесная Поляна\""_s, u"5001234561"_s, u"500101001"_s, {}, {},
                u"ООО \"Лесная Поляна\""_s}},
        {{K::Entrepreneur, {}, u"772345678901"_s, {}, {}, {u"Кузнецов"_s, u"Олег"_s, u"Петрович"_s},
             u"ИП Кузнецов Олег Петрович"_s},
            {K::Entrepreneur, {}, u"500100732259"_s, {}, {}, {u"Петров"_s, u"Пётр"_s, u"Петрович"_s},
                u"ИП Петров Пётр Петрович"_s}},
        {{K::Person, {}, u"760512345630"_s, {}, {}, {u"Сидорова"_s, u"Анна"_s, {}}, u"Сидорова Анна"_s},
            {K::Person, {}, {}, {}, {}, {u"Орлов"_s, u"Игорь"_s, u"Ильич"_s}, u"Орлов Игорь Ильич"_s}},
        {{K::Foreign, u"Nordic Timber AB"_s, {}, {}, u"Швеция"_s, {}, u"Nordic Timber AB"_s},
            {K::Foreign, u"Tallinna Kaubandus OÜ"_s, {}, {}, u"Эстония"_s, {}, u"Tallinna Kaubandus OÜ"_s}},
    };
    TFrm_REZRUISPContentFactEconomicLife::SetAnswerHook([](TFrm_REZRUISPContentFactEconomicLife&) { return true; });
    // The signer's name comes from this own participant: ID 1001, Иванов Алексей, the name
    // expected in the signer's block at the end.
    SetOwnParticipant(
        program->Awp, {{u"ID_User"_s, u"1001"_s}, {u"UserFamily"_s, u"Иванов"_s}, {u"UserFName"_s, u"Алексей"_s}});
    // Tells the shared hook which party to type. It has to be set before each click that opens the
    // dialog, as the hook follows it without a check.
    const TTypedParty* typing = nullptr;
    TFrm_RegData::ExecHook = [&](TFrm_RegData& d) {
        const TTypedParty& t = *typing;
        // The INN the dialog opened with tells an organisation from an entrepreneur.
        if (t.kind == K::Organisation || t.kind == K::Entrepreneur) {
            EXPECT_EQ(d.PartyKind->currentIndex(), int(t.kind));
        }
        // The kind is set for each party, since a person or a foreign organisation cannot be told
        // from the INN the dialog opened with.
        d.PartyKind->setCurrentIndex(int(t.kind));
        d.OrganizationName->setText(t.name);
        d.INN->setText(t.inn);
        d.KPP->setText(t.kpp);
        d.Country->setText(t.country);
        d.FirstName->setText(t.names.Имя);
        d.Patronymic->setText(t.names.Отчество);
        if (t.kind == K::Foreign) {
            // The region came with the participant's details, 77 or 50, and belongs to a Russian
            // address; the foreign one gets its country code and text instead.
            d.region_id->clear();
            d.INO_CodeCountry->setText(u"752"_s);
            d.INO_Address->setText(u"Storgatan 1, Stockholm"_s);
        }
        if (t.kind == K::Entrepreneur) {
            // The first OK is pressed without a surname to see it refused; the surname is then
            // typed and the second OK below is the one that applies the party.
            d.Surname->clear();
            d.btn_OK->click();
            EXPECT_NE(d.result(), QDialog::Accepted);
            const QStringList said = noteTexts(TRecordingNotifier::Kind::Notification);
            EXPECT_EQ(said.value(said.size() - 1),
                u"Проверка ИП | Заполните поле \"Фамилия\" индивидуального предпринимателя"_s);
        }
        d.Surname->setText(t.names.Фамилия);
        d.btn_OK->click();
        return d.result();
    };
    for (const bool act : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(
                ((act ? u"act: "_s : u"waybill: "_s) + c.seller.shown + u" → "_s + c.buyer.shown).toStdString());
            handed.clear();
            // Emptied for each case, so the refusal looked for in the hook cannot be one left from
            // an earlier party.
            notes->Entries.clear();
            QPointer<W> w = Filled();
            w->DocTypeName->setCurrentIndex(act ? 1 : 0);
            TPartyPages& p = *w->Parties;
            // The details request's answer, as the selection window loads it.
            p.RunSelectUser = [&c](TFrm_SelectUser& select) {
                // A person is given without his INN, so that the dialog does not start from a
                // number that would suggest an entrepreneur; it is typed in the dialog instead.
                OneRow(select.CDS_EDO_UsersSearch,
                    {{u"Organization"_s, c.seller.kind == K::Organisation ? c.seller.name : u"ИП"_s},
                        {u"INN"_s, c.seller.kind == K::Person ? QString() : c.seller.inn}, {u"KPP"_s, c.seller.kpp},
                        {u"UserStatus"_s, u"Директор"_s}, {u"Region_ID"_s, u"77"_s}});
                return true;
            };
            typing = &c.seller;
            p.btn_SelectSender->click();
            EXPECT_EQ(p.vendor->text(), c.seller.shown);
            // Copied after the seller has been typed, because the copy takes the seller as he is
            // at this moment. The consignee follows the buyer in the same way.
            p.chk_shipper_is_vendorClick();

            TSelectedUser found;
            found.ID = u"2002"_s;
            found.Organization = c.buyer.kind == K::Organisation ? c.buyer.name : QString();
            found.INN = c.buyer.inn;
            // The directory's form of a full name, with two spaces between the parts; a part that
            // is missing leaves its separators standing.
            found.FullName = c.buyer.names.Фамилия + u"  "_s + c.buyer.names.Имя + u"  "_s + c.buyer.names.Отчество;
            found.RegionCode = u"50"_s;
            p.RunSearchUser = [&found](TFrm_UsersSearch& search) {
                search.Search().SelectedUser = found;
                return true;
            };
            typing = &c.buyer;
            p.btn_SelectRecipient->click();
            EXPECT_EQ(p.customer->text(), c.buyer.shown);
            EXPECT_EQ(p.customer_inn->text(), c.buyer.inn);
            p.chk_consignee_is_customerClick();

            w->SendDocumentClick();
            ASSERT_FALSE(handed.isEmpty()) << qPrintable(noteTexts(TRecordingNotifier::Kind::Message).join(u'\n'));
            EXPECT_EQ(handed.first().IdRecipient, u"2VQ2002"_s);
            // Seller first, buyer second in both kinds; the waybill adds shipper and consignee as
            // the third and fourth, which the act is not checked for.
            std::vector<TTOVTORGPR_User> parties;
            TTOVTORG_Signers signer;
            QString composer, error;
            if (act) {
                TREZRUISP rec;
                ASSERT_TRUE(REZRUISP_Read(handed.first().FileAddress, rec, error)) << qPrintable(error);
                parties = {rec.СвДокПРУ.СодФХЖ1.Исполнитель, rec.СвДокПРУ.СодФХЖ1.Заказчик};
                signer = rec.Подписант.at(0);
                composer = rec.НаимЭконСубСост;
            } else {
                TTOVTORGPR rec;
                ASSERT_TRUE(TOVTORG_Read(handed.first().FileAddress, rec, error)) << qPrintable(error);
                const TTOVTORGPRContentFactEconomicLife& f = rec.СвДокПТПрКроме.СвДокПТПр.СодФХЖ1;
                parties = {f.Продавец, f.Покупатель, f.ГрузОтпр, f.ГрузПолуч};
                signer = rec.Подписант.at(0);
                composer = rec.НаимЭконСубСост;
            }
            EXPECT_EQ(parties[0].ИдСв, c.seller.Written());
            EXPECT_EQ(parties[1].ИдСв, c.buyer.Written());
            if (!act) {
                EXPECT_EQ(parties[2].ИдСв, c.seller.Written());
                EXPECT_EQ(parties[3].ИдСв, c.buyer.Written());
            }
            EXPECT_EQ(composer, c.seller.shown);
            // The sender signs in the seller's block: an organisation's employee, the entrepreneur himself,
            // or a person (for a foreign organisation without a Russian INN).
            const TPersonFullName sender {u"Иванов"_s, u"Алексей"_s, {}};
            // One block is filled according to the seller's kind and the others stay empty. All
            // three are compared afterwards, so a signer written into two blocks at once is found.
            TTOVTORG_Signers expected;
            switch (c.seller.kind) {
            case K::Organisation:
                expected.ЮЛ = {{}, c.seller.inn, c.seller.name, u"Директор"_s, {}, sender};
                break;
            case K::Entrepreneur:
                expected.ИП = {c.seller.inn, {}, {}, sender};
                break;
            case K::Person:
                expected.ФЛ = {c.seller.inn, {}, sender};
                break;
            case K::Foreign:
                expected.ФЛ = {{}, {}, sender};
                break;
            }
            EXPECT_EQ(signer.ЮЛ, expected.ЮЛ);
            EXPECT_EQ(signer.ИП, expected.ИП);
            EXPECT_EQ(signer.ФЛ, expected.ФЛ);
            EXPECT_TRUE(Gone(w));
        }
    }
}

// The buyer turned by hand into a party with another INN than the chosen participant has in the directory
// is said at once; "Отмена" opens the search, and the participant chosen again is the one the document goes
// to and the tab shows; "OK" keeps the participant for those requisites and is not asked again at sending.
TEST_F(PrimeDocsWindow, ABuyerChangedByHandIsChosenAgainOrConfirmed)
{
    using W = TFrm_UniversalTransferDocument_Create;
    const auto participant
        = [](const QString& id, const QString& organization, const QString& inn, const QString& fullName) {
              TSelectedUser found;
              found.ID = id;
              found.Organization = organization;
              found.INN = inn;
              found.FullName = fullName;
              found.RegionCode = u"50"_s;
              return found;
          };
    const QList<TSelectedUser> directory {
        participant(u"10"_s, u"ООО \"Лесная Поляна\""_s, u"5001234561"_s, u"Орлов  Игорь  Ильич"_s),
        participant(u"11"_s, {}, u"772345678901"_s, u"Кузнецов  Олег  Петрович"_s)};
    // The entrepreneur typed over the organisation the first time the dialog opens; later ones are applied as
    // they open.
    int opened = 0;
    // Typing happens on the first opening alone. When the search is repeated after Отмена, the
    // dialog opens with participant 2VQ11 and is confirmed as it stands, so the tab shows what the
    // directory gave.
    TFrm_RegData::ExecHook = [&opened](TFrm_RegData& d) {
        if (opened++ == 0) {
            d.INN->setText(u"772345678901"_s);
            d.Surname->setText(u"Кузнецов"_s);
            d.FirstName->setText(u"Олег"_s);
            d.Patronymic->setText(u"Петрович"_s);
        }
        d.btn_OK->click();
        return d.result();
    };
    const QString question = u"Документ будет отправлен участнику 2VQ10, у которого в справочнике ИНН 5001234561, а "
                             "в реквизитах получателя указан ИНН 772345678901.\r\nНажмите «OK», чтобы отправить "
                             "документ участнику 2VQ10 с этими реквизитами, или «Отмена», чтобы выбрать участника "
                             "заново."_s;
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "OK" : "Отмена");
        handed.clear();
        opened = 0;
        QPointer<W> w = Filled();
        TPartyPages& p = *w->Parties;
        // A list for each round, used up from the front: 2VQ10 first, 2VQ11 if the search opens
        // again. A third search would find it empty.
        QList<TSelectedUser> chosen {directory[0], directory[1]};
        int searches = 0;
        p.RunSearchUser = [&](TFrm_UsersSearch& search) {
            ++searches;
            search.Search().SelectedUser = chosen.takeFirst();
            return true;
        };
        // The dialogs script spans both rounds, so questions are counted from here.
        const int asked = int(dialogs.Texts(Dialogs::Kind::Confirm).size());
        if (confirmed)
            dialogs.Accept();
        else
            dialogs.Cancel();
        p.btn_SelectRecipient->click();
        ASSERT_EQ(dialogs.Texts(Dialogs::Kind::Confirm).mid(asked), QStringList {question});
        // OK keeps the participant and needs no further search; Отмена opens it a second time.
        EXPECT_EQ(searches, confirmed ? 1 : 2);
        const QString id = confirmed ? u"2VQ10"_s : u"2VQ11"_s;
        EXPECT_EQ(p.ID_Recipient->text(), id);
        // Both roads end with the same buyer, typed over 2VQ10 or taken from 2VQ11, so the
        // recipient's ID is what tells them apart.
        EXPECT_EQ(p.customer->text(), u"ИП Кузнецов Олег Петрович"_s);
        EXPECT_EQ(p.customer_inn->text(), u"772345678901"_s);

        w->SendDocumentClick();
        // The count must not have grown during the send: the answer given at the choice is
        // remembered, and with 2VQ11 the INNs agree anyway.
        EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm).size(), asked + 1) << "asked once";
        ASSERT_FALSE(handed.isEmpty()) << qPrintable(noteTexts(TRecordingNotifier::Kind::Message).join(u'\n'));
        EXPECT_EQ(handed.first().IdRecipient, id);
        TTOVTORGPR rec;
        QString error;
        ASSERT_TRUE(TOVTORG_Read(handed.first().FileAddress, rec, error)) << qPrintable(error);
        // The recipient is checked twice, in the packet's data above and inside the title, since
        // the two have to name the same participant.
        EXPECT_EQ(rec.ИдПол, id);
        EXPECT_EQ(rec.СвДокПТПрКроме.СвДокПТПр.СодФХЖ1.Покупатель.ИдСв.СвИП.ИННФЛ, u"772345678901"_s);
        EXPECT_TRUE(Gone(w));
    }

    // The search closed without a choice: "Отправить документ" asks again and sends nothing before it is
    // settled.
    handed.clear();
    opened = 0;
    QPointer<W> w = Filled();
    bool choose = true;
    w->Parties->RunSearchUser = [&](TFrm_UsersSearch& search) {
        search.Search().SelectedUser = directory[0];
        // Gives true the first time and false from then on: the first search makes a choice, later
        // ones are closed without one, whatever is left in SelectedUser.
        return std::exchange(choose, false);
    };
    dialogs.Cancel();
    w->Parties->btn_SelectRecipient->click();
    EXPECT_EQ(w->Parties->ID_Recipient->text(), u"2VQ10"_s);
    const int asked = int(dialogs.Texts(Dialogs::Kind::Confirm).size());
    // Отмена at sending leads to a search that is closed again, so the question stays open and
    // nothing goes out. The OK further down settles it, and the same window then sends to 2VQ10.
    dialogs.Cancel();
    w->SendDocumentClick();
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm).mid(asked), QStringList {question});
    EXPECT_TRUE(handed.isEmpty());
    dialogs.Accept();
    w->SendDocumentClick();
    ASSERT_FALSE(handed.isEmpty()) << qPrintable(noteTexts(TRecordingNotifier::Kind::Message).join(u'\n'));
    EXPECT_EQ(handed.first().IdRecipient, u"2VQ10"_s);
    EXPECT_TRUE(Gone(w));
}

} // namespace
