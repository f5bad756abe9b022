#pragma once

#include "Clock.h"
#include "DocKinds.h"
#include "IDocViewer.h"
#include "TDocument.h"
#include "TTemplates.h"

#include <QString>

#include <functional>
#include <vector>

// The one road by which a document is opened for viewing: the card is completed from the file, the print
// form is picked by the type code, built, and shown in a new viewer with its first buttons set.

// What the dispatch takes from the program.
struct TViewEnvironment
{
    // The templates loaded at start (the program's).
    const TTemplates* templates = nullptr;
    // The own participant IDs as the program keeps them (IDUsers).
    std::function<QString()> ownIds;
    TDocViewerFactory createViewer;
    // The clarification-notice banner put at the top of a page whose answer is such a notice (PathDoc).
    std::function<void(const TDocument& document, QString& page)> noticeBanner;
    // The run's clock, which dates the signature check on a page (the machine's when none is given).
    const TClock* clock = nullptr;
};

class IOwnParticipants;

// The program's environment: its templates and own participant IDs as they stand at each view (both
// change when the settings or the workstation configuration are reloaded).
TViewEnvironment ViewEnvironmentOf(
    const TTemplates& templates, const IOwnParticipants& own, TDocViewerFactory createViewer, const TClock& clock);

class TDocumentViews;

// The view of one type code: its print form's row with the buttons the table of kinds gives the code.
struct TViewKind
{
    using Builder = bool (TDocumentViews::*)(TDocument& document, QString& page, QString& error) const;

    DocKind type; // FILETYPE
    const char16_t* view; // name of the view operation, as the log and the tests know it
    Builder build;
    const char16_t* mainTemplate; // base names in TTemplates
    const char16_t* rowTemplate;
    bool agree; // "Подписать" shown before the viewer is filled (DocKinds::OffersSigningBeforeFill)
    bool createCorrectionWhenOwn; // "Создать УКД" shown for documents authored here
    bool hideCancelWhenAnswered; // "Отклонить" hidden once the answer file is there
    bool timing; // the view reports the building and filling times
    bool onCallersRecord; // the builder's changes to the card reach the caller
    DocKinds::ViewButtons buttons = DocKinds::ViewButtons::BeforeFill;
    DocKinds::View form = DocKinds::View::None;
};

// What a page shows of a long table (the goods rows, the works of an act). The page engine takes about
// 100 KB for each table row it lays out, and twice that to print it: 5,000 rows, more than all but the
// rarest documents have, cost it under a gigabyte. Nor more rows than take 8 MB of the file's text, since
// a row of the 2020 forms may carry thousands of marking codes. The rows left out are read and counted,
// never kept, and the page says at its top what it shows.
struct TShownRows
{
    static constexpr qint64 kRows = 5000;
    static constexpr qint64 kBytes = 8 << 20;
    // A file of a form with a long table that is larger than this is read beside its window, which shows
    // how the reading goes and lets it be stopped; a smaller one is read in well under a second.
    static constexpr qint64 kAsideBytes = 2 << 20;
};

// How the reading of a long table goes: rows read, and rows the file holds (an estimate made before the
// reading; 0 when unknown). False stops the build.
using TRowsProgress = std::function<bool(qint64 read, qint64 expected)>;

class TDocumentViews
{
public:
    explicit TDocumentViews(TViewEnvironment environment);
    // The clock the page's signature check is dated by.
    const TClock& Clock() const { return TClock::Of(m_env.clock); }

    // The type table; types not in it, and informal files (80), have no view.
    static const std::vector<TViewKind>& Table();
    static const TViewKind* Find(DocKind type);

    // Opens a viewer for the file. Info holds the error text on failure and the timing text on success.
    [[nodiscard]] bool DocumentView(const QString& fileName, TDocument& document, QString& info);

    // The page alone, as the exports and the render tool need it: the card is completed as for viewing
    // (without the SHA-1 unless `withSha1`) and the type's builder runs.
    [[nodiscard]] bool BuildPage(
        const QString& fileName, TDocument& document, QString& page, QString& error, bool withSha1 = false);

    // The line a page of a long table shows at its top when it shows only the first of its `rows`.
    static QString ShownRowsNotice(qint64 shown, qint64 rows);

    // Whether the document's author is one of the own participants (letter case ignored).
    bool AuthoredHere(const TDocument& document) const;

