#include "AppPaths.h"
#include "AwpStandin.h"
#include "ClientDataSet.h"
#include "Clock.h"
#include "DocumentWindows.h"
#include "ExactDecimal.h"
#include "FnsUpd2020.h"
#include "GoodsAmounts.h"
#include "ProgramViews.h"
#include "StandinProgramTest.h"
#include "TDateField.h"
#include "TFrm_Exchange.h"
#include "TFrm_PrimeDocs_Catalog.h"
#include "TFrm_RegData.h"
#include "TFrm_UTD_Create.h"
#include "TFrm_UniversalTransferDocument_Create.h"
#include "TFrm_UsersSearch.h"
#include "TNotifier.h"
#include "TPartyPages.h"
#include "TRowTableModel.h"
#include "TempHome.h"
#include "Unit_Dialogs.h"
#include "Unit_FNSFormatsConverters2020.h"
#include "Unit_FS.h"
#include "Unit_Files.h"
#include "Unit_Shell.h"
#include "WindowShot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The window's own clock. It shares its day with the time the fixture starts the program at, so
// both give 20.05.2024 as today, while the hours differ.
const QDateTime kNow(QDate(2024, 5, 20), QTime(14, 30, 5));

// Keeps only entries of kind Message. Notices of another kind, such as the refusal of a bad GUID
// or the word that a document was sent, stay out of this list, which is why tests read those from
// Entries.last().
QStringList messages(const TRecordingNotifier& n)
{
    QStringList texts;
    for (const auto& e : n.Entries) {
        if (e.kind == TRecordingNotifier::Kind::Message)
            texts << e.text;
    }
    return texts;
}

// The window on the stand-in workstation program, its schema installed, dialogs and messages recorded.
class UtdCreateWindow : public StandinProgramTest
{
protected:
    void SetUp() override
    {
        QV_NEEDS_SHARED_DATA();
        // A fatal failure inside Start leaves only Start. The wrapper ends SetUp as well, so the
        // window is not built on a program that failed to start.
        ASSERT_NO_FATAL_FAILURE(Start(QDateTime(QDate(2024, 5, 20), QTime(9, 0)),
            {{u"fns/xsd/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s, u"xsd/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s}}));
        TCreationRoads roads;
        // Stands in for the viewer: it notes the path, copies the document so that tests can look
        // at it after the call has returned, and reports success. The lambda holds the fixture's
        // address, so the window must not outlive the fixture.
        roads.DocumentView = [this](const QString& file, TDocument& document, QString&) {
            viewed << file;
            viewedDocument = document;
            return true;
        };
        w = std::make_unique<TFrm_UTD_Create>(*program, std::move(roads));
        w->Environment.clock = &clock;
    }

    // Every field it sets is overwritten on a second call, but the goods row is appended, so
    // calling it twice leaves two rows. It writes only the organisation half of the seller and the
    // buyer and leaves the entrepreneur half as it was.
    void fillValid()
    {
        w->edtDoc_number->setText(u"15"_s);
        w->Doc_date->setDate(QDate(2024, 5, 20));
        w->Parties->ID_Sender->setText(u"2VQ100"_s);
        w->Parties->SenderUserStatus->setText(u"Директор"_s);
        w->Parties->SenderUserFamily->setText(u"Кузнецов"_s);
        w->Parties->SenderUserFName->setText(u"Олег"_s);
        w->Parties->ID_Recipient->setText(u"2VQ200"_s);
        // The values stand in the order name, INN, KPP. They go straight into the party's data and
        // not through the tab's edit fields.
        w->Parties->Seller.ИдСв.СвЮЛУч = {u"ООО \"Поставщик\""_s, u"7605016030"_s, u"760501001"_s};
        w->Parties->Seller.Адрес.КодРегион = u"76"_s;
        w->Parties->Buyer.ИдСв.СвЮЛУч = {u"ООО \"Покупатель\""_s, u"5001234569"_s, u"500101001"_s};
        w->Parties->Buyer.Адрес.КодРегион = u"50"_s;
        addGoods(u"Болт М8"_s);
    }

    // Appends one row of 3 pieces at 100 with 20% tax, and leaves the table standing on it.
    // Country and customs declaration stay unset, so tests that need them add them. Code and name
    // of the unit are both given here because writing to the table bypasses the grid model, which
    // otherwise fills the code from the name.
    void addGoods(const QString& name)
    {
        ClientDataSet& g = w->Tables.dsUTD;
        g.Append();
        g.FieldByName(u"name"_s).SetAsString(name);
        g.FieldByName(u"okei_id"_s).SetAsInteger(796);
        g.FieldByName(u"okei_name"_s).SetAsString(u"шт"_s);
        g.FieldByName(u"price"_s).SetAsString(u"100"_s);
        g.FieldByName(u"count"_s).SetAsInteger(3);
        g.FieldByName(u"nds"_s).SetAsString(u"20%"_s);
        g.Post();
    }

    // "Сформировать" with the hand-over unchecked, the file saved below the program folder as `name` and shown;
    // the file read back.
    void SaveAs(const QString& name, TNSCHFDOPPR& written)
    {
        // The path is queued before the click, because the save dialog runs inside it. The whole
        // list of viewed files is compared, so a second call in one test needs viewed emptied
        // first. The result comes back through a parameter since gtest's ASSERT macros need a
        // function returning void; callers wrap the call in ASSERT_NO_FATAL_FAILURE so that a
        // failure here stops them too.
        w->chkSendToAWP->setChecked(false);
        const QString target = home.path(name);
        dialogs.Accept(target);
        w->sBitBtn1->click();
        ASSERT_EQ(viewed, QStringList {target}) << messages(*notes).join(u'\n').toStdString();
        QString error;
        ASSERT_TRUE(ON_NSCHFDOPPR_Read(target, written, error)) << error.toStdString();
    }

    QStringList handedOver() const { return QDir(standin.CF1Dir()).entryList({u"*.CF1"_s}, QDir::Files); }

    // The file of the last hand-over, read back.
    TNSCHFDOPPR lastHandedOver() const
    {
        // Takes two steps: the packet gives the address of the XML copy, and the copy is then
        // parsed. The last packet is the last by name, so this relies on later hand-overs getting
        // names that sort later. The function returns a value and cannot use ASSERT, so with no
        // packet it records a failure and returns an empty document.
        TNSCHFDOPPR written;
        const QStringList packets = handedOver();
        if (packets.isEmpty()) {
            ADD_FAILURE() << "nothing handed over";
            return written;
        }
        ClientDataSet packet;
        packet.LoadFromFile(standin.CF1Dir() + packets.last());
        QString error;
        EXPECT_TRUE(ON_NSCHFDOPPR_Read(packet.FieldByName(u"file_address"_s).AsString(), written, error))
            << error.toStdString();
        return written;
    }

    void Shot(const QString& name) { ShotOf(*w, name); }

    // Declared before the window, which keeps a pointer to it. Members are destroyed in reverse
    // order, so the clock is still there while the window goes.
    const TClock clock {kNow};
    std::unique_ptr<TFrm_UTD_Create> w;
    QStringList viewed;
    TDocument viewedDocument;
};

// Opens the cell's editor, picks the classifier's entry of that code from its list as a user would and
// lets the pick close the editor.
void Choose(QTableView* grid, const QModelIndex& index, const QString& code)
{
    // The entry is looked up by its code, held as item data, and not by the text shown. Only a
    // visible combo box counts, since editors closed earlier can remain children of the viewport.
    grid->setCurrentIndex(index);
    grid->edit(index);
    QComboBox* combo = nullptr;
    for (QComboBox* c : grid->viewport()->findChildren<QComboBox*>())
        if (c->isVisible())
            combo = c;
    ASSERT_NE(combo, nullptr);
    const int item = combo->findData(code);
    ASSERT_GE(item, 0) << qPrintable(code);
    // Setting the index from code does not make Qt emit activated, which it keeps for a user's
    // choice. The signal is emitted by hand so that the pick is treated as one.
    combo->setCurrentIndex(item);
    emit combo->activated(item);
}

