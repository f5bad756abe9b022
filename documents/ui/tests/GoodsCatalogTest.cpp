#include "ClientDataSet.h"
#include "TFrm_PrimeDocs_Catalog.h"
#include "TNotifier.h"
#include "TRowTableModel.h"
#include "TempHome.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class GoodsCatalog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = std::make_unique<TDM>(nullptr, QDateTime(QDate(2024, 4, 5), QTime(9, 0)));
        dm->SetNotifier(std::make_unique<TRecordingNotifier>());
        goods.AddFieldDef(u"name"_s, FieldType::String, 500);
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

    // An entry as the user leaves it: a name, a price typed with four places, a country.
    void addEntry(TFrm_PrimeDocs_Catalog& w, int tab, const QString& price, int country)
    {
        w.TV_Catalogs->setCurrentIndex(tab);
        w.btn_AddRecord->click();
        ClientDataSet& t = w.CDS_Units;
        t.Edit();
        t.FieldByName(u"price"_s).SetAsString(price);
        t.FieldByName(u"Country_ID"_s).SetAsInteger(country);
        t.Post();
        w.CDS_UnitsAfterPost();
    }

    TempHome home;
    std::unique_ptr<TDM> dm;
    TDialogScript dialogs;
    ClientDataSet goods;
};

} // namespace

TEST_F(GoodsCatalog, NewEntriesByTabAndPricesKeptExactly)
{
    {
        TFrm_PrimeDocs_Catalog w(*dm);
        EXPECT_EQ(w.windowTitle(), u"Выбор из справочника"_s);
        EXPECT_FALSE(w.DBGridEh_Units->isEnabled());
        addEntry(w, 3, u"1234.5678"_s, 643);
        EXPECT_EQ(w.CDS_Units.FieldByName(u"id_type"_s).AsInteger(), 3);
        EXPECT_EQ(w.CDS_Units.FieldByName(u"Name"_s).AsString(), u"Услуги - введите наименование ..."_s);
        addEntry(w, 0, u"0.0001"_s, 156);
        EXPECT_EQ(w.CDS_Units.FieldByName(u"id_type"_s).AsInteger(), 1);
        EXPECT_EQ(w.CDS_Units.FieldByName(u"Name"_s).AsString(), u"Товары - введите наименование ..."_s);
        EXPECT_EQ(w.CDS_Units.FieldByName(u"OKEI_ID"_s).AsInteger(), 796);
        EXPECT_EQ(w.CDS_Units.FieldByName(u"NDS"_s).AsString(), u"20%"_s);
        EXPECT_TRUE(w.DBGridEh_Units->isEnabled());
        // The tab of works shows none of them.
        w.TV_Catalogs->setCurrentIndex(2);
        EXPECT_EQ(w.CDS_Units.RecordCount(), 0);
    }
    const QByteArray file = [] {
        QFile f(TGoodsCatalog::FileName());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    EXPECT_TRUE(file.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
    EXPECT_TRUE(file.contains("Price=\"1234.5678\"")) << file.constData();
    TFrm_PrimeDocs_Catalog again(*dm);
    ASSERT_EQ(again.CDS_Units.RecordCount(), 2);
    again.CDS_Units.First();
    EXPECT_EQ(again.CDS_Units.FieldByName(u"Price"_s).AsString(), u"1234.5678"_s);
    again.CDS_Units.Next();
    EXPECT_EQ(again.CDS_Units.FieldByName(u"Price"_s).AsString(), u"0.0001"_s);
    EXPECT_EQ(again.CDS_Units.FieldByName(u"id"_s).AsInteger(), 2);
    EXPECT_EQ(
        again.Model->data(again.Model->index(1, again.Model->ColumnOf(u"Country_Name"_s))).toString(), u"Китай"_s);
}

TEST_F(GoodsCatalog, SelectAppendsToTheRegisteredWindowWhileItExists)
{
    TFrm_PrimeDocs_Catalog w(*dm);
    addEntry(w, 1, u"12.3456"_s, 643);
    addEntry(w, 1, u"5"_s, 156);
    int enabled = 0;
    {
        QObject owner;
        RegisterGoodsTarget(u"UTD2020"_s, &owner, &goods, [&enabled] { ++enabled; });
        w.Mode = u"UTD2020"_s;
        w.show();
        w.CDS_Units.First();
        w.btnSelectClick();
        EXPECT_FALSE(w.isVisible());
        w.CDS_Units.Next();
        w.btnSelectClick();
        ASSERT_EQ(goods.RecordCount(), 2);
        goods.First();
        EXPECT_EQ(goods.FieldByName(u"price"_s).AsString(), u"12.3456"_s);
        EXPECT_EQ(goods.FieldByName(u"okei_name"_s).AsString(), u"шт"_s);
        EXPECT_EQ(goods.FieldByName(u"fExtensions"_s).AsInteger(), 2);
        EXPECT_TRUE(goods.FieldByName(u"country_name"_s).IsNull());
        EXPECT_TRUE(goods.FieldByName(u"number_customs_declaration"_s).IsNull());
        goods.Next();
        EXPECT_EQ(goods.FieldByName(u"country_id"_s).AsInteger(), 156);
        EXPECT_EQ(goods.FieldByName(u"number_customs_declaration"_s).AsString(), u"введите ..."_s);
        EXPECT_EQ(enabled, 2);
    }
    // Its window is gone: nothing is appended, the catalogue still hides.
    w.show();
    w.btnSelectClick();
    EXPECT_EQ(goods.RecordCount(), 2);
    EXPECT_FALSE(w.isVisible());
    // Another mode has its own target.
    w.Mode = u"UTD"_s;
    w.btnSelectClick();
    EXPECT_EQ(goods.RecordCount(), 2);
}

TEST_F(GoodsCatalog, EmptyCatalogueHasNothingToAdd)
{
    TFrm_PrimeDocs_Catalog w(*dm);
    w.btnSelectClick();
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message), QStringList {u"Нет информации для добавления!"_s});
}

