/*
 * Follows a signed document into the two places where its signature verdict is shown: the exported
 * HTML and PDF, and the viewer window with its web page. The fixture creates a signer, signs the
 * document's real bytes and loads the program's templates, so the verdict is computed and not
 * scripted. The export reads the signature from beside the file, while the viewer gets it from the
 * store. Conversion, page loading and closing all finish in the event loop, so the tests wait
 * before they look.
 */
#include "DocumentView.h"
#include "DocumentViewPdf.h"
#include "SignatureReport.h"
#include "StandinSigner.h"
#include "TFrm_DocViewer.h"
#include "ViewerFixture.h"
#include "WaitFor.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

// A viewer test whose documents carry GOST signatures made on the spot.
class SignedViewerTest : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        QString error;
        // The quotes and the ampersand in the organisation name are there to be escaped: the
        // viewer test expects them as &quot; and &amp; in its HTML.
        signer = StandinSigner::CreatePerson(u"ООО \"Поставщик & Ко\""_s, u"Иванов"_s, u"Алексей Викторович"_s, error);
        ASSERT_TRUE(signer) << error.toStdString();
        LoadProgramTemplates();
    }

    // Signs the file's content as it is on disk. A changed byte afterwards would make the
    // signature no longer match the document.
    QByteArray signatureOf(const QString& file)
    {
        QString error;
        const QByteArray signature = signer->Sign(read(file), {}, error);
        EXPECT_FALSE(signature.isEmpty()) << error.toStdString();
        return signature;
    }

    // The seller's title stored with its signature and opened as the list opens it; the viewer shown.
    TFrm_DocViewer* openSignedSeller()
    {
        const TDocument stored = store(Data(SellerName()), SellerGuid(), 21, signatureOf(Data(SellerName())));
        TDocument d = card(stored);
        QString info;
        EXPECT_TRUE(Views().DocumentView(d.FilePath, d, info)) << info.toStdString();
        return ShownViewer();
    }

    std::unique_ptr<StandinSigner> signer;
};

} // namespace

TEST_F(SignedViewerTest, ExportedPageCarriesTheReportAndThePageNumbers)
{
    // Works on a copy, because the signature is placed next to the file and the results are named
    // after it, as file.html and file.pdf.
    const QString file = write(u"out/"_s + SellerName(), read(Data(SellerName())));
    write(u"out/"_s + SellerName() + u".sig"_s, signatureOf(file));
    TDocumentViews views(ViewEnvironmentOf(program->Templates, program->Own, {}, program->Clock));
    TDocument document;
    DocumentClear(document);
    QString html;
    QString pdf;
    QString error;
    THtml2Pdf converter;
    // Collects the signals instead of keeping a flag, so the text of a failed conversion is at
    // hand and a repeated signal would be visible.
    QList<QPair<bool, QString>> finished;
    QObject::connect(&converter, &THtml2Pdf::finished, [&finished](bool ok, const QString& text) {
        finished.append({ok, text});
    });
    // Success here means that the HTML is ready and the conversion has been started; the PDF may
    // be read only after the converter has finished.
    ASSERT_TRUE(GetHTML_DocumentView(views, true, file, document, html, pdf, error, DocumentViewPdfStarter(converter)))
        << error.toStdString();
    EXPECT_EQ(html, file + u".html"_s);
    EXPECT_EQ(pdf, file + u".pdf"_s);
    EXPECT_EQ(document.FILETYPE, DocKind::FromStored(21));
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }, 60000));
    EXPECT_TRUE(finished.at(0).first) << finished.at(0).second.toStdString();
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(u"Документ подписан электронной подписью"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"подпись соответствует документу"_s));
    EXPECT_TRUE(text.contains(u"ФИО владельца: Иванов Алексей Викторович"_s));
    EXPECT_TRUE(text.contains(QRegularExpression(u"Page 1/\\d"_s))) << text.toStdString();

    // A type without a view writes nothing.
    TDocument informal;
    DocumentClear(informal);
    // The same readable file is passed again, but with type 80 already set on the document, so the
    // refusal comes from the type and not from the content.
    informal.FILETYPE = DocKind::FromStored(80);
    QString none;
    EXPECT_FALSE(GetHTML_DocumentView(views, true, file, informal, none, none, error, {}));
    EXPECT_EQ(error, u"Документ не распознан и не может быть отображен в программе"_s);
}

TEST_F(SignedViewerTest, OpenedDocumentShowsItsSignatureTable)
{
    // The viewer deletes itself after closing; the QPointer turns null then, which is what the
    // last wait looks for.
    QPointer<TFrm_DocViewer> viewer = openSignedSeller();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->HTMLText.count(u"<table id=cmsInfo"_s), 1);
    EXPECT_TRUE(viewer->HTMLText.contains(u"Владелец сертификата: ООО &quot;Поставщик &amp; Ко&quot;"_s));
    EXPECT_TRUE(viewer->HTMLText.contains(u"подпись соответствует документу"_s));
    // The button runs the same check again and leaves one table.
    viewer->btnCheckCMSClick();
    EXPECT_EQ(viewer->HTMLText.count(u"<table id=cmsInfo"_s), 1);
    viewer->close();
    EXPECT_TRUE(WaitFor([&] { return viewer.isNull(); }));
}

TEST_F(SignedViewerTest, OpenLoadsThePageOnceWithItsSignatureTable)
{
    QPointer<TFrm_DocViewer> viewer = openSignedSeller();
    ASSERT_TRUE(viewer);
    // What the engine shows is the page with the verdicts, in one load.
    int loads = 0;
    // Connected after opening and before the event loop runs again, so the first load is counted
    // too.
    QObject::connect(viewer, &TFrm_DocViewer::pageLoaded, viewer, [&loads](bool) { ++loads; });
    ASSERT_TRUE(WaitFor([&] { return viewer->PageLoaded(); }, 60000));
    // Gives a second load time to show itself; without this pause the count would be read right
    // after the first.
    RunEventsFor(300);
    EXPECT_EQ(loads, 1);
    QString shown;
    // The page's HTML arrives through a callback, so the test waits for the string to fill. The
    // engine writes the attribute with quotes, unlike the viewer's own text, where it reads
    // id=cmsInfo.
    viewer->View()->page()->toHtml([&shown](const QString& html) { shown = html; });
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 60000));
    EXPECT_TRUE(shown.contains(u"id=\"cmsInfo\""_s)) << shown.left(300).toStdString();
    EXPECT_TRUE(shown.contains(u"подпись соответствует документу"_s));
    viewer->close();
    EXPECT_TRUE(WaitFor([&] { return viewer.isNull(); }));
}
