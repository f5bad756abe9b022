#pragma once

#include "ClientDataSet.h"
#include "DocSearchCondition.h"

#include <QDialog>

#include <functional>

class ClientDataSetModel;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class QTableView;
class QTimer;
struct TProgramServices;
class TDateField;
class TFrm_Exchange;
class TFrm_FullTextSearchResults;

// "Организации": the organisations known from the participants table, to pick the partner of a search.
// The rows are loaded once, a moment after the window is made.
class TFrm_Organizations : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Organizations(TProgramServices& program, QWidget* parent = nullptr);
    void TM_UpdateOrgsTimer();
    // The organisations listed, loaded anew each time the picker opens.
    ClientDataSet ADQ_Organizations;
    QTableView* Grid = nullptr;
    QWidget* PanelWait = nullptr;
    QTimer* TM_UpdateOrgs = nullptr;

private:
    TProgramServices& m_program;
    ClientDataSetModel* m_model = nullptr;
};

// "Поиск документов": narrows the main window's list by kinds, a sending interval, a name and a partner, or
// by one GUID, and may then search the text of the documents found.
class TFrm_DocFilter : public QDialog
{
    Q_OBJECT
public:
    TFrm_DocFilter(TProgramServices& program, TFrm_Exchange& main, QWidget* parent = nullptr);

    // The choices as they stand.
    TDocSearchSettings Settings() const;

    // Runs the modal picker; tests answer in the user's place.
    std::function<int(QDialog& dialog)> ExecDialog;

    void FormCreate();
    void SearchClick(); // sBitBtn1 "Поиск"
    void ClearClick(); // sBitBtn2 "Очистить"
    void ChooseClick(); // sBitBtn3 "Выбрать"
    void SearchByGuidClick(); // sBitBtn4 "Поиск" by GUID
    void chk_UseInDocumentClick();
    TFrm_FullTextSearchResults* Results() const { return m_results; }

    QTabWidget* Pages = nullptr;
    QCheckBox* chk_DT_Send = nullptr;
    TDateField* DT1 = nullptr;
    TDateField* DT2 = nullptr;
    QLineEdit* edtDocName = nullptr;
    QLineEdit* edtUserOrganization = nullptr;
    QCheckBox* chk_Invoice = nullptr;
    QCheckBox* chk_ACT = nullptr;
    QCheckBox* chk_TORG12 = nullptr;
    QCheckBox* chk_OtherDocs = nullptr;
    QCheckBox* chk_type70 = nullptr;
    QCheckBox* chk_type71 = nullptr;
    QCheckBox* chk_UTD = nullptr;
    QCheckBox* chk_UCD = nullptr;
    QCheckBox* chk_UCD376 = nullptr;
    QCheckBox* chk_UCD376_Ucd = nullptr;
    QCheckBox* chk_UCD376_Trace = nullptr;
    QCheckBox* chk_UCD376_Mark = nullptr;
    QCheckBox* chk_UTD2020 = nullptr;
    QCheckBox* chk_UTD2020_Utd = nullptr;
    QCheckBox* chk_UTD2020_Trace = nullptr;
    QCheckBox* chk_UTD2020_Mark = nullptr;
    QCheckBox* chk_UseInDocument = nullptr;
    QLineEdit* edtTextInDoc = nullptr;
    QLineEdit* edtFindByGUID = nullptr;

signals:
    // The full-text pass over the found documents has ended (or there was none to run).
    void textSearchFinished();

private:
    void SearchText(const QString& text);

    TProgramServices& m_program;
    TFrm_Exchange& m_main;
    TFrm_Organizations* m_organizations = nullptr;
    TFrm_FullTextSearchResults* m_results = nullptr;
};