// The visible editor of the grid's cell, opened as a user would.
template <class Editor> Editor* OpenEditor(QTableView* grid, const QModelIndex& index)
{
    // A closed editor is hidden but stays a child of the viewport until its deferred deletion
    // runs, so the search goes by visibility and not by type alone. The result is null when the
    // cell opened no editor of that type, and callers assert on it.
    grid->setCurrentIndex(index);
    grid->edit(index);
    for (Editor* e : grid->viewport()->findChildren<Editor*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Types the text into the cell's editor and confirms it with Enter.
void Type(QTableView* grid, const QModelIndex& index, const QString& text)
{
    auto* edit = OpenEditor<QLineEdit>(grid, index);
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
    // Qt's item delegates queue the commit that Enter asks for instead of doing it inside the key
    // event. Without this call the cell would still hold its old value when the function returns.
    QCoreApplication::sendPostedEvents();
}

// Picks the rate from the cell's list as a user would.
void PickRate(QTableView* grid, const QModelIndex& index, const QString& rate)
{
    // Unlike Choose, this finds the entry by its text, because the rate's text is also the value
    // the row stores.
    auto* combo = OpenEditor<QComboBox>(grid, index);
    ASSERT_NE(combo, nullptr);
    const int item = combo->findText(rate);
    ASSERT_GE(item, 0) << qPrintable(rate);
    combo->setCurrentIndex(item);
    emit combo->activated(item);
}

// The codes of a classifier that the classifier writes with a leading zero.
QStringList CodesWithALeadingZero(const ClientDataSet& classifier)
{
    // Column 0 holds the code and is read as text, since read as an integer 055 would become 55
    // and the zero under test would be gone.
    QStringList codes;
    for (int row = 0; row < classifier.RecordCount(); ++row) {
        if (classifier.TextAt(row, 0).startsWith(u'0'))
            codes << classifier.TextAt(row, 0);
    }
    return codes;
}

// Lets amounts be compared as numbers, so "300" equals "300.00". Text that is no number counts as
// zero, which the rate test uses for a tax field holding words.
ExactDecimal Amount(const QString& text)
{
    return ExactDecimal::ParseOrZero(text);
}

} // namespace

TEST_F(UtdCreateWindow, HandedOverToTheWorkstationAndHidden)
{
    // Shown first, because the check after the click that the window is hidden would otherwise
    // hold from the start.
    w->show();
    fillValid();
    w->ParentTypeDoc->setValue(21);
    // The blanks around the GUID are deliberate: the packet below must carry it trimmed.
    w->edtParentGUIDDoc->setText(u"  5b6c7d8e-1f20-4a3b-9c4d-5e6f70819203 "_s);
    for (int page = 0; page < w->spgcntrl_Pages->count(); ++page) {
        w->spgcntrl_Pages->setCurrentIndex(page);
        Shot(u"utd-create-page"_s + QString::number(page) + u".png"_s);
    }
    w->sBitBtn1->click();
    // Checked before the packets so that a refused document fails with the text of the refusal and
    // not just with a missing file.
    EXPECT_EQ(messages(*notes), QStringList());
    const QStringList packets = handedOver();
    ASSERT_EQ(packets.size(), 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(notes->Entries.last().caption, u"Документ отправлен в Quillvane.АРМ"_s);
    ClientDataSet packet;
    packet.LoadFromFile(standin.CF1Dir() + packets[0]);
    EXPECT_EQ(packet.FieldByName(u"parent_guid"_s).AsString(), u"5b6c7d8e-1f20-4a3b-9c4d-5e6f70819203"_s);
    EXPECT_EQ(packet.FieldByName(u"parent_type"_s).AsInteger(), 21);
    const QString name = packet.FieldByName(u"file_name"_s).AsString();
    // The name starts with the recipient, then the sender, then the day: 2VQ200, 2VQ100, 20240520.
    // What follows is not fixed by the test, so only the start is compared.
    EXPECT_TRUE(name.startsWith(u"ON_NSCHFDOPPR_2VQ200_2VQ100_20240520_"_s)) << name.toStdString();
    // The copy under "out/" carries the document's own name, which the result brings back to the store.
    const QString copy = packet.FieldByName(u"file_address"_s).AsString();
    EXPECT_TRUE(copy.startsWith(standin.CF1Dir() + u"out/"_s)) << copy.toStdString();
    EXPECT_EQ(QFileInfo(copy).fileName(), name);
    EXPECT_TRUE(QFileInfo(copy).isFile());
    // The stand-in takes it.
    EXPECT_EQ(standin.ProcessHandOvers(), 1);
    ClientDataSet result;
    result.LoadFromFile(standin.CF1Dir() + packets[0] + u".ok"_s);
    EXPECT_EQ(QFileInfo(result.FieldByName(u"file_address"_s).AsString()).fileName(), name);
}

TEST_F(UtdCreateWindow, RefusalsStopBeforeAnythingIsWritten)
{
    fillValid();
    // A parent GUID that is no GUID once trimmed stops the road at once.
    w->edtParentGUIDDoc->setText(u"5b6c7d8e-1f20-4a3b-9c4d-5e6f7081920"_s);
    // The GUID above is one character short, 35 instead of 36, and the missing number is a second
    // mistake. Only the first may be reported, which shows that the GUID check comes before the
    // others and ends the attempt.
    w->edtDoc_number->clear();
    w->sBitBtn1->click();
    EXPECT_EQ(notes->Entries.last().text, u"Укажите корректный GUID, на который ссылается создаваемый документ"_s);
    EXPECT_EQ(messages(*notes), QStringList());
    // One "g" and 35 zeros make the right length of 36 but no GUID, so a check of length alone
    // would let this through.
    w->edtParentGUIDDoc->setText(u"g"_s + QString(35, u'0'));
    w->sBitBtn1->click();
    EXPECT_EQ(messages(*notes), QStringList());
    // An empty GUID is allowed, so the next check is reached and the missing number is reported at
    // last.
    w->edtParentGUIDDoc->clear();
    w->sBitBtn1->click();
    EXPECT_EQ(messages(*notes), QStringList {u"Не указан номер документа"_s});

    // A prompt left in a new row is refused, naming the row.
    w->edtDoc_number->setText(u"15"_s);
    addGoods(u"Введите описание товара"_s);
    w->sBitBtn1->click();
    // The list still holds the message about the number, so the refusal of the prompt is the
    // second. fillValid made the first goods row, which makes the one with the prompt row 2.
    ASSERT_EQ(messages(*notes).size(), 2);
    EXPECT_NE(messages(*notes).last().indexOf(u"Товары, строка 2"_s), -1) << messages(*notes).last().toStdString();
    EXPECT_TRUE(handedOver().isEmpty());
}

TEST_F(UtdCreateWindow, SaveRoadCancelledLeavesNoFileAndSavedOneIsShown)
{
    QStringList opened;
    // The runner is global and writes into a local list, so it must be put back before that list
    // is gone. The guard below is declared after the list, is therefore destroyed first, and also
    // works when an ASSERT leaves the test early.
    SetShellRunner([&opened](const ShellRequest& r) {
        opened << r.file;
        return true;
    });
    const auto desktopBack = qScopeGuard([] { ResetShellRunner(); });
    fillValid();
    w->chkSendToAWP->setChecked(false);
    const QString tmp = home.path(u"tmp"_s);
    // Reads the folder anew at each call. It is used after the cancelled save and after the
    // completed one, to show that no working XML file is left behind by either.
    const auto tmpFiles = [&tmp] { return QDir(tmp).entryList({u"*.xml"_s}, QDir::Files); };
    dialogs.Cancel();
    w->sBitBtn1->click();
    EXPECT_TRUE(viewed.isEmpty());
    EXPECT_TRUE(tmpFiles().isEmpty());
    EXPECT_TRUE(handedOver().isEmpty());

    const QString target = home.path(u"saved.xml"_s);
    dialogs.Accept(target);
    w->sBitBtn1->click();
    ASSERT_EQ(viewed, QStringList {target});
    EXPECT_EQ(viewedDocument.LocalDraft, u"1"_s);
    EXPECT_EQ(viewedDocument.ViewOnly, u"1"_s);
    EXPECT_EQ(viewedDocument.FILETYPE, DocKind::FromStored(160));
    EXPECT_TRUE(tmpFiles().isEmpty());
    EXPECT_EQ(dialogs.Shown.last().value.right(4), u".xml"_s);
    // The list covers both clicks, so a single entry also proves that the cancelled save opened no
    // folder.
    EXPECT_EQ(opened, QStringList {QFileInfo(target).absolutePath()}) << "its folder is shown";
}

TEST_F(UtdCreateWindow, PaymentAndShipmentEditors)
{
    for (int i = 0; i < 10; ++i)
        w->AddPaymentDocumentClick();
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning).isEmpty());
    // The eleventh document is refused with a warning and adds no row, so the count stays at the
    // limit of ten.
    w->AddPaymentDocumentClick();
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning),
        QStringList {u"Можно добавлять не больше 10 платежно-расчетных документов"_s});
    EXPECT_EQ(w->Tables.dsCDS_PaymentDocs.RecordCount(), 10);
    // Deleting frees a place that can be used again: the next add brings the count back to ten.
    // The new row is dated with today's day from the window's clock.
    w->DeletePaymentDocumentClick();
    w->AddPaymentDocumentClick();
    EXPECT_EQ(w->Tables.dsCDS_PaymentDocs.RecordCount(), 10);
    EXPECT_EQ(w->Tables.dsCDS_PaymentDocs.FieldByName(u"DT"_s).AsDateTime().date(), kNow.date());

    // Both grids follow the same rules, so one loop checks them. Their delete buttons empty the
    // table at once, while a click on a row's icon removes that row alone.
    const struct
    {
        std::function<void()> add;
        std::function<void()> emptyAll;
        QTableView* grid;
        ClientDataSet* table;
    } grids[] = {
        {[this] { w->AddTransferBasisClick(); }, [this] { w->DeleteTransferBasisClick(); }, w->dbgrdh1,
            &w->Tables.dsBasisForShipmentGoods},
        {[this] { w->AddShipmentDocumentClick(); }, [this] { w->DeleteShipmentDocumentClick(); }, w->dbgrdh4,
            &w->Tables.dsDocConfirmUpload},
    };
    for (const auto& g : grids) {
        for (int i = 0; i < 3; ++i)
            g.add();
        // The cast is unchecked, so both grids must keep a TRowTableModel as their direct model,
        // without a proxy in between.
        auto* model = static_cast<TRowTableModel*>(g.grid->model());
        // The icon cell deletes only its row; another cell deletes nothing.
        g.grid->clicked(model->index(0, 0));
        // Three rows were added, and three must remain unless column 0 is itself the icon column,
        // in which case the click has removed one.
        EXPECT_EQ(g.table->RecordCount(), model->ColumnOf(u"id_img"_s) == 0 ? 2 : 3);
        emit g.grid->clicked(model->index(1, model->ColumnOf(u"id_img"_s)));
        EXPECT_EQ(g.table->RecordCount(), 2);
        g.emptyAll();
        EXPECT_EQ(g.table->RecordCount(), 0);
    }
    w->AddInformationClick();
    // A new line starts with a prompt as its value, to be typed over by the user.
    EXPECT_EQ(w->Tables.dsInfPolFX1.FieldByName(u"Value"_s).AsString(), u"Введите значение"_s);
    w->ClearInformationClick();
    EXPECT_TRUE(w->Tables.dsInfPolFX1.IsEmpty());
}