TEST_F(GoodsCatalog, ScrollBarFromTwentyOneEntries)
{
    TFrm_PrimeDocs_Catalog w(*dm);
    for (int i = 0; i < 20; ++i)
        w.btn_AddRecordClick();
    EXPECT_EQ(w.DBGridEh_Units->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    w.btn_AddRecordClick();
    EXPECT_EQ(w.DBGridEh_Units->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(GoodsCatalog, DeletionIsSavedAtOnce)
{
    {
        TFrm_PrimeDocs_Catalog w(*dm);
        w.btn_AddRecordClick();
        w.btn_AddRecordClick();
        dialogs.Cancel();
        w.DBGridEh_UnitsCellClick(w.DBGridEh_Units->model()->index(0, 0));
        EXPECT_EQ(w.CDS_Units.RecordCount(), 2);
        dialogs.Accept();
        w.DBGridEh_UnitsCellClick(w.DBGridEh_Units->model()->index(0, 0));
        EXPECT_EQ(w.CDS_Units.RecordCount(), 1);
        EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Confirm).value(0), u"Удалить позицию из справочника?"_s);
    }
    // Closed with no later change: the entry stays deleted.
    TFrm_PrimeDocs_Catalog again(*dm);
    EXPECT_EQ(again.CDS_Units.RecordCount(), 1);
}

TEST_F(GoodsCatalog, CutFileIsSetAsideNotOverwritten)
{
    const QByteArray cut = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                           "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"500\"/></FIELDS></METADATA><ROWDATA>"
                           "<ROW Name=\"Болт";
    {
        QFile f(TGoodsCatalog::FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cut);
    }
    TFrm_PrimeDocs_Catalog w(*dm);
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Warning).size(), 1);
    EXPECT_EQ(w.CDS_Units.RecordCount(), 0);
    w.btn_AddRecordClick();
    const QString aside = TGoodsCatalog::FileName() + u".bad"_s;
    ASSERT_TRUE(QFileInfo::exists(aside));
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), cut);
    TFrm_PrimeDocs_Catalog again(*dm);
    EXPECT_EQ(again.CDS_Units.RecordCount(), 1);
}
