#pragma once

#include "ClientDataSet.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TReferenceTables;

// The user's own catalogue of goods, works and services ("Выбор из справочника"), kept in the file
// "DDB1211BFE32" in the program folder as a UTF-8 data packet. A file that cannot be read is set aside
// (".bad", ".bad1", …) before the first save, so nothing the user once had is written over.
class TGoodsCatalog
{
public:
    explicit TGoodsCatalog(ClientDataSet& table);

    static QString FileName();
    // The fifteen stored fields, in their order.
    static void CreateTable(ClientDataSet& table);
    // The captions of the four tabs ("   Все    ", "Товары", "Работы", "Услуги").
    static QString TabCaption(int tab);

    // Reads the file; a missing file gives an empty catalogue, an unreadable one an empty catalogue
    // and the error.
    [[nodiscard]] bool Load(QString& error);
    [[nodiscard]] bool Catalog_Save(QString& error);
    bool Unreadable() const { return m_unreadable; }
    // Where the unreadable file was put by the last save ("" while it is in place).
    QString SetAside() const { return m_setAside; }

    // The tab's filter: its type for tabs 1 to 3, every entry for tab 0.
    void TV_CatalogsChange(int tab);
    // A new entry of the tab's type (tab 0 makes goods) with its defaults, posted; not saved here.
    void AddRecord(int tab);
    // Deletes the current entry and saves at once; false with the save's error.
    [[nodiscard]] bool DeleteCurrent(QString& error);

private:
    ClientDataSet& m_table;
    bool m_unreadable = false;
    QString m_setAside;
};

// Where "Выбрать позицию" appends a goods row: the goods table of the creation window that registered
// it for the mode ("UTD2020" the 2020 УПД window, "UTD" the TORG-12/act window), and what enables that
// window's grid. The registration ends with its owner, so a closed window gets nothing.
struct TGoodsTarget
{
    QPointer<QObject> owner;
    ClientDataSet* table = nullptr;
    std::function<void()> enableGrid;
};
void RegisterGoodsTarget(const QString& mode, QObject* owner, ClientDataSet* table, std::function<void()> enableGrid);
// The target of the mode while its owner exists.
TGoodsTarget* GoodsTarget(const QString& mode);

// Appends the catalogue's current entry to the goods table as a new row of the mode: its name, price, VAT
// rate, unit, quantity (1 when it has none) and article, and a country other than Russia with the reminder
// to fill the customs declaration; fields the table lacks are left out.
void Invoice_AddSelectedRecord(
    ClientDataSet& catalog, const TReferenceTables& references, const QString& mode, ClientDataSet& goods);
// The unit's and the country's names of the catalogue's visible row.
QString CatalogOkeiName(const ClientDataSet& catalog, const TReferenceTables& references, int row);
QString CatalogCountryName(const ClientDataSet& catalog, const TReferenceTables& references, int row);