TEST_F(UtdCreateWindow, SwitchesAndTheTreasuryLookup)
{
    w->chk_Doc_changes->click();
    EXPECT_TRUE(w->edtDoc_number_correct->isEnabled());
    w->edtDoc_number_correct->setText(u"1"_s);
    w->Doc_date_correct->setDate(QDate(2024, 5, 1));
    // Switching the correction off empties its number and date as well as disabling them.
    // Switching it on again therefore starts with blank fields and does not bring back the values
    // typed before.
    w->chk_Doc_changes->click();
    EXPECT_FALSE(w->Doc_date_correct->isEnabled());
    EXPECT_TRUE(w->edtDoc_number_correct->text().isEmpty());
    EXPECT_FALSE(w->Doc_date_correct->date().isValid());
    w->chk_Doc_changes->click();
    EXPECT_TRUE(w->Doc_date_correct->isEnabled());
    EXPECT_TRUE(w->edtDoc_number_correct->text().isEmpty());

    // isVisible is true only when the window itself is on screen, so without this the check that
    // follows could not succeed.
    w->show();
    EXPECT_TRUE(w->cmbxFormationCircumstances->isVisible());
    w->DocTypeName->setCurrentIndex(1);
    EXPECT_FALSE(w->cmbxFormationCircumstances->isVisible());

    EXPECT_FALSE(w->edtFederalTreasury->isEnabled());
    w->chkGosContract->click();
    EXPECT_TRUE(w->edtFederalTreasury->isEnabled());
    // The lookup answers to the text as it changes. Four digits that are in the register give the
    // office's name, and three digits clear the name without a message, as the code may still be
    // half typed. Four digits that are not found clear it and tell the user.
    w->edtCodeTerritorialBodyFederalTreasury->setText(u"0101"_s);
    EXPECT_EQ(
        w->edtFederalTreasury->text(), u"Отдел № 1 Управления Федерального казначейства по Республике Башкортостан"_s);
    w->edtCodeTerritorialBodyFederalTreasury->setText(u"010"_s);
    EXPECT_TRUE(w->edtFederalTreasury->text().isEmpty());
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Message).isEmpty());
    w->edtCodeTerritorialBodyFederalTreasury->setText(u"9999"_s);
    EXPECT_TRUE(w->edtFederalTreasury->text().isEmpty());
    EXPECT_EQ(
        dialogs.Texts(Dialogs::Kind::Message), QStringList {u"Информация не найдена, проверьте корректность кода"_s});
}

TEST_F(UtdCreateWindow, TreasuryRegisterFromTheProgramFolderReplacesTheShippedOne)
{
    QFile file(TTreasuryRegister::OverrideFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("code,full_name,short_name,address\n9999,Отдел № 99,ОФК 99,\n");
    file.close();
    // Built only after the file is closed, so that the text is on disk when the register reads it.
    // The file replaces the shipped register and is not merged with it: 9999 is found now and 0101
    // no longer is.
    TTreasuryRegister fuller;
    EXPECT_EQ(fuller.FullName(u"9999"_s), u"Отдел № 99"_s);
    EXPECT_TRUE(fuller.FullName(u"0101"_s).isEmpty());
}

TEST_F(UtdCreateWindow, GoodsGridNewRowsAndTheDetailsEditor)
{
    w->show();
    fillValid();
    addGoods(u"Гайка"_s);
    // A disabled widget ignores key events, so the grid must be enabled for the Down key to have
    // an effect.
    w->dbgrdhUTD->setEnabled(true);
    w->dbgrdhUTD->setFocus();
    // Row 1 is the last of the two rows. Down pressed on the last row appends a new one, which
    // makes three.
    w->dbgrdhUTD->setCurrentIndex(w->GoodsModel->index(1, 0));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(w->dbgrdhUTD, &down);
    // sendEvent delivers just the event it is given, so the release of the key is sent separately
    // to complete the stroke.
    QCoreApplication::sendEvent(w->dbgrdhUTD, &up);
    ClientDataSet& g = w->Tables.dsUTD;
    ASSERT_EQ(g.RecordCount(), 3);
    g.Last();
    // The new row comes with a prompt for its name and with defaults: pieces as the unit, a
    // quantity of 1 and 20% tax.
    EXPECT_EQ(g.FieldByName(u"name"_s).AsString(), u"Введите описание товара"_s);
    EXPECT_EQ(g.FieldByName(u"okei_id"_s).AsInteger(), 796);
    EXPECT_EQ(g.FieldByName(u"count"_s).AsString(), u"1"_s);
    EXPECT_EQ(g.FieldByName(u"nds"_s).AsString(), u"20%"_s);

    // The unit and the country are picked by name and take their codes along.
    ASSERT_TRUE(w->GoodsModel->setData(w->GoodsModel->index(0, w->GoodsModel->ColumnOf(u"okei_name"_s)), u"кг"_s));
    ASSERT_TRUE(
        w->GoodsModel->setData(w->GoodsModel->index(0, w->GoodsModel->ColumnOf(u"country_name"_s)), u"Китай"_s));
    g.First();
    EXPECT_EQ(g.FieldByName(u"okei_id"_s).AsInteger(), 166);
    EXPECT_EQ(g.FieldByName(u"country_id"_s).AsInteger(), 156);

    // A click in this column opens the details of its row. While they are open the goods grid is
    // disabled and the add button hidden, so the row being detailed cannot be changed underneath.
    const int details = w->GoodsModel->ColumnOf(u"fExtensions"_s);
    emit w->dbgrdhUTD->clicked(w->GoodsModel->index(0, details));
    EXPECT_TRUE(w->DetailsOpen());
    EXPECT_FALSE(w->dbgrdhUTD->isEnabled());
    EXPECT_FALSE(w->btnAddRecord->isVisibleTo(w.get()));
    w->AddTraceabilityClick();
    EXPECT_EQ(w->Tables.dsExtensionTraceabilitys.RecordCount(), 1);
    Shot(u"utd-create-details.png"_s);
    w->btnExtensionsClick();
    EXPECT_TRUE(w->dbgrdhUTD->isEnabled());
    // The details belong to their goods row: the record added under row 0 is not seen under row 1,
    // and is there again when row 0 is reopened.
    emit w->dbgrdhUTD->clicked(w->GoodsModel->index(1, details));
    EXPECT_EQ(w->Tables.dsExtensionTraceabilitys.RecordCount(), 0);
    w->btnExtensionsClick();
    emit w->dbgrdhUTD->clicked(w->GoodsModel->index(0, details));
    EXPECT_EQ(w->Tables.dsExtensionTraceabilitys.RecordCount(), 1);

    // The create button closes the editor first.
    w->sBitBtn1->click();
    // Only the closing of the editor is checked here, not whether the document goes out.
    EXPECT_FALSE(w->DetailsOpen());

    dialogs.Accept();
    w->btnDeleteRecordClick();
    // value(0) gives an empty string when no question was asked, so the check fails plainly
    // instead of reading past the end of the list.
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm).value(0), u"Удалить позицию из документа?"_s);
}

