#pragma once

#include "Unit_PDF.h"

#include <QString>

#include <functional>

// The PDF of a document rendered for export (GetHTML_DocumentView): A4 landscape, no margins, page numbers
// with the default footer "Page %d/%d", not opened afterwards.
TPdfPageSettings DocumentViewPdfSettings();

// Starts the conversion of a page in `pdf` with those settings, font "Times New Roman" 12; `pdf` reports
// the outcome by its finished(ok, error).
std::function<void(const QString& html, const QString& pdfFile)> DocumentViewPdfStarter(THtml2Pdf& pdf);

struct TViewEnvironment;
struct TDocument;

// The print forms of an exported document for the main window's folder export: the page of
// GetHTML_DocumentView beside the file and its PDF. `done` gets both files once the PDF is written, or the
// reason there are none (no print form for the type, a failed conversion).
void ExportPrintForms(const TViewEnvironment& environment, const QString& file, const TDocument& document,
    bool withSignatures, const std::function<void(bool ok, const QStringList& files, const QString& error)>& done);
