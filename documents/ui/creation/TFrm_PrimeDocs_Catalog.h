#pragma once

#include "ClientDataSet.h"
#include "GoodsCatalog.h"

#include <QWidget>

#include <utility>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;
class TReferenceTables;
class TRowTableModel;

// "Выбор из справочника": the user's catalogue of goods, works and services. A creation window opens it
// in its mode ("UTD2020" or "UTD"); "Выбрать позицию" appends the entry to that window's goods table
// and hides the catalogue.
class TFrm_PrimeDocs_Catalog : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_PrimeDocs_Catalog(const TReferenceTables& references, QWidget* parent = nullptr);
    ~TFrm_PrimeDocs_Catalog() override;

    // Sets the mode and shows the window modeless.
    void Open(const QString& mode);

    QString Mode;
    ClientDataSet CDS_Units;
    TGoodsCatalog& Catalog() { return m_catalog; }

    void TV_CatalogsChange(int tab);
    void btn_AddRecordClick();
    void DBGridEh_UnitsCellClick(const QModelIndex& index);
    void CDS_UnitsAfterPost();
    void btnSelectClick();

    QTabBar* TV_Catalogs = nullptr;
    QTableView* DBGridEh_Units = nullptr;
    TRowTableModel* Model = nullptr;
    // The search panel over the grid: entries holding the text in any column.
    QLineEdit* SearchPanel = nullptr;
    QLineEdit* Article = nullptr;
    QLineEdit* Code_Product = nullptr;
    QLineEdit* characterization = nullptr;
    QLineEdit* grade = nullptr;
    QLineEdit* packing = nullptr;
    QLineEdit* Count = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btn_AddRecord = nullptr;

private:
    void FormCreate();
    void scrollBarRule();
    void showCurrent();
    void editCurrent(QLineEdit* edit, const QString& field);
    void report(const QString& error);
    // The edits of "Дополнительные данные" with their fields.
    std::vector<std::pair<QLineEdit*, QString>> bound() const;

    const TReferenceTables& m_references;
    TGoodsCatalog m_catalog {CDS_Units};
};