TEST_F(UtdCreateWindow, MenuEntryShowsTheOneWindowWhichClosingOnlyHides)
{
    TDocumentWindows* documents = nullptr;
    TMainWindowParts parts;
    // The factory hands the windows over to the program and keeps a plain pointer for the test.
    // That pointer is good only as long as the main window holds the shared one.
    parts.documentWindows = [&](TProgramServices& services, QWidget& on) {
        auto made = std::make_shared<TDocumentWindows>(services, &on);
        documents = made.get();
        return std::shared_ptr<IDocumentWindows>(made);
    };
    TFrm_Exchange main(*dm, *program, TRunLock(), parts);
    main.E2->trigger();
    TFrm_UTD_Create& window = documents->UtdCreate();
    EXPECT_TRUE(window.isVisible());
    window.edtDoc_number->setText(u"kept"_s);
    window.close();
    EXPECT_FALSE(window.isVisible());
    main.E2->trigger();
    // The same address and the text typed before closing prove that the second menu click showed
    // the old window again and made no new one.
    EXPECT_EQ(&documents->UtdCreate(), &window);
    EXPECT_EQ(window.edtDoc_number->text(), u"kept"_s);
}

// "Добавить" of the program's window opens the run's one catalogue in the window's mode.
TEST_F(UtdCreateWindow, AddOpensTheOneCatalogueInTheWindowsMode)
{
    TFrm_Exchange main(*dm, *program, TRunLock());
    TDocumentWindows documents(*program, &main);
    TFrm_UTD_Create& window = documents.UtdCreate();
    window.btnAddRecordClick();
    TFrm_PrimeDocs_Catalog& catalog = documents.Catalog();
    EXPECT_TRUE(catalog.isVisible());
    EXPECT_EQ(catalog.Mode, u"UTD2020"_s);
    // Hiding the catalogue first makes the second check meaningful: it must be shown again by the
    // click, and it must be the same object as before.
    catalog.hide();
    window.btnAddRecordClick();
    EXPECT_EQ(&documents.Catalog(), &catalog);
    EXPECT_TRUE(catalog.isVisible());
}

// Both creation windows made by the program's document windows take the road to the one catalogue they were
// given when made: "Добавить" clicked shows it in the window's mode.
TEST_F(UtdCreateWindow, BothCreationWindowsOpenTheOneCatalogueByTheRoadTheyWereMadeWith)
{
    TFrm_Exchange main(*dm, *program, TRunLock());
    TDocumentWindows documents(*program, &main);
    // ShowPrimeDocsCreate returns no window, so it is looked up among the application's top-level
    // widgets. The cast on the null result is needed because a lambda with a deduced return type
    // must return the same type everywhere.
    const auto primeDocs = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<TFrm_UniversalTransferDocument_Create*>(w))
                return window->BitBtn6;
        }
        return static_cast<QPushButton*>(nullptr);
    };
    const struct
    {
        const char* window;
        std::function<QPushButton*()> add;
        QString mode;
    } cases[] = {
        {"УПД", [&documents] { return documents.UtdCreate().btnAddRecord; }, u"UTD2020"_s},
        {"ТОРГ-12 и акт",
            [&documents, primeDocs] {
                documents.ShowPrimeDocsCreate();
                return primeDocs();
            },
            u"UTD"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        QPushButton* add = c.add();
        ASSERT_NE(add, nullptr);
        // Hidden before the click, so that a catalogue left open by the previous case cannot pass
        // for one opened by this button.
        documents.Catalog().hide();
        // A real mouse click goes through the button's connection, which a direct call of the
        // handler would skip.
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_TRUE(documents.Catalog().isVisible());
        EXPECT_EQ(documents.Catalog().Mode, c.mode);
    }
    if (QPushButton* add = primeDocs())
        add->window()->close();
}

// A unit and a country chosen in the catalogue's grid, with the entry's quantity and article, arrive in the
// document's row; the unit changed again in the document's grid is what the file names, in words and code.
TEST_F(UtdCreateWindow, UnitAndCountryChosenInTheWindowsReachTheWrittenFile)
{
    TFrm_PrimeDocs_Catalog catalog(program->References);
    catalog.show();
    catalog.btn_AddRecordClick();
    // This is the model the grid displays, and its rows drop out as the search narrows. Column
    // numbers are asked of catalog.Model, so both models must keep the same order of columns.
    QAbstractItemModel* shown = catalog.DBGridEh_Units->model();
    ASSERT_TRUE(shown->setData(shown->index(0, catalog.Model->ColumnOf(u"Name"_s)), u"Чай"_s));
    Choose(catalog.DBGridEh_Units, shown->index(0, catalog.Model->ColumnOf(u"OKEI_Name"_s)), u"166"_s);
    Choose(catalog.DBGridEh_Units, shown->index(0, catalog.Model->ColumnOf(u"Country_Name"_s)), u"156"_s);
    // setText does not emit editingFinished, so the signal is sent by hand to have the two values
    // taken over as if the user had left the field.
    for (const auto& [edit, value] : {std::pair {catalog.Count, u"5"_s}, std::pair {catalog.Article, u"A-100"_s}}) {
        edit->setText(value);
        emit edit->editingFinished();
    }
    EXPECT_EQ(shown->index(0, catalog.Model->ColumnOf(u"OKEI_Name"_s)).data().toString(), u"кг"_s);
    EXPECT_EQ(shown->index(0, catalog.Model->ColumnOf(u"Country_Name"_s)).data().toString(), u"Китай"_s);
    {
        // A second catalogue made from the same references must already see the unit and the
        // country, which proves that the choices were stored and not just held by the first
        // window. The block ends its life before the test goes on.
        TFrm_PrimeDocs_Catalog reread(program->References);
        ASSERT_EQ(reread.CDS_Units.RecordCount(), 1);
        EXPECT_EQ(reread.CDS_Units.FieldByName(u"OKEI_ID"_s).AsInteger(), 166);
        EXPECT_EQ(reread.CDS_Units.FieldByName(u"Country_ID"_s).AsInteger(), 156);
    }
    // Runs only when a folder for pictures is set. It checks nothing, and it ends by moving the
    // focus back to the grid so that the open editor closes.
    if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        // The country's list open over the catalogue, as the user sees the choice.
        const QModelIndex country = shown->index(0, catalog.Model->ColumnOf(u"Country_Name"_s));
        catalog.DBGridEh_Units->edit(country);
        for (QComboBox* c : catalog.DBGridEh_Units->viewport()->findChildren<QComboBox*>()) {
            if (!c->isVisible())
                continue;
            c->setEditText(u"Кит"_s);
            c->showPopup();
            catalog.grab().save(dir + u"/catalog-choice.png"_s);
            c->view()->window()->grab().save(dir + u"/catalog-country-list.png"_s);
            c->hidePopup();
        }
        catalog.DBGridEh_Units->setFocus();
    }
    // The search panel finds the entry by its country and hides it for another text.
    catalog.SearchPanel->setText(u"кита"_s);
    // The search text is lower case and incomplete, "кита" for "Китай", so a match needs neither
    // the exact case nor the whole word.
    EXPECT_EQ(shown->rowCount(), 1);
    catalog.SearchPanel->setText(u"Франция"_s);
    EXPECT_EQ(shown->rowCount(), 0);
    catalog.SearchPanel->clear();

    w->show();
    fillValid();
    // Set by hand because this catalogue was not opened by the creation window, which would have
    // given it the mode.
    catalog.Mode = u"UTD2020"_s;
    catalog.btnSelectClick();
    ClientDataSet& g = w->Tables.dsUTD;
    // One row is from fillValid and the other from the catalogue, so the chosen goods are row 1 in
    // the calls below.
    ASSERT_EQ(g.RecordCount(), 2);
    g.Last();
    EXPECT_EQ(g.FieldByName(u"count"_s).AsString(), u"5"_s);
    EXPECT_EQ(g.FieldByName(u"Article"_s).AsString(), u"A-100"_s);
    EXPECT_EQ(g.FieldByName(u"okei_name"_s).AsString(), u"кг"_s);
    EXPECT_EQ(g.FieldByName(u"country_name"_s).AsString(), u"Китай"_s);
    // The declaration arrives as a prompt, which the test replaces with a number further down
    // before saving.
    EXPECT_EQ(g.FieldByName(u"number_customs_declaration"_s).AsString(), u"введите ..."_s);
    ASSERT_TRUE(w->GoodsModel->setData(w->GoodsModel->index(1, 0), u"Чай зелёный"_s));
    // The unit came from the catalogue as 166, кг, and is now changed to 163, г. The file has to
    // follow the later choice in both code and name, with no trace of the first.
    Choose(w->dbgrdhUTD, w->GoodsModel->index(1, w->GoodsModel->ColumnOf(u"okei_name"_s)), u"163"_s);
    ASSERT_TRUE(
        w->GoodsModel->setData(w->GoodsModel->index(1, w->GoodsModel->ColumnOf(u"number_customs_declaration"_s)),
            u"10702070/010524/0001234"_s));
    Shot(u"utd-create-goods-units.png"_s);

    TNSCHFDOPPR written;
    ASSERT_NO_FATAL_FAILURE(SaveAs(u"with-units.xml"_s, written));
    ASSERT_EQ(written.ТаблСчФакт.СведТов.size(), 2u);
    const TNInvoice_Item& item = written.ТаблСчФакт.СведТов[1];
    EXPECT_EQ(item.ОКЕИ_Тов, u"163"_s);
    EXPECT_EQ(item.ДопСведТов.НаимЕдИзм, u"г"_s);
    EXPECT_EQ(item.КолТов, u"5"_s);
    EXPECT_EQ(item.ДопСведТов.АртикулТов, u"A-100"_s);
    EXPECT_EQ(item.ДопСведТов.КрНаимСтрПр, u"Китай"_s);
    ASSERT_EQ(item.СвТД.size(), 1u);
    // The country travels twice in the file: its code stands beside the declaration's number, its
    // name among the additional details of the goods.
    EXPECT_EQ(item.СвТД[0].КодПроисх, u"156"_s);
    EXPECT_EQ(item.СвТД[0].НомерТД, u"10702070/010524/0001234"_s);
}

