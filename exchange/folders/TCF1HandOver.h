#pragma once

#include "Clock.h"
#include "IHandOver.h"

#include <QDateTime>
#include <QString>

#include <functional>

class DataPacketWriter;

// The hand-over of an outgoing file to the workstation program: a copy of the file under
// CF1/out/yyyy/MM/dd/hhmmss/ and a one-row ".CF1" packet beside it in the CF1 folder. The workstation
// program signs and sends the file and answers with the packet's name followed by ".ok". Nothing is
// written into the store here.
//
// Two hand-overs never overwrite each other: a copy whose name is taken in its dated folder goes to the
// next free "hhmmss_N" folder, and a packet name that is taken gets another number. The packet is written
// under a hidden temporary name and renamed, so the workstation program never reads half a packet.
// Main thread (the callers are windows).
class TCF1HandOver : public IHandOver
{
public:
    struct Hooks
    {
        // The CF1 exchange folder.
        std::function<QString()> cf1Dir;
        // Asks the incoming check to run after the given delay, so the answer is picked up soon.
        std::function<void(int delayMs)> requestCheck;
        // The clock whose local time names the copy's folder and the packet; the machine's when not set.
        const TClock* clock = nullptr;
        // 0..999 for the packet's name; random when not set.
        std::function<int()> random;
    };

    TCF1HandOver();
    explicit TCF1HandOver(Hooks hooks);
    void SetHooks(Hooks hooks);
    // The incoming check plugs in its delayed start here once it runs.
    void SetCheckRequest(std::function<void(int delayMs)> request) { m_hooks.requestCheck = std::move(request); }

    // True when the file was copied and the packet written; `CF1FileName` is the packet's full path.
    // Folder and copy failures write no packet and start no check.
    [[nodiscard]] bool CreateCF1(const TCF1Document& doc, QString& ErrorText, QString& CF1FileName) override;

    // The field list the workstation program expects in every ".CF1" packet, in its order.
    static void AddPacketFields(DataPacketWriter& w);

    // The packet text for a copy at `copiedFile`, in windows-1251.
    static QByteArray PacketBytes(const TCF1Document& doc, const QString& copiedFile);

    // Delay of the check that follows a hand-over.
    static constexpr int kCheckDelayMs = 5000;

private:
    QDateTime now() const;
    Hooks m_hooks;
};
