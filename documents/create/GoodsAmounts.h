#pragma once

#include "ExactDecimal.h"

#include <QString>
#include <QStringList>

#include <optional>

// The numbers of a goods row of the created УПД, waybill and act: the quantity and the price kept as they
// were typed, to the eleven decimals the schemas allow, and the amounts worked from them exactly and rounded
// so that they add up: the amount without tax plus the tax is the amount with tax, row by row, and so are
// the totals made of the rows.

// The places the schemas allow after the point of a quantity or a price, and of an amount.
constexpr int kGoodsNumberPlaces = 11;
constexpr int kAmountPlaces = 2;

// A number typed into a goods cell in its shortest form ("1 000,50" gives "1000.5"): blanks may part the
// digit groups, "," or "." comes before the decimals; not negative, at most `places` decimals and fifteen
// digits before them. Empty text stays empty. Nothing, with the reason in the user's words, for the rest.
std::optional<QString> GoodsNumber(const QString& typed, int places, QString* reason = nullptr);

// The VAT rates the schemas list, as the choice lists offer them; the act's schema has no rate of a tax agent.
inline const QString kTaxAgentRate = QStringLiteral("НДС исчисляется налоговым агентом");
QStringList VatRates(bool taxAgent = true);
// A rate as typed in its schema form: "20", "20 %" and "20%" are "20%", "20 / 120" is "20/120", letter case
// and blanks aside; an empty text is "без НДС". Nothing for a text that names no rate of the list.
std::optional<QString> VatRateOf(const QString& typed, bool taxAgent = true);

// The amounts of one goods row at a rate of the list. "N%" taxes the amount: the amount without tax and
// the tax are each rounded once from the unrounded price × quantity, the amount with tax is their sum.
// "N/(100+N)" finds the tax inside the amount, which is then the amount with tax, and the amount without
// tax is the rest. "0%", "без НДС" and the tax agent's rate carry no tax of the seller's.
struct TVatAmounts
{
    QString rate; // НалСт
    QString withoutTax;
    QString withTax;
    QString tax;
};
TVatAmounts VatAmounts(const ExactDecimal& amount, const QString& rate);

// One goods row as the file writes it.
struct TGoodsRowAmounts
{
    QString count; // as typed, shortest form; empty when not typed
    QString price;
    TVatAmounts vat;
};
// The captions of the quantity, price and rate cells that an error names: the grid's own.
struct TGoodsCaptions
{
    QString count = QStringLiteral("Кол-во");
    QString price = QStringLiteral("Цена");
    QString rate = QStringLiteral("НДС, %");
};
// Checks the row's quantity, price and rate and works out its amounts. False with the error naming the row
// and the cell ("Товары, строка 2, «Цена»: …").
[[nodiscard]] bool GoodsRowAmounts(int position, const QString& count, const QString& price, const QString& rate,
    bool taxAgent, TGoodsRowAmounts& row, QString& error, const TGoodsCaptions& captions = {});
// The error text of a goods cell.
QString GoodsCellError(int position, const QString& caption, const QString& reason);

// The running totals of the rows' written amounts.
struct TAmountTotals
{
    ExactDecimal withoutTax, tax, withTax;
    void Add(const TVatAmounts& row);
};