// Typed and picked dates are kept; a date typed otherwise is refused naming its field, and nothing is
// written or handed over.
TEST_F(UtdCreateWindow, DatesTypedPickedAndRefused)
{
    // Sets the program's clock, which is not the one given to the window. The shipment date is
    // still empty, so the calendar must open at this day. The setting is taken back at the end of
    // the test.
    program->Clock.Set(QDateTime(QDate(2024, 5, 20), QTime(12, 0)));
    fillValid();
    w->DateShip->ShowCalendar();
    QCalendarWidget* calendar = w->DateShip->Calendar();
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 5, 20));
    EXPECT_EQ(calendar->locale().language(), QLocale::Russian);
    // Emitting the calendar's signal takes the place of the user's click on a day.
    emit calendar->clicked(QDate(2024, 5, 18));
    EXPECT_EQ(w->DateShip->date(), QDate(2024, 5, 18));
    // A picked date opens the calendar at itself next time.
    w->DateShip->ShowCalendar();
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 5, 18));
    calendar->hide();

    // One digit for the day or the month is the date it means, shown in full once typed.
    w->Doc_date->setText(u"1 .3 .2024"_s);
    EXPECT_EQ(w->Doc_date->date(), QDate(2024, 3, 1));
    // The date is understood while it is being typed, but the text is brought to its full form
    // only when editing ends: "1 .3 .2024" becomes "01.03.2024".
    emit w->Doc_date->editingFinished();
    EXPECT_EQ(w->Doc_date->text(), u"01.03.2024"_s);

    // February has no 31st day. The field keeps the text as typed, so the refusal can quote it
    // along with the name of the field.
    w->Doc_date->setText(u"31.02.2024"_s);
    w->sBitBtn1->click();
    ASSERT_EQ(messages(*notes).size(), 1);
    EXPECT_TRUE(messages(*notes).first().startsWith(u"Неверная дата в поле \"Дата документа\": 31.02.2024"_s))
        << messages(*notes).first().toStdString();
    EXPECT_TRUE(handedOver().isEmpty());
    program->Clock.Set({});
}

// A date typed over the one the field holds, from Home as a person types it: "15.1" over "09.03.2024" is the
// 15th of January, not the 13th month the "3" left standing would make, and the file is dated so.
TEST_F(UtdCreateWindow, DateTypedOverFromHomeReachesTheFile)
{
    w->show();
    fillValid();
    w->Doc_date->setDate(QDate(2024, 3, 9));
    QTest::keyClick(w->Doc_date, Qt::Key_Home);
    // Real key strokes are needed, since setText would replace the whole text at once and pass by
    // the typing over that is under test.
    QTest::keyClicks(w->Doc_date, u"15.1"_s);
    EXPECT_EQ(w->Doc_date->date(), QDate(2024, 1, 15)) << w->Doc_date->text().toStdString();
    Shot(u"utd-date-typed-over.png"_s);
    TNSCHFDOPPR written;
    ASSERT_NO_FATAL_FAILURE(SaveAs(u"typed-over.xml"_s, written));
    EXPECT_EQ(written.СвСчФакт.ДатаСчФ, u"15.01.2024"_s);
}

// The window keeps its content between openings: the same invoice handed over again needs a confirmation
// naming it; the signer's position comes from the profile.
TEST_F(UtdCreateWindow, SameInvoiceIsNotHandedOverTwiceWithoutAsking)
{
    fillValid();
    w->sBitBtn1->click();
    ASSERT_EQ(handedOver().size(), 1) << messages(*notes).join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Confirm).isEmpty());
    // The window still holds the document just sent. "Отмена" leaves the count of packets at one,
    // and "OK" on the next attempt makes it two.
    dialogs.Cancel();
    w->sBitBtn1->click();
    ASSERT_EQ(dialogs.Texts(Dialogs::Kind::Confirm).size(), 1);
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Confirm)
                    .first()
                    .startsWith(u"Документ № 15 от 20.05.2024 уже передан в Quillvane.АРМ"_s))
        << dialogs.Texts(Dialogs::Kind::Confirm).first().toStdString();
    EXPECT_EQ(handedOver().size(), 1);
    dialogs.Accept();
    w->sBitBtn1->click();
    EXPECT_EQ(handedOver().size(), 2);
    // Another number is another document.
    w->edtDoc_number->setText(u"16"_s);
    w->sBitBtn1->click();
    // The new number raises no question: the count of two below is the cancelled one and the
    // accepted one from before.
    EXPECT_EQ(handedOver().size(), 3);
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm).size(), 2);
}

namespace {

// The length of the INN decides the kind. Twelve digits make an entrepreneur whose full name has
// three parts and who has no KPP; another length makes an organisation with a KPP, whose full name
// is that of a person and not the party's own.
TSelectedUser Participant(const QString& id, const QString& inn)
{
    TSelectedUser u;
    u.ID = id;
    u.INN = inn;
    u.RegionCode = u"77"_s;
    if (inn.size() == 12) {
        u.FullName = u"Петров Пётр Петрович"_s;
        u.Organization = u"ИП Петров"_s;
    } else {
        u.FullName = u"Сидоров Сидор"_s;
        u.Organization = u"ООО Организация "_s + id;
        u.KPP = u"770101001"_s;
    }
    return u;
}

} // namespace

