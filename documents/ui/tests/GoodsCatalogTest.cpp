/*
 * Drives the goods catalogue window through its buttons, cell clicks and selection, then checks
 * the rows it holds and the file it writes. The fixture supplies the program, scripted dialog
 * answers and an empty goods table that stands for the document's rows. Persistence is checked by
 * opening another window on the same references and counting what comes back. Selection runs
 * through a target registered under a mode name, so a test must register the table and give the
 * window the same mode before it selects.
 */
#include "ClientDataSet.h"
#include "DataModuleFixture.h"
#include "ProgramServices.h"
#include "TFrm_PrimeDocs_Catalog.h"
#include "TNotifier.h"
#include "TRowTableModel.h"
#include "TempHome.h"
#include "Unit_Dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>

#include <tuple>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class GoodsCatalog : public ::testing::Test
{
protected:
    // The base for each test: a program dated 5 April 2024 with a notifier that records, and the
    // table that receives selected goods. The fields have to be defined before CreateDataSet,
    // which builds the table from them.
    void SetUp() override
    {
        program = std::make_unique<TProgramServices>(QDateTime(QDate(2024, 4, 5), QTime(9, 0)));
        program->Notices.SetNotifier(std::make_unique<TRecordingNotifier>());
        goods.AddFieldDef(u"name"_s, FieldType::String, 500);
        // The unit and country codes are text fields, because an integer field would turn "055"
        // into 55.
        goods.AddFieldDef(u"okei_id"_s, FieldType::String, 4);
        goods.AddFieldDef(u"okei_name"_s, FieldType::String, 50);
        goods.AddFieldDef(u"count"_s, FieldType::String, 50);
        goods.AddFieldDef(u"price"_s, FieldType::String, 50);
        goods.AddFieldDef(u"country_id"_s, FieldType::String, 3);
        goods.AddFieldDef(u"country_name"_s, FieldType::String, 50);
        goods.AddFieldDef(u"number_customs_declaration"_s, FieldType::String, 50);
        goods.AddFieldDef(u"nds"_s, FieldType::String, 35);
        goods.AddFieldDef(u"f0"_s, FieldType::Integer);
        goods.AddFieldDef(u"fExtensions"_s, FieldType::Integer);
        goods.CreateDataSet();
    }

    // "Создать позицию" and the new entry named in its cell, as the user does.
    void create(TFrm_PrimeDocs_Catalog& w, const QString& name)
    {
        w.btn_AddRecord->click();
        QAbstractItemModel* shown = w.DBGridEh_Units->model();
        // RecNo counts from one and model rows from zero, hence the minus one. The name goes
        // through the view's model, the way a cell editor delivers it, and not straight into the
        // dataset.
        ASSERT_TRUE(shown->setData(shown->index(w.CDS_Units.RecNo() - 1, 1), name));
    }

    // An entry as the user leaves it: a name, a price typed with four places, a country.
    void addEntry(TFrm_PrimeDocs_Catalog& w, int tab, const QString& price, int country)
    {
        // The tab must be chosen before the entry is created, since it decides the type stored:
        // tab 3 stores 3, tab 0 stores 1.
        w.TV_Catalogs->setCurrentIndex(tab);
        create(w, u"Позиция "_s + price);
        ClientDataSet& t = w.CDS_Units;
        t.Edit();
        // The price is set as text so that its four decimal places never pass through a binary
        // fraction.
        t.FieldByName(u"price"_s).SetAsString(price);
        t.FieldByName(u"Country_ID"_s).SetAsInteger(country);
        t.Post();
        // The window's after-post step is called explicitly, so that the price and country set
        // from code go through it too.
        w.CDS_UnitsAfterPost();
    }

    // Gives an empty array when the file cannot be opened, so a check that something is absent
    // proves little unless another check finds something present.
    QByteArray saved() const
    {
        QFile f(TGoodsCatalog::FileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared first, so it is built before the program and destroyed after it.
    TempHome home;
    std::unique_ptr<TProgramServices> program;
    TDialogScript dialogs;
    ClientDataSet goods;
};

} // namespace

TEST_F(GoodsCatalog, NewEntriesByTabAndPricesKeptExactly)
{
    {
        // The inner block destroys this window before another is opened at the end, so the later
        // checks do not lean on its dataset.
        TFrm_PrimeDocs_Catalog w(program->References);
        EXPECT_EQ(w.windowTitle(), u"Выбор из справочника"_s);
        // The grid is disabled while there are no entries; it is checked again as enabled once
        // some exist.
        EXPECT_FALSE(w.DBGridEh_Units->isEnabled());
        addEntry(w, 3, u"1234.5678"_s, 643);
        EXPECT_EQ(w.CDS_Units.FieldByName(u"id_type"_s).AsInteger(), 3);
        addEntry(w, 0, u"0.0001"_s, 156);
        EXPECT_EQ(w.CDS_Units.FieldByName(u"id_type"_s).AsInteger(), 1);
        // The unit was not set by the helper: 796 is what a new entry on this tab starts with.
        EXPECT_EQ(w.CDS_Units.FieldByName(u"OKEI_ID"_s).AsInteger(), 796);
        // A new entry carries its prompt for a name, and the file gets it only once it is named.
        for (const auto& [tab, type, prompt] : {std::tuple {3, 3, u"Услуги - введите наименование ..."_s},
                 std::tuple {0, 1, u"Товары - введите наименование ..."_s}}) {
            w.TV_Catalogs->setCurrentIndex(tab);
            w.btn_AddRecord->click();
            EXPECT_EQ(w.CDS_Units.FieldByName(u"id_type"_s).AsInteger(), type);
            EXPECT_EQ(w.CDS_Units.FieldByName(u"Name"_s).AsString(), prompt);
            EXPECT_FALSE(saved().contains(prompt.toUtf8())) << saved().constData();
            // Shows that the file exists and has content, without which the check for the missing
            // prompt above would pass on an empty read.
            EXPECT_TRUE(saved().contains("Price=\"1234.5678\"")) << saved().constData();
        }
        EXPECT_EQ(w.CDS_Units.FieldByName(u"NDS"_s).AsString(), u"20%"_s);
        EXPECT_TRUE(w.DBGridEh_Units->isEnabled());
        // The tab of works shows none of them.
        w.TV_Catalogs->setCurrentIndex(2);
        // The count covers the chosen tab only: entries of types 3 and 1 exist, yet the tab at
        // index 2 counts none.
        EXPECT_EQ(w.CDS_Units.RecordCount(), 0);
    }
    const QByteArray file = saved();
    EXPECT_TRUE(file.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
    EXPECT_TRUE(file.contains("Price=\"1234.5678\"")) << file.constData();
    TFrm_PrimeDocs_Catalog again(program->References);
    // Four entries were created but two never got a name, so two come back. No tab is chosen in
    // this window, and it counts both types.
    ASSERT_EQ(again.CDS_Units.RecordCount(), 2);
    again.CDS_Units.First();
    EXPECT_EQ(again.CDS_Units.FieldByName(u"Price"_s).AsString(), u"1234.5678"_s);
    again.CDS_Units.Next();
    // The smallest value four places can hold; rounding to two places would make it nought.
    EXPECT_EQ(again.CDS_Units.FieldByName(u"Price"_s).AsString(), u"0.0001"_s);
    EXPECT_EQ(again.CDS_Units.FieldByName(u"id"_s).AsInteger(), 2);
    // The helper stored only the code 156, so the name shown here has been looked up from it.
    EXPECT_EQ(
        again.Model->data(again.Model->index(1, again.Model->ColumnOf(u"Country_Name"_s))).toString(), u"Китай"_s);
}

TEST_F(GoodsCatalog, SelectAppendsToTheRegisteredWindowWhileItExists)
{
    TFrm_PrimeDocs_Catalog w(program->References);
    addEntry(w, 1, u"12.3456"_s, 643);
    addEntry(w, 1, u"5"_s, 156);
    int enabled = 0;
    {
        QObject owner;
        // The registration is tied to the owner object, which lives only in this block. The goods
        // table belongs to the fixture and outlives it, so its count can still be read afterwards.
        RegisterGoodsTarget(u"UTD2020"_s, &owner, &goods, [&enabled] { ++enabled; });
        w.Mode = u"UTD2020"_s;
        w.show();
        w.CDS_Units.First();
        w.btnSelectClick();
        EXPECT_FALSE(w.isVisible());
        w.CDS_Units.Next();
        // The first selection hid the window, and the second is made on the hidden window: it must
        // append all the same.
        w.btnSelectClick();
        ASSERT_EQ(goods.RecordCount(), 2);
        goods.First();
        EXPECT_EQ(goods.FieldByName(u"price"_s).AsString(), u"12.3456"_s);
        EXPECT_EQ(goods.FieldByName(u"okei_name"_s).AsString(), u"шт"_s);
        EXPECT_EQ(goods.FieldByName(u"fExtensions"_s).AsInteger(), 2);
        // The entry with country 643 brings neither a country name nor a declaration number, while
        // the one with 156 brings its code and a prompt for the declaration.
        EXPECT_TRUE(goods.FieldByName(u"country_name"_s).IsNull());
        EXPECT_TRUE(goods.FieldByName(u"number_customs_declaration"_s).IsNull());
        goods.Next();
        EXPECT_EQ(goods.FieldByName(u"country_id"_s).AsInteger(), 156);
        EXPECT_EQ(goods.FieldByName(u"number_customs_declaration"_s).AsString(), u"введите ..."_s);
        // The callback runs once for each appended row: two selections, two calls.
        EXPECT_EQ(enabled, 2);
    }
    // Its window is gone: nothing is appended, the catalogue still hides.
    w.show();
    w.btnSelectClick();
    EXPECT_EQ(goods.RecordCount(), 2);
    EXPECT_FALSE(w.isVisible());
    // Another mode has its own target.
    w.Mode = u"UTD"_s;
    // This test registers nothing under "UTD", so the count stays at 2.
    w.btnSelectClick();
    EXPECT_EQ(goods.RecordCount(), 2);
}

TEST_F(GoodsCatalog, EmptyCatalogueHasNothingToAdd)
{
    TFrm_PrimeDocs_Catalog w(program->References);
    w.btnSelectClick();
    // The list must hold this one message and no other, although no target is registered here
    // either.
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message), QStringList {u"Нет информации для добавления!"_s});
}

