/*
 * Builds the page settings of an exported document and wraps one converter in a callable that
 * starts a conversion with them, logging the target path when the start is refused.
 */
#include "DocumentViewPdf.h"

#include "Unit_Log.h"

using namespace Qt::StringLiterals;

TPdfPageSettings DocumentViewPdfSettings()
{
    TPdfPageSettings settings;
    settings.marginLeft = 0;
    settings.marginTop = 0;
    settings.marginRight = 0;
    settings.marginBottom = 0;
    settings.scaleToFit = false;
    settings.pageNumbers = true;
    settings.openAfter = false;
    settings.pageNumberText.clear();
    settings.orientation = 1;
    settings.paperSize = 0;
    return settings;
}

std::function<void(const QString& html, const QString& pdfFile)> DocumentViewPdfStarter(THtml2Pdf& pdf)
{
    // The converter is captured by reference, so it must outlive every copy of the returned
    // function.
    return [&pdf](const QString& html, const QString& pdfFile) {
        if (!pdf.start(html, pdfFile, DocumentViewPdfSettings(), u"Times New Roman"_s, 12))
            XLog(u"Преобразование в PDF уже выполняется: "_s + pdfFile);
    };
}
