#pragma once

#include "TCF1Document.h"

#include <QString>

// The last hop of every road out: an outgoing file handed to the workstation program (TCF1HandOver, the
// ".CF1" packet). A test answers in its place and keeps what was handed over.
class IHandOver
{
public:
    virtual ~IHandOver() = default;

    // True when the file was handed over; `CF1FileName` is the packet's full path.
    [[nodiscard]] virtual bool CreateCF1(const TCF1Document& doc, QString& ErrorText, QString& CF1FileName) = 0;

protected:
    IHandOver() = default;
    IHandOver(const IHandOver&) = default;
    IHandOver& operator=(const IHandOver&) = default;
};