// A buyer chosen and then replaced through the participant search, the party window answered with
// "Применить" or "Закрыть": the tab, the party window and the handed-over file name the second party alone.
TEST_F(UtdCreateWindow, ReplacedBuyerIsTheOneTheTabTheDialogAndTheFileName)
{
    const QString ip = u"500100732259"_s, org1 = u"5001234560"_s, org2 = u"7701000000"_s;
    const struct
    {
        const char* name;
        QString first;
        // The pairs cover a change of kind in both directions and a change within one kind. With
        // two answers for each pair the loop makes six hand-overs.
        QString second;
    } cases[] = {{"ИП -> ЮЛ", ip, org1}, {"ЮЛ -> ИП", org1, ip}, {"ЮЛ -> ЮЛ", org1, org2}};
    int number = 0;
    for (const auto& c : cases) {
        for (const bool apply : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (apply ? " Применить" : " Закрыть"));
            fillValid();
            // Each pass needs a fresh number, because handing over a document already sent would
            // raise a confirmation.
            w->edtDoc_number->setText(QString::number(++number));
            TSelectedUser next;
            // Takes the place of the search window and reports that a participant was chosen. It
            // holds a reference to next, so the test changes the participant between clicks
            // without setting the hook again.
            w->Parties->RunSearchUser = [&next](TFrm_UsersSearch& search) {
                search.Search().SelectedUser = next;
                return true;
            };
            bool pressApply = true;
            TRegDataFields shownInDialog;
            // Static, and called where the party window would otherwise wait for the user. It
            // refers to locals of this pass, so it is cleared after the second choice. The fields
            // are copied on entry, before an answer can change them.
            TFrm_RegData::ExecHook = [&](TFrm_RegData& dialog) {
                shownInDialog = dialog.Fields();
                if (!pressApply)
                    return int(QDialog::Rejected);
                dialog.btn_OK->click();
                return dialog.result();
            };
            next = Participant(u"55"_s, c.first);
            w->Parties->btn_SelectRecipient->click();
            // The first buyer is applied in every pass, so the second always replaces a settled
            // one. Only the second answer varies between "Применить" and "Закрыть".
            ASSERT_EQ(w->Parties->customer_inn->text(), c.first);
            pressApply = apply;
            next = Participant(u"66"_s, c.second);
            w->Parties->btn_SelectRecipient->click();
            TFrm_RegData::ExecHook = nullptr;

            const bool secondIp = c.second.size() == 12;
            // The party window opened on the participant just found.
            EXPECT_EQ(shownInDialog.INN, c.second);
            // For an entrepreneur the window shows "ИП" as the organisation's name and splits the
            // full name, so "Петров Пётр Петрович" gives the surname "Петров". For an organisation
            // the surname stays empty.
            EXPECT_EQ(shownInDialog.OrganizationName, secondIp ? u"ИП"_s : next.Organization);
            EXPECT_EQ(shownInDialog.Surname, secondIp ? u"Петров"_s : QString());
            // The tab.
            EXPECT_EQ(w->Parties->ID_Recipient->text(), u"2VQ66"_s);
            EXPECT_EQ(w->Parties->customer->text(), secondIp ? u"ИП Петров Пётр Петрович"_s : next.Organization);
            EXPECT_EQ(w->Parties->customer_inn->text(), c.second);
            EXPECT_EQ(w->Parties->customer_kpp->text(), next.KPP);

            // The file.
            const int before = handedOver().size();
            w->sBitBtn1->click();
            ASSERT_EQ(handedOver().size(), before + 1) << messages(*notes).join(u'\n').toStdString();
            const TNSCHFDOPPR written = lastHandedOver();
            EXPECT_EQ(written.ИдПол, u"2VQ66"_s);
            ASSERT_EQ(written.СвСчФакт.СвПокуп.size(), 1u);
            const TSCHFDOPPR_IdentInfo& buyer = written.СвСчФакт.СвПокуп[0].ИдСв;
            if (secondIp) {
                EXPECT_EQ(buyer.СвИП.ИННФЛ, ip);
                EXPECT_EQ(buyer.СвИП.ФИО, (TPersonFullName {u"Петров"_s, u"Пётр"_s, u"Петрович"_s}));
                // The half that does not apply must be entirely empty. A leftover of the first
                // buyer would leave two parties in one element.
                EXPECT_EQ(buyer.СвЮЛУч, TOrganizationSimpleInfo());
            } else {
                EXPECT_EQ(buyer.СвЮЛУч, (TOrganizationSimpleInfo {next.Organization, c.second, next.KPP}));
                EXPECT_EQ(buyer.СвИП, TIndividualEntrepreneur());
            }
        }
    }
}

// A buyer made an entrepreneur by hand in the party window is asked for his names; one left without them
// (a one-word name from the search, the window closed) is refused naming the party and the field.
TEST_F(UtdCreateWindow, EntrepreneurIsAskedForHisNames)
{
    fillValid();
    std::function<void(TFrm_RegData&)> typing;
    QStringList refusals;
    TFrm_RegData::ExecHook = [&](TFrm_RegData& dialog) {
        EXPECT_TRUE(dialog.Entrepreneur->isVisibleTo(&dialog));
        // The buyer from fillValid is an organisation. Twelve digits typed as the INN turn it into
        // an entrepreneur and enable the group with his names.
        dialog.INN->setText(u"500100732259"_s);
        EXPECT_TRUE(dialog.Entrepreneur->isEnabled());
        dialog.Surname->setText(u"Петров"_s);
        dialog.btn_OK->click();
        // The first press is refused for want of a first name, and the window stays unaccepted.
        // The same window then takes the name and accepts the second press.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        refusals << notes->Entries.last().text;
        dialog.FirstName->setText(u"Пётр"_s);
        if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty())
            dialog.grab().save(dir + u"/party-entrepreneur.png"_s);
        dialog.btn_OK->click();
        return dialog.result();
    };
    w->Parties->btn_CustomerEditClick();
    TFrm_RegData::ExecHook = nullptr;
    EXPECT_EQ(refusals, QStringList {u"Заполните поле \"Имя\" индивидуального предпринимателя"_s});
    EXPECT_EQ(w->Parties->customer->text(), u"ИП Петров Пётр"_s);
    w->sBitBtn1->click();
    ASSERT_EQ(handedOver().size(), 1) << messages(*notes).join(u'\n').toStdString();
    const TSCHFDOPPR_IdentInfo buyer = lastHandedOver().СвСчФакт.СвПокуп.at(0).ИдСв;
    EXPECT_EQ(buyer.СвИП.ИННФЛ, u"500100732259"_s);
    // The patronymic may be missing: surname and first name are enough for the file.
    EXPECT_EQ(buyer.СвИП.ФИО, (TPersonFullName {u"Петров"_s, u"Пётр"_s, {}}));

    // Found with a one-word name and the party window closed: refused before anything is written.
    TSelectedUser found = Participant(u"77"_s, u"500100732259"_s);
    // A single word fills only the surname. Closing the party window leaves it so, and the gap is
    // caught when the document is created.
    found.FullName = u"Петров"_s;
    w->Parties->RunSearchUser = [&found](TFrm_UsersSearch& search) {
        search.Search().SelectedUser = found;
        return true;
    };
    TFrm_RegData::ExecHook = [](TFrm_RegData&) { return int(QDialog::Rejected); };
    w->Parties->btn_SelectRecipient->click();
    TFrm_RegData::ExecHook = nullptr;
    w->edtDoc_number->setText(u"16"_s);
    w->sBitBtn1->click();
    EXPECT_EQ(handedOver().size(), 1);
    // The refusal given inside the party window earlier is not of kind Message, so this one is the
    // first in the list.
    EXPECT_EQ(messages(*notes).value(0), u"Покупатель: не заполнено поле \"Имя\" индивидуального предпринимателя"_s);
}

// A buyer given by hand another INN than the chosen participant's in the directory is not handed over to
// that participant unasked: "Сформировать" asks, "Отмена" sends nothing, "OK" sends it there.
TEST_F(UtdCreateWindow, BuyerChangedByHandGoesOutOnlyOnceConfirmed)
{
    fillValid();
    bool choose = true;
    w->Parties->RunSearchUser = [&choose](TFrm_UsersSearch& search) {
        search.Search().SelectedUser = Participant(u"55"_s, u"5001234560"_s);
        // Returns true on the first call and false afterwards. "Отмена" sends the user back to the
        // search, and the second call must end it without a choice, or the same participant would
        // come round again.
        return std::exchange(choose, false);
    };
    TFrm_RegData::ExecHook = [](TFrm_RegData& dialog) {
        dialog.INN->setText(u"500100732259"_s);
        dialog.Surname->setText(u"Петров"_s);
        dialog.FirstName->setText(u"Пётр"_s);
        dialog.btn_OK->click();
        return dialog.result();
    };
    // Asked when applied: "Отмена", and the search closed without a choice.
    dialogs.Cancel();
    w->Parties->btn_SelectRecipient->click();
    TFrm_RegData::ExecHook = nullptr;
    const QString question = u"Документ будет отправлен участнику 2VQ55, у которого в справочнике ИНН 5001234560, а "
                             "в реквизитах получателя указан ИНН 500100732259.\r\nНажмите «OK», чтобы отправить "
                             "документ участнику 2VQ55 с этими реквизитами, или «Отмена», чтобы выбрать участника "
                             "заново."_s;
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm), QStringList {question});
    dialogs.Cancel();
    // Cancelling earlier did not take back the INN typed by hand, so creating the document asks
    // the same question a second time. Only the answer "OK" lets it out.
    w->sBitBtn1->click();
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm).size(), 2);
    EXPECT_TRUE(handedOver().isEmpty());
    dialogs.Accept();
    w->sBitBtn1->click();
    ASSERT_EQ(handedOver().size(), 1) << messages(*notes).join(u'\n').toStdString();
    const TNSCHFDOPPR written = lastHandedOver();
    EXPECT_EQ(written.ИдПол, u"2VQ55"_s);
    // Recipient and buyer now differ on purpose: the file is addressed to the chosen participant,
    // while the buyer keeps the INN that was typed.
    EXPECT_EQ(written.СвСчФакт.СвПокуп.at(0).ИдСв.СвИП.ИННФЛ, u"500100732259"_s);
}

