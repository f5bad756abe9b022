/*
 * Checks the document search dialog through the main window that owns it: its start state, its
 * clearing, what it refuses and what Enter does in its fields. The fixture fixes the clock and
 * only then opens the dialog from the menu, since the start dates are computed from that clock.
 * Searches are started by the dialog's own handlers, and the outcome is read from the data
 * module's list and text search results or from the recorded messages.
 */
#include "MainWindowFixture.h"

#include "ClientDataSet.h"
#include "TDateField.h"
#include "TFrm_DocFilter.h"
#include "TFrm_FullTextSearchResults.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

class DocFilterTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Has to be set before the dialog opens: the period is the last seven days, so 20 March
        // gives 13 to 20 March.
        program->Clock.Set(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
        window->MenuDocSearchClick();
        filter = window->DocFilter();
        ASSERT_NE(filter, nullptr);
    }
    // Borrowed from the main window, so the fixture does not delete it.
    TFrm_DocFilter* filter = nullptr;
};

TEST_F(DocFilterTest, StartsWithTheLastWeekAndTheDefaultKinds)
{
    EXPECT_EQ(filter->windowTitle(), u"Поиск документов"_s);
    EXPECT_EQ(filter->DT1->date(), QDate(2024, 3, 13));
    EXPECT_EQ(filter->DT2->date(), QDate(2024, 3, 20));
    EXPECT_FALSE(filter->edtTextInDoc->isEnabled());
    const TDocSearchSettings s = filter->Settings();
    // Compares the resulting type lists instead of single switches, so the dialog's defaults and
    // those of a fresh settings object have to select the same kinds.
    EXPECT_EQ(DocSearch::Types(s), DocSearch::Types(TDocSearchSettings {}));
    // "Очистить" is not the start state: it turns the invoices and the old УПД on too.
    filter->chk_UCD->setChecked(false);
    filter->edtDocName->setText(u"x"_s);
    filter->ClearClick();
    EXPECT_TRUE(filter->chk_Invoice->isChecked());
    EXPECT_TRUE(filter->chk_UTD->isChecked());
    // It was switched off before the clearing and is off after it, so the clearing does not turn
    // on every kind.
    EXPECT_FALSE(filter->chk_UCD->isChecked());
    EXPECT_TRUE(filter->edtDocName->text().isEmpty());
}

TEST_F(DocFilterTest, NoKindAtAllIsRefusedWithoutAQuery)
{
    for (QCheckBox* c :
        {filter->chk_Invoice, filter->chk_ACT, filter->chk_TORG12, filter->chk_OtherDocs, filter->chk_type70,
            filter->chk_type71, filter->chk_UTD, filter->chk_UCD, filter->chk_UCD376, filter->chk_UTD2020})
        c->setChecked(false);
    // An unchanged condition and no running list together show that the refusal came before any
    // query.
    const QString before = dm->WhereSQL;
    filter->SearchClick();
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message), QStringList {DocSearch::NoKindText()});
    EXPECT_EQ(dm->WhereSQL, before);
    EXPECT_FALSE(dm->DocumentListRunning());
}

TEST_F(DocFilterTest, TextIsSearchedInTheDocumentsTheFilterFound)
{
    // Both documents contain the word. Type 50 is kept out by its switch alone, so a text search
    // that ignored the filter would find two.
    const TDocument act = store(u"Акт: ромашка"_s, 30);
    store(u"Накладная: ромашка"_s, 50);
    // Without the date limit the result does not depend on when the stored documents were sent.
    filter->chk_DT_Send->setChecked(false);
    filter->chk_TORG12->setChecked(false);
    filter->chk_UseInDocument->setChecked(true);
    filter->edtTextInDoc->setText(u"Ромашка"_s);
    // Created before the search starts, so the end signal cannot be missed. The word is typed with
    // a capital and stored without one, so the match has to ignore case.
    QSignalSpy done(filter, &TFrm_DocFilter::textSearchFinished);
    filter->SearchClick();
    ASSERT_TRUE(WaitFor([&] { return done.count() == 1; }, 30000));
    ASSERT_EQ(dm->CdsFTSearch.RecordCount(), 1);
    EXPECT_EQ(dm->CdsFTSearch.FieldByName(u"FILEGUID"_s).AsString(), act.FILEGUID);
    ASSERT_NE(filter->Results(), nullptr);
    EXPECT_TRUE(filter->Results()->isVisible());
}

TEST_F(DocFilterTest, GuidSearchTakesOnlyThirtySixCharacters)
{
    // One character short: 35 instead of 36. The message repeats the text as typed.
    filter->edtFindByGUID->setText(u"0A1B2C3D-0000-4000-8000-00000000000"_s);
    filter->SearchByGuidClick();
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Message),
        QStringList {u"Вы указали некорректный идентификатор - [0A1B2C3D-0000-4000-8000-00000000000]"_s});
}

TEST_F(DocFilterTest, PickerLeavesTheFieldAloneWhenItHasNoRows)
{
    filter->edtUserOrganization->setText(u"ООО Было"_s);
    // The picker reports acceptance although its list is empty, so there is no row to take a name
    // from and the old text must stay.
    filter->ExecDialog = [](QDialog&) { return int(QDialog::Accepted); };
    filter->ChooseClick();
    EXPECT_EQ(filter->edtUserOrganization->text(), u"ООО Было"_s);
}

// Enter in a field of the filter page runs the search, never the organisation picker; in the GUID field it
// searches by the GUID.
TEST_F(DocFilterTest, EnterInAFieldSearches)
{
    int pickers = 0;
    // Stands in for running the picker: it counts the call and returns at once, so a picker opened
    // by mistake fails the check instead of blocking the test.
    filter->ExecDialog = [&pickers](QDialog&) {
        ++pickers;
        return int(QDialog::Rejected);
    };
    filter->show();
    for (QCheckBox* c :
        {filter->chk_Invoice, filter->chk_ACT, filter->chk_TORG12, filter->chk_OtherDocs, filter->chk_type70,
            filter->chk_type71, filter->chk_UTD, filter->chk_UCD, filter->chk_UCD376, filter->chk_UTD2020})
        c->setChecked(false);
    // With no kind the search refuses with its message: the message shows that Enter searched.
    for (QLineEdit* edit : {filter->edtDocName, filter->edtUserOrganization}) {
        edit->setText(u"15"_s);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    EXPECT_EQ(pickers, 0);
    // One refusal for each of the two fields, so each Enter searched exactly once.
    EXPECT_EQ(dialogs.Texts(Dialogs::Kind::Message), (QStringList {DocSearch::NoKindText(), DocSearch::NoKindText()}));
    filter->Pages->setCurrentIndex(1);
    filter->edtFindByGUID->setText(u"short"_s);
    // This is the keypad's Enter, while the fields above got the main Return key; both have to
    // work.
    QTest::keyClick(filter->edtFindByGUID, Qt::Key_Enter);
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Message),
        QStringList {u"Вы указали некорректный идентификатор - [short]"_s});
    EXPECT_EQ(pickers, 0);
    filter->hide();
}