TEST_F(GoodsCatalog, ScrollBarFromTwentyOneEntries)
{
    TFrm_PrimeDocs_Catalog w(program->References);
    for (int i = 0; i < 20; ++i)
        w.btn_AddRecordClick();
    // The boundary lies between 20 and 21 entries. The policy is read rather than the bar's
    // visibility, so the window need not be shown.
    EXPECT_EQ(w.DBGridEh_Units->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    w.btn_AddRecordClick();
    EXPECT_EQ(w.DBGridEh_Units->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(GoodsCatalog, DeletionIsSavedAtOnce)
{
    {
        TFrm_PrimeDocs_Catalog w(program->References);
        create(w, u"Болт"_s);
        create(w, u"Гайка"_s);
        dialogs.Cancel();
        // A click in column 0 asks for deletion. Refused first, it must leave both entries; the
        // same click accepted removes one.
        w.DBGridEh_UnitsCellClick(w.DBGridEh_Units->model()->index(0, 0));
        EXPECT_EQ(w.CDS_Units.RecordCount(), 2);
        dialogs.Accept();
        w.DBGridEh_UnitsCellClick(w.DBGridEh_Units->model()->index(0, 0));
        EXPECT_EQ(w.CDS_Units.RecordCount(), 1);
        // value(0) yields an empty string when nothing was asked, so a missing question fails the
        // comparison instead of indexing past the end.
        EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm).value(0), u"Удалить позицию из справочника?"_s);
    }
    // Closed with no later change: the entry stays deleted.
    TFrm_PrimeDocs_Catalog again(program->References);
    EXPECT_EQ(again.CDS_Units.RecordCount(), 1);
}

TEST_F(GoodsCatalog, CutFileIsSetAsideNotOverwritten)
{
    // The text stops inside an attribute value, so the packet holds no complete row.
    const QByteArray cut = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                           "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"500\"/></FIELDS></METADATA><ROWDATA>"
                           "<ROW Name=\"Болт";
    {
        QFile f(TGoodsCatalog::FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cut);
    }
    TFrm_PrimeDocs_Catalog w(program->References);
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 1);
    EXPECT_EQ(w.CDS_Units.RecordCount(), 0);
    // Naming an entry makes the window write the catalogue, so by this point the damaged bytes
    // must already lie under the ".bad" name.
    create(w, u"Болт"_s);
    const QString aside = TGoodsCatalog::FileName() + u".bad"_s;
    ASSERT_TRUE(QFileInfo::exists(aside));
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Compared byte for byte: the damaged file is kept as it was, not repaired or written out
    // again.
    EXPECT_EQ(kept.readAll(), cut);
    TFrm_PrimeDocs_Catalog again(program->References);
    EXPECT_EQ(again.CDS_Units.RecordCount(), 1);
}