// Every unit and every country whose code the classifier writes with a leading zero, chosen in the grid,
// reaches the file that passed its schema with that zero; the list is wide enough to read name and code.
TEST_F(UtdCreateWindow, EveryCodeWithALeadingZeroReachesTheCheckedFile)
{
    const QStringList units = CodesWithALeadingZero(program->References.CDS_Units_OKEI);
    const QStringList countries = CodesWithALeadingZero(program->References.CDS_Countries);
    // Makes sure the classifiers really hold such codes, so that the loops do not pass with
    // nothing to check. A filled list of units is also needed for the remainder taken below.
    ASSERT_TRUE(units.contains(u"055"_s));
    ASSERT_TRUE(countries.contains(u"031"_s));
    w->show();
    fillValid();
    // There are as many rows as the longer list needs, and the units start over when they run out:
    // with 3 units and 5 countries, row 4 would take unit 1. Rows beyond the countries get a unit
    // only.
    const int rows = int(std::max(units.size(), countries.size()));
    for (int row = 1; row < rows; ++row)
        addGoods(u"Плитка"_s);
    w->dbgrdhUTD->setEnabled(true);
    const int unitColumn = w->GoodsModel->ColumnOf(u"okei_name"_s);
    const int countryColumn = w->GoodsModel->ColumnOf(u"country_name"_s);
    for (int row = 0; row < rows; ++row) {
        Choose(w->dbgrdhUTD, w->GoodsModel->index(row, unitColumn), units[row % units.size()]);
        if (row >= countries.size())
            continue;
        Choose(w->dbgrdhUTD, w->GoodsModel->index(row, countryColumn), countries[row]);
        ASSERT_TRUE(
            w->GoodsModel->setData(w->GoodsModel->index(row, w->GoodsModel->ColumnOf(u"number_customs_declaration"_s)),
                u"10702070/010524/0001234"_s));
    }

    // The unit's list shows the code with its zero, and its longest line whole in a cell of 60 pixels.
    w->dbgrdhUTD->setColumnWidth(unitColumn, 60);
    auto* combo = OpenEditor<QComboBox>(w->dbgrdhUTD, w->GoodsModel->index(0, unitColumn));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->itemText(combo->findData(u"055"_s)), u"м2 — Квадратный метр (055)"_s);
    // The widest line is measured with the list's own font. The minimum width is checked first,
    // and the real width after the list has been shown, when it has been laid out.
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, combo->view()->fontMetrics().horizontalAdvance(combo->itemText(i)));
    EXPECT_GE(combo->view()->minimumWidth(), widest);
    combo->showPopup();
    EXPECT_GE(combo->view()->width(), widest);
    if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty())
        combo->view()->window()->grab().save(dir + u"/utd-create-unit-list.png"_s);
    combo->hidePopup();
    // Taking the focus back closes the open editor before the document is saved.
    w->dbgrdhUTD->setFocus();

    TNSCHFDOPPR written;
    ASSERT_NO_FATAL_FAILURE(SaveAs(u"codes.xml"_s, written));
    ASSERT_EQ(int(written.ТаблСчФакт.СведТов.size()), rows);
    for (int row = 0; row < rows; ++row) {
        const TNInvoice_Item& item = written.ТаблСчФакт.СведТов[size_t(row)];
        // Compared as text, so "55" in place of "055" would fail.
        EXPECT_EQ(item.ОКЕИ_Тов, units[row % units.size()]) << row;
        if (row >= countries.size())
            continue;
        ASSERT_EQ(item.СвТД.size(), 1u) << row;
        EXPECT_EQ(item.СвТД[0].КодПроисх, countries[row]) << row;
    }
}

// A country typed by its code into the grid, without a customs declaration, is written by code and name and
// shows in the print form's code column; a declaration's number without a country is refused naming the
// cell.
TEST_F(UtdCreateWindow, CountryByItsCodeAloneReachesTheFileAndThePage)
{
    w->show();
    fillValid();
    const QStringList codes {u"008"_s, u"051"_s, u"004"_s};
    for (int row = 1; row < codes.size(); ++row)
        addGoods(u"Плитка"_s);
    w->dbgrdhUTD->setEnabled(true);
    const int countryColumn = w->GoodsModel->ColumnOf(u"country_name"_s);
    for (int row = 0; row < codes.size(); ++row) {
        auto* combo = OpenEditor<QComboBox>(w->dbgrdhUTD, w->GoodsModel->index(row, countryColumn));
        ASSERT_NE(combo, nullptr);
        // The code is typed as text and no entry is picked. The cell has to find the country by
        // the code when Enter commits it.
        combo->setEditText(codes[row]);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(combo, &enter);
        QCoreApplication::sendPostedEvents();
    }
    TNSCHFDOPPR written;
    ASSERT_NO_FATAL_FAILURE(SaveAs(u"countries.xml"_s, written));
    ASSERT_EQ(written.ТаблСчФакт.СведТов.size(), 3u);
    const QStringList names {u"Албания"_s, u"Армения"_s, u"Афганистан"_s};
    for (int row = 0; row < codes.size(); ++row) {
        SCOPED_TRACE(codes[row].toStdString());
        const TNInvoice_Item& item = written.ТаблСчФакт.СведТов[size_t(row)];
        // The country alone is enough for this element, which then carries the code and an empty
        // declaration number.
        ASSERT_EQ(item.СвТД.size(), 1u);
        EXPECT_EQ(item.СвТД[0].КодПроисх, codes[row]);
        EXPECT_TRUE(item.СвТД[0].НомерТД.isEmpty());
        EXPECT_EQ(item.ДопСведТов.КрНаимСтрПр, names[row]);
    }
    QString page, error;
    TNSCHFDOPPR shown;
    const QString templates = QStringLiteral(QV_SOURCE_DIR) + u"/Templates/"_s;
    ASSERT_TRUE(UTD2020DocumentToHTML(home.path(u"countries.xml"_s), Get_Text(templates + u"NSCHFDOPPR.cpl"_s),
        Get_Text(templates + u"NSCHFDOPPR.table.cpl"_s), page, shown, {}, error))
        << error.toStdString();
    for (int row = 0; row < codes.size(); ++row) {
        // Finds the first place where the name stands on the page and looks for the code in the 40
        // characters before it, so a code printed elsewhere on the page does not count.
        const qsizetype at = page.indexOf(names[row]);
        ASSERT_GT(at, 0) << qPrintable(names[row]);
        // The code column stands just before the country's name.
        EXPECT_TRUE(page.mid(at - 40, 40).contains(codes[row])) << qPrintable(page.mid(at - 40, 60));
    }

    // A declaration's number without its country would be lost from the file.
    addGoods(u"Плитка"_s);
    ASSERT_TRUE(
        w->GoodsModel->setData(w->GoodsModel->index(3, w->GoodsModel->ColumnOf(u"number_customs_declaration"_s)),
            u"10702070/010524/0001234"_s));
    // The earlier save left its path in the list, which has to be emptied for the check that
    // nothing was shown. The new row has index 3, and messages count rows from one, hence row 4.
    viewed.clear();
    w->sBitBtn1->click();
    EXPECT_TRUE(viewed.isEmpty());
    EXPECT_EQ(messages(*notes),
        QStringList {u"Товары, строка 4, «Страна»: укажите страну происхождения товара к № декларации"_s});
}

