#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "Unit_DBGrids.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A documents table as the lists show it: a name, a number and a date.
void fillDocuments(ClientDataSet& cds)
{
    cds.AddFieldDef(u"DOCNAME"_s, FieldType::String, 100);
    cds.AddFieldDef(u"N"_s, FieldType::Integer);
    cds.AddFieldDef(u"DT"_s, FieldType::DateTime);
    cds.CreateDataSet();
    const struct
    {
        const char16_t* name;
        int n;
        QDate date;
    } rows[] = {
        {u"Счёт", 10, QDate(2024, 3, 1)},
        {u"Акт", 9, QDate(2024, 1, 15)},
        {u"Счёт", 2, QDate(2023, 12, 31)},
        {u"Ведомость", 100, QDate(2024, 2, 29)},
    };
    for (const auto& r : rows) {
        cds.Append();
        cds.FieldByName(u"DOCNAME"_s).SetAsString(QString::fromUtf16(r.name));
        cds.FieldByName(u"N"_s).SetAsInteger(r.n);
        cds.FieldByName(u"DT"_s).SetAsDateTime(QDateTime(r.date, QTime(12, 0)));
    }
    cds.Post();
}

QStringList columnTexts(const QTableView& grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        texts << grid.model()->index(row, column).data().toString();
    return texts;
}

QStyleOptionViewItem optionFor(const QTableView& grid, int column)
{
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    // initStyleOption is protected; the delegate applies it when it sizes a cell. A pointer to the member,
    // taken through a subclass, calls the grid's own delegate (the call is virtual) without pretending the
    // delegate is of that subclass.
    struct Probe : QStyledItemDelegate
    {
        static auto init() { return &Probe::initStyleOption; }
    };
    const auto* delegate = qobject_cast<const QStyledItemDelegate*>(grid.itemDelegate());
    if (!delegate) {
        ADD_FAILURE() << "the grid has no styled item delegate";
        return option;
    }
    (delegate->*Probe::init())(&option, grid.model()->index(0, column));
    return option;
}

void clickTitle(QTableView& grid, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QHeaderView* header = grid.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
}

} // namespace

TEST(Add_Sort, TitlesSortTheRowsInMemoryByOneOrSeveralColumns)
{
    ClientDataSet cds;
    fillDocuments(cds);
    ClientDataSetModel model(&cds);
    QTableView grid;
    grid.setModel(&model);
    grid.resize(600, 300);
    grid.show();
    Add_Sort(&grid, true);

    QHeaderView* header = grid.horizontalHeader();
    EXPECT_TRUE(header->sectionsClickable());
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->defaultAlignment(), Qt::AlignCenter);
    EXPECT_EQ(grid.frameShape(), QFrame::NoFrame);
    // the table itself is left in its order
    EXPECT_EQ(columnTexts(grid, 1), QStringList({u"10"_s, u"9"_s, u"2"_s, u"100"_s}));

    // numbers sort as numbers, dates as dates
    clickTitle(grid, 1);
    EXPECT_EQ(columnTexts(grid, 1), QStringList({u"2"_s, u"9"_s, u"10"_s, u"100"_s}));
    clickTitle(grid, 1);
    EXPECT_EQ(columnTexts(grid, 1), QStringList({u"100"_s, u"10"_s, u"9"_s, u"2"_s}));
    clickTitle(grid, 2);
    EXPECT_EQ(columnTexts(grid, 1), QStringList({u"2"_s, u"9"_s, u"100"_s, u"10"_s}));

    // a name, then with Ctrl the number as a second key
    clickTitle(grid, 0);
    clickTitle(grid, 1, Qt::ControlModifier);
    auto* sorter = qobject_cast<TGridSortModel*>(grid.model());
    ASSERT_TRUE(sorter);
    ASSERT_EQ(sorter->sortKeys().size(), 2);
    EXPECT_EQ(columnTexts(grid, 0), QStringList({u"Акт"_s, u"Ведомость"_s, u"Счёт"_s, u"Счёт"_s}));
    EXPECT_EQ(columnTexts(grid, 1), QStringList({u"9"_s, u"100"_s, u"2"_s, u"10"_s}));
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), u"N (2▲)"_s);
    clickTitle(grid, 1, Qt::ControlModifier); // the second key turns round
    EXPECT_EQ(columnTexts(grid, 1), QStringList({u"9"_s, u"100"_s, u"10"_s, u"2"_s}));
    clickTitle(grid, 2); // a plain click starts again with one key
    EXPECT_EQ(sorter->sortKeys().size(), 1);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), u"N"_s);

    // the grid follows the table
    cds.Append();
    cds.FieldByName(u"N"_s).SetAsInteger(1);
    cds.FieldByName(u"DT"_s).SetAsDateTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    cds.Post();
    EXPECT_EQ(grid.model()->rowCount(), 5);
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), u"1"_s);

    // a second set-up changes nothing
    Add_Sort(&grid, true);
    EXPECT_EQ(grid.model(), sorter);
}

TEST(Add_Sort, ColumnTaggedTwoWrapsItsText)
{
    QStandardItemModel model(2, 3);
    model.setItem(0, 0, new QStandardItem(u"короткий"_s));
    model.setItem(0, 1, new QStandardItem(u"очень длинное наименование товара, которое не помещается в колонку"_s));
    QTableView grid;
    grid.setModel(&model);
    SetColumnTag(&grid, 1, 2);
    Add_Sort(&grid, false);
    EXPECT_EQ(grid.frameShape(), QFrame::StyledPanel);

    const QStyleOptionViewItem plain = optionFor(grid, 0);
    EXPECT_FALSE(plain.features.testFlag(QStyleOptionViewItem::WrapText));
    EXPECT_EQ(plain.textElideMode, Qt::ElideRight);
    const QStyleOptionViewItem wrapped = optionFor(grid, 1);
    EXPECT_TRUE(wrapped.features.testFlag(QStyleOptionViewItem::WrapText));
    EXPECT_EQ(wrapped.textElideMode, Qt::ElideNone);
    EXPECT_EQ(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);

    // a tag given by the model's header works the same
    ClientDataSet cds;
    fillDocuments(cds);
    ClientDataSetModel cdsModel(&cds);
    cdsModel.setColumnTag(0, 2);
    QTableView second;
    second.setModel(&cdsModel);
    Add_Sort(&second, true);
    EXPECT_TRUE(optionFor(second, 0).features.testFlag(QStyleOptionViewItem::WrapText));
    EXPECT_FALSE(optionFor(second, 1).features.testFlag(QStyleOptionViewItem::WrapText));
}
