#pragma once

#include "SignatureCheckRequest.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;
class THtml2Pdf;
struct TProgramServices;

// "Проверка электронной подписи": the answer table of the workstation program's signature check, one row
// per signature, and the check protocol as PDF. Made per check; freed when closed.
class TFrm_CMSCheck : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_CMSCheck(TProgramServices& program, QWidget* parent = nullptr);
    ~TFrm_CMSCheck() override;

    // How a row's "SignatureStatus" is drawn: 1 valid, 0 and 2 invalid, anything else (3: valid with a
    // remark, or no status) for a closer look.
    enum class SignatureState { Valid, Invalid, Other };
    static SignatureState SignatureStateOf(int status);

    TCMSCheck& Check() { return m_check; }
    // Shows the table once the check has loaded it.
    void ShowReport();

    // sBitBtn1 "Печать протокола": the protocol as HTML in the per-run folder, then as PDF beside it, which opens.
    // Nothing happens while the table is empty.
    void PrintProtocolClick();

    QTableWidget* Grid() const { return m_grid; }
    // The read-only fields of the current row by their labels' order: FN, ResultCheck, SignatureComment,
    // SerialNumber, IssuerName.
    QString FieldText(int index) const;
    // The PDF of the last protocol (empty before one was asked for).
    QString LastPdf() const { return m_pdf; }

signals:
    // The protocol's PDF was written (and opened) or failed.
    void protocolFinished(bool ok);

private:
    void showCurrent();

    TProgramServices& m_program;
    TCMSCheck m_check;
    QTableWidget* m_grid = nullptr;
    QLineEdit* m_fields[5] = {};
    QPushButton* sBitBtn1 = nullptr;
    THtml2Pdf* m_pdfMaker = nullptr;
    QString m_pdf;
};

// The data module's signature check: a new check window is shown at once, request 16 goes to the
// workstation program, and `done` gets the outcome once the answer is in (the window stays open) or the
// check failed (the window closes); the caller shows the error text.
using CMSCheckDone = std::function<void(bool ok, const QString& error)>;
TFrm_CMSCheck* CMS_CheckFile(
    TProgramServices& program, const QString& file, CMSCheckDone done, QWidget* parent = nullptr);
