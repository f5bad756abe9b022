#pragma once

#include "PrimeDocsCreate.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class TClock;
class TDateField;

// "Документ о передаче результатов работ (Документ об оказании услуг)": the basis documents, the contract
// identifier, the operation and the transfer date of an act. Created for each act.
class TFrm_REZRUISPContentFactEconomicLife : public QDialog
{
    Q_OBJECT
public:
    // `clock`: the run's, whose today the transfer date starts at; it outlives the dialog.
    explicit TFrm_REZRUISPContentFactEconomicLife(const TClock& clock, QWidget* parent = nullptr);

    void Fill(const QString& docName, const QString& title, const TActBasis& basis);
    TActBasis Basis() const;

    // Shows the dialog modally; true for "Продолжить". With a hook set the hook answers in the user's place
    // (tests), given the filled dialog.
    [[nodiscard]] bool Run();
    using AnswerHook = std::function<bool(TFrm_REZRUISPContentFactEconomicLife& dialog)>;
    static void SetAnswerHook(AnswerHook hook);

    // The dialog as the act's road uses it.
    static TActBasisDialog Dialog(const TClock& clock, QWidget* parent);

    QLineEdit* DocNameOrg = nullptr;
    QPlainTextEdit* Title = nullptr;
    QLineEdit* IdGosContract = nullptr;
    QLineEdit* TypeOperation = nullptr;
    QComboBox* ContentOperation = nullptr;
    TDateField* DT = nullptr;
    QTableWidget* Basis_Grid = nullptr;
};