    // The builder of the УПД 5.01 family (types 20-24).
    [[nodiscard]] bool GetHTML_UniversalTransferDocument(TDocument& document, QString& page, QString& error) const;
    // The legacy forms: invoices and correction invoices (types 1-4), the act (30), the TORG-12 (50).
    [[nodiscard]] bool GetHTML_Invoice(TDocument& document, QString& page, QString& error) const;
    [[nodiscard]] bool GetHTML_ACT(TDocument& document, QString& page, QString& error) const;
    [[nodiscard]] bool GetHTML_TORG12(TDocument& document, QString& page, QString& error) const;
    // The builder of the TORG-12 5.01 seller title (type 58).
    [[nodiscard]] bool GetHTML_TOVTORG(TDocument& document, QString& page, QString& error) const;
    // The builder of the 2020 УПД families (types 160-164, 170-174, 180-184).
    [[nodiscard]] bool GetHTML_UTD2020(TDocument& document, QString& page, QString& error) const;
    // The builder of the act 5.01 executor title (type 33): a customer title (34) as the answer fills the
    // customer's part, a clarification notice (70) adds its banner.
    [[nodiscard]] bool GetHTML_REZRUISP(TDocument& document, QString& page, QString& error) const;
    // The service documents: confirmations of sending (10) and receipt (11), the clarification notice (70)
    // and the receipt notice (82). The page is the template of the document's КНД, filled even when the
    // reader failed; the result is the reader's.
    [[nodiscard]] bool GetHTML_PDOTPR(TDocument& document, QString& page, QString& error) const;
    [[nodiscard]] bool GetHTML_PDPOL(TDocument& document, QString& page, QString& error) const;
    [[nodiscard]] bool GetHTML_UVUTOCH(TDocument& document, QString& page, QString& error) const;
    [[nodiscard]] bool GetHTML_IZVPOL(TDocument& document, QString& page, QString& error) const;
    // The builders of the УКД: 5.01 (types 25-29) and the newer generation (165-169, 175-179, 185-189).
    [[nodiscard]] bool GetHTML_UniversalCorrectionDocument(TDocument& document, QString& page, QString& error) const;
    [[nodiscard]] bool GetHTML_UniversalCorrectionDocument736(TDocument& document, QString& page, QString& error) const;

private:
    // Fills the card from the file: path, name, size, the SHA-1 when asked and empty, the type code when 0,
    // the participants and date, the GUID when empty. False with the error text when the type stays unknown.
    [[nodiscard]] bool CompleteCard(const QString& fileName, TDocument& document, bool withSha1, QString& error) const;
    [[nodiscard]] bool RunView(const TViewKind& kind, TDocument& document, QString& info);
    // The build of a large file in a viewer that reads it aside; false when there is none to take it.
    [[nodiscard]] bool RunAside(const TViewKind& kind, const TDocument& document) const;
    // The built page into the viewer, with the buttons set around it as the kind has them. Returns the time
    // the filling took, in milliseconds.
    qint64 Fill(const TViewKind& kind, IDocViewer& viewer, const TDocument& target, const QString& page) const;
    // The type's builder with its long table cut to what a page shows (`progress` follows the reading and
    // may stop it), and the lines about the revisions and the cut at the page's top.
    [[nodiscard]] bool Build(const TViewKind& kind, TDocument& target, QString& page, QString& error,
        const TRowsProgress& progress = {}) const;
    [[nodiscard]] bool RunServiceView(const TViewKind& kind, TDocument& document, QString& info);
    void AddNoticeBanner(const TDocument& document, QString& page) const;
    [[nodiscard]] bool BuildCorrectionPage(TDocument& document, QString& page, QString& error, bool newer) const;

    TViewEnvironment m_env;
};

// Until the viewer window exists, a viewer that writes the page it is given to a file: the folder's
// FILENAME + ".html" (windows-1251).
class TPageFileViewer : public IDocViewer
{
public:
    explicit TPageFileViewer(QString folder);

    void SetButtonVisible(Button button, bool visible) override;
    bool ButtonVisible(Button button) const override;
    void ShowHTML(const TDocument& document, const QString& html) override;
    void Show() override;
    void btnCheckCMSClick() override;

    QString PagePath() const { return m_path; }
    QString Error() const { return m_error; }

private:
    QString m_folder;
    QString m_path;
    QString m_error;
    bool m_visible[4] = {false, false, false, true};
};
