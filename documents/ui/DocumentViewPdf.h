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