// A catalogue written while the codes were numbers gives them back as the classifier writes them, and is
// rewritten with text codes; a unit and a country with leading zeros, chosen by typing their codes, keep
// them in the file and in the row they bring.
TEST_F(GoodsCatalog, CodesKeepTheirLeadingZeros)
{
    {
        ClientDataSet old;
        // In this layout OKEI_ID and Country_ID are integers, so the codes 055 and 031 can only be
        // stored as 55 and 31.
        DefineFields(old,
            {{u"f0", FieldType::Integer, 0}, {u"id", FieldType::AutoInc, 0}, {u"dt", FieldType::DateTime, 0},
                {u"id_type", FieldType::Integer, 0}, {u"Name", FieldType::String, 500},
                {u"Price", FieldType::Currency, 0}, {u"Count", FieldType::Float, 0},
                {u"OKEI_ID", FieldType::Integer, 0}, {u"Country_ID", FieldType::Integer, 0},
                {u"characterization", FieldType::String, 1000}, {u"grade", FieldType::String, 10},
                {u"Article", FieldType::String, 50}, {u"Code_Product", FieldType::String, 100},
                {u"packing", FieldType::String, 1000}, {u"NDS", FieldType::String, 7}});
        old.Append();
        old.FieldByName(u"Name"_s).SetAsString(u"Плитка"_s);
        old.FieldByName(u"Price"_s).SetAsString(u"0.333"_s);
        old.FieldByName(u"OKEI_ID"_s).SetAsInteger(55);
        old.FieldByName(u"Country_ID"_s).SetAsInteger(31);
        old.FieldByName(u"NDS"_s).SetAsString(u"20"_s);
        old.Post();
        old.SaveToFile(TGoodsCatalog::FileName());
    }
    {
        TFrm_PrimeDocs_Catalog w(program->References);
        ASSERT_EQ(w.CDS_Units.RecordCount(), 1);
        // The number 55 is padded to three digits, "055", and 31 likewise becomes "031"; the names
        // below are found by the padded codes.
        EXPECT_EQ(w.CDS_Units.FieldByName(u"OKEI_ID"_s).AsString(), u"055"_s);
        EXPECT_EQ(w.CDS_Units.FieldByName(u"Country_ID"_s).AsString(), u"031"_s);
        EXPECT_EQ(w.Model->index(0, w.Model->ColumnOf(u"OKEI_Name"_s)).data().toString(), u"м2"_s);
        EXPECT_EQ(w.Model->index(0, w.Model->ColumnOf(u"Country_Name"_s)).data().toString(), u"Азербайджан"_s);
        // Typed codes find their entries, with or without the zeros.
        w.show();
        create(w, u"Плитка напольная"_s);
        QAbstractItemModel* shown = w.DBGridEh_Units->model();
        const struct
        {
            QString column, typed, code;
        } typed[] = {{u"OKEI_Name"_s, u"6"_s, u"006"_s}, {u"Country_Name"_s, u"031"_s, u"031"_s}};
        for (const auto& t : typed) {
            // Row 1 is the entry just created; row 0 is the one from the old file and is left
            // unedited.
            const QModelIndex index = shown->index(1, w.Model->ColumnOf(t.column));
            w.DBGridEh_Units->setCurrentIndex(index);
            w.DBGridEh_Units->edit(index);
            QComboBox* combo = nullptr;
            // An editor closed on the previous pass may still be a child of the viewport until it
            // is deleted, so the visible one is taken.
            for (QComboBox* c : w.DBGridEh_Units->viewport()->findChildren<QComboBox*>())
                if (c->isVisible())
                    combo = c;
            ASSERT_NE(combo, nullptr);
            combo->setEditText(t.typed);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(combo, &enter);
            // Delivers a commit queued by Enter, so the code reaches the dataset before the next
            // cell is opened.
            QCoreApplication::sendPostedEvents();
        }
        w.CDS_Units.Last();
        EXPECT_EQ(w.CDS_Units.FieldByName(u"OKEI_ID"_s).AsString(), u"006"_s);
        EXPECT_EQ(w.CDS_Units.FieldByName(u"Country_ID"_s).AsString(), u"031"_s);
    }
    QFile file(TGoodsCatalog::FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("OKEI_ID=\"055\"")) << saved.constData();
    EXPECT_TRUE(saved.contains("Country_ID=\"031\"")) << saved.constData();

    TFrm_PrimeDocs_Catalog again(program->References);
    ASSERT_EQ(again.CDS_Units.RecordCount(), 2);
    QObject owner;
    // An empty callback is allowed: the row must be appended without one.
    RegisterGoodsTarget(u"UTD2020"_s, &owner, &goods, {});
    again.Mode = u"UTD2020"_s;
    again.CDS_Units.First();
    again.btnSelectClick();
    ASSERT_EQ(goods.RecordCount(), 1);
    EXPECT_EQ(goods.FieldByName(u"okei_id"_s).AsString(), u"055"_s);
    EXPECT_EQ(goods.FieldByName(u"country_id"_s).AsString(), u"031"_s);
    EXPECT_EQ(goods.FieldByName(u"price"_s).AsString(), u"0.333"_s);
    // The rate the entry held as typed arrives as the list names it.
    EXPECT_EQ(goods.FieldByName(u"nds"_s).AsString(), u"20%"_s);
}
