#pragma once

#include <QByteArray>

class QPDF;

// The document as qpdf writes it, in memory; throws what qpdf throws.
QByteArray WrittenPdf(QPDF& doc);
