/*
 * Runs qpdf's writer into a memory buffer and returns a copy of the bytes, which outlives writer
 * and buffer.
 */
#include "QpdfBytes.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>

QByteArray WrittenPdf(QPDF& doc)
{
    QPDFWriter writer(doc);
    writer.setOutputMemory();
    writer.write();
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(out->getBuffer()), qsizetype(out->getSize()));
}
