#pragma once

// The data module's incoming check as the parts that bring documents in ask for it: a check after `Delay`
// seconds (the documents a synchronisation asked for again are then stored soon). A test answers in its place.
class IIncomingCheck
{
public:
    virtual ~IIncomingCheck() = default;

    virtual void Docs_CheckNew(int Delay) = 0;

protected:
    IIncomingCheck() = default;
    IIncomingCheck(const IIncomingCheck&) = default;
    IIncomingCheck& operator=(const IIncomingCheck&) = default;
};