// Each rate picked from the list is written with its tax, numbers typed as a person writes them are kept as
// typed, and the written amounts add up row by row and in the totals; a number or a rate the file cannot
// hold is refused naming its cell.
TEST_F(UtdCreateWindow, RatesAndNumbersTypedInTheGridReachTheFile)
{
    w->show();
    fillValid();
    // Row n takes rate n of this list, and the table of expected amounts below is read by the same
    // index. A rate added to the list or moved in it needs the same change there.
    const QStringList rates = VatRates();
    for (int row = 1; row < rates.size(); ++row)
        addGoods(u"Плитка"_s);
    w->dbgrdhUTD->setEnabled(true);
    // Looks the column up by its field at each call, so the test does not depend on the order of
    // the columns.
    const auto cell = [this](int row, const char16_t* field) {
        return w->GoodsModel->index(row, w->GoodsModel->ColumnOf(QString::fromUtf16(field)));
    };
    for (int row = 0; row < rates.size(); ++row)
        PickRate(w->dbgrdhUTD, cell(row, u"nds"), rates[row]);
    Type(w->dbgrdhUTD, cell(0, u"price"), u"0.333"_s);
    Type(w->dbgrdhUTD, cell(0, u"count"), u"1,125"_s);
    Type(w->dbgrdhUTD, cell(1, u"price"), u"100,55"_s);
    Type(w->dbgrdhUTD, cell(1, u"count"), u"2,5"_s);
    Type(w->dbgrdhUTD, cell(2, u"price"), u"1 000,50"_s);
    Type(w->dbgrdhUTD, cell(4, u"price"), u"120"_s);
    Type(w->dbgrdhUTD, cell(4, u"count"), u"1"_s);
    // The blank between thousands and the comma are accepted, and the last zero is dropped: "1
    // 000,50" is held as 1000.5.
    EXPECT_EQ(cell(2, u"price").data().toString(), u"1000.5"_s);
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning).isEmpty());
    // Refused naming the column; the cell keeps its value.
    Type(w->dbgrdhUTD, cell(3, u"price"), u"1 000,5x"_s);
    Type(w->dbgrdhUTD, cell(3, u"count"), u"1,123456789012"_s);
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning),
        (QStringList {u"«Цена»: «1 000,5x» — не число"_s, u"«Кол-во»: после запятой допускается знаков: 11"_s}));
    EXPECT_EQ(cell(3, u"price").data().toString(), u"100"_s);
    EXPECT_EQ(cell(3, u"count").data().toString(), u"3"_s);
    Shot(u"utd-create-rates.png"_s);

    TNSCHFDOPPR written;
    ASSERT_NO_FATAL_FAILURE(SaveAs(u"rates.xml"_s, written));
    const auto& items = written.ТаблСчФакт.СведТов;
    ASSERT_EQ(items.size(), size_t(rates.size()));
    // Row 0: 0.333 × 1.125 = 0.374625, written as 0.37, and 20% of it gives 0.07. The sum is 0.44,
    // made from the rounded parts; 0.374625 × 1.2 would have rounded to 0.45. Row 1: 100.55 × 2.5
    // = 251.375, written as 251.38, with 25.14 of tax, together 276.52.
    const struct
    {
        // With a rate written as a fraction the tax is already inside the price. For 120 at 20/120
        // the tax is 20 and 100 remains; for 300 at 18/118 the tax is 45.76 and 254.24 remains.
        QString price, count, without, tax, with;
    } expected[] = {
        {u"0.333"_s, u"1.125"_s, u"0.37"_s, u"0.07"_s, u"0.44"_s},
        {u"100.55"_s, u"2.5"_s, u"251.38"_s, u"25.14"_s, u"276.52"_s},
        {u"1000.5"_s, u"3"_s, u"3001.5"_s, u"0"_s, u"3001.5"_s},
        {u"100"_s, u"3"_s, u"300"_s, u"0"_s, u"300"_s},
        {u"120"_s, u"1"_s, u"100"_s, u"20"_s, u"120"_s},
        {u"100"_s, u"3"_s, u"272.73"_s, u"27.27"_s, u"300"_s},
        {u"100"_s, u"3"_s, u"300"_s, u"54"_s, u"354"_s},
        {u"100"_s, u"3"_s, u"254.24"_s, u"45.76"_s, u"300"_s},
        {u"100"_s, u"3"_s, u"300"_s, u"0"_s, u"300"_s},
    };
    ExactDecimal without, tax, with;
    for (size_t row = 0; row < items.size(); ++row) {
        const TNInvoice_Item& item = items[row];
        SCOPED_TRACE(item.НалСт.toStdString());
        EXPECT_EQ(item.НалСт, rates[int(row)]);
        EXPECT_EQ(Amount(item.ЦенаТов), Amount(expected[row].price)) << item.ЦенаТов.toStdString();
        // The quantity is compared as text, so the comma typed must have become a point: "1,125"
        // is written as "1.125".
        EXPECT_EQ(item.КолТов, expected[row].count);
        EXPECT_EQ(Amount(item.СтТовБезНДС), Amount(expected[row].without)) << item.СтТовБезНДС.toStdString();
        EXPECT_EQ(Amount(item.СумНал), Amount(expected[row].tax)) << item.СумНал.toStdString();
        EXPECT_EQ(Amount(item.СтТовУчНал), Amount(expected[row].with)) << item.СтТовУчНал.toStdString();
        EXPECT_EQ(Amount(item.СтТовБезНДС) + Amount(item.СумНал), Amount(item.СтТовУчНал));
        without += Amount(item.СтТовБезНДС);
        tax += Amount(item.СумНал);
        with += Amount(item.СтТовУчНал);
    }
    // Written to its third place, not cut to two ("0.33").
    EXPECT_EQ(items[0].ЦенаТов, u"0.333"_s);
    // Without tax the file carries words in place of an amount. Amount reads them as zero, which
    // is why the table above expects 0 for this row.
    EXPECT_EQ(items[3].СумНал, u"без НДС"_s);
    // The totals must be the sums of the rounded rows, so that a reader adding up the printed
    // lines arrives at the same figures.
    EXPECT_EQ(Amount(written.ТаблСчФакт.СтТовБезНДСВсего), without);
    EXPECT_EQ(Amount(written.ТаблСчФакт.СумНалВсего), tax);
    EXPECT_EQ(Amount(written.ТаблСчФакт.СтТовУчНалВсего), with);
    EXPECT_EQ(without + tax, with);

    // A rate held as typed once ("20") is the rate it names; one the program cannot compute stops the road
    // naming its row and cell, and nothing is written.
    ClientDataSet& g = w->Tables.dsUTD;
    // Written straight into the table, because the grid's list offers no such values.
    g.First();
    g.Edit();
    g.FieldByName(u"nds"_s).SetAsString(u"20"_s);
    g.Post();
    g.Last();
    g.Edit();
    g.FieldByName(u"nds"_s).SetAsString(u"7%"_s);
    g.Post();
    viewed.clear();
    w->sBitBtn1->click();
    EXPECT_TRUE(viewed.isEmpty());
    EXPECT_EQ(messages(*notes).value(0),
        u"Товары, строка 9, «НДС, %»: ставку «7%» программа рассчитать не может, выберите ставку из списка"_s);
    // The table still stands on the last row after the refused attempt, so this edit corrects the
    // row that was refused.
    g.Edit();
    g.FieldByName(u"nds"_s).SetAsString(u"20/120"_s);
    g.Post();
    const QString again = home.path(u"again.xml"_s);
    dialogs.Accept(again);
    w->sBitBtn1->click();
    ASSERT_EQ(viewed, QStringList {again}) << messages(*notes).join(u'\n').toStdString();
    QString error;
    ASSERT_TRUE(ON_NSCHFDOPPR_Read(again, written, error)) << error.toStdString();
    // The bare "20" is written in its full form, and the tax is the same as for the rate picked
    // from the list.
    EXPECT_EQ(written.ТаблСчФакт.СведТов[0].НалСт, u"20%"_s);
    EXPECT_EQ(Amount(written.ТаблСчФакт.СведТов[0].СумНал), Amount(u"0.07"_s));
    EXPECT_EQ(written.ТаблСчФакт.СведТов[8].НалСт, u"20/120"_s);
}

// A quantity and a price of many decimals show whole in their cells: each column widens to what it holds,
// and a column the user has widened keeps its width.
TEST_F(UtdCreateWindow, QuantityAndPriceCellsShowWhatTheyHold)
{
    w->show();
    fillValid();
    w->dbgrdhUTD->setEnabled(true);
    const int count = w->GoodsModel->ColumnOf(u"count"_s);
    const int price = w->GoodsModel->ColumnOf(u"price"_s);
    Type(w->dbgrdhUTD, w->GoodsModel->index(0, count), u"2,123456"_s);
    Type(w->dbgrdhUTD, w->GoodsModel->index(0, price), u"3,14159265358"_s);
    // Lets work queued by the edits run before the widths are read.
    QCoreApplication::processEvents();
    Shot(u"utd-create-long-numbers.png"_s);
    // QTableView makes sizeHintForColumn protected, while its base class has it public, so the
    // call goes through a pointer to the base.
    const QAbstractItemView* view = w->dbgrdhUTD;
    for (const int column : {count, price}) {
        SCOPED_TRACE(column);
        EXPECT_GE(w->dbgrdhUTD->columnWidth(column), view->sizeHintForColumn(column));
        // No shorter than the text it shows, which is what the cell holds.
        const QString shown = w->GoodsModel->index(0, column).data().toString();
        // Strictly greater, because a cell also needs some room around its text.
        EXPECT_GT(w->dbgrdhUTD->columnWidth(column), w->dbgrdhUTD->fontMetrics().horizontalAdvance(shown));
    }
    // Eleven decimals are the most the grid accepts, and they are kept in full.
    EXPECT_EQ(w->GoodsModel->index(0, price).data().toString(), u"3.14159265358"_s);

    // Resizing the section stands for the user dragging the column's edge. The short value typed
    // next must neither shrink the column nor reset it.
    w->dbgrdhUTD->horizontalHeader()->resizeSection(price, 300);
    Type(w->dbgrdhUTD, w->GoodsModel->index(0, price), u"1"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->dbgrdhUTD->columnWidth(price), 300);
}
