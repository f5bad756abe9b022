// libFuzzer target: any bytes given to the packet reader either load or raise DataSetError, and a
// loaded table can be walked, read in every type and written back.

#include "ClientDataSet.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ClientDataSet cds;
    try {
        cds.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const DataSetError&) {
        return 0;
    }
    for (cds.First(); !cds.Eof(); cds.Next()) {
        for (int i = 0; i < cds.FieldCount(); ++i) {
            const DataField field = cds.Field(i);
            (void)field.AsString();
            (void)field.IsNull();
            try {
                (void)field.AsInteger();
            } catch (const DataSetError&) {
            }
            try {
                (void)field.AsDateTime();
            } catch (const DataSetError&) {
            }
        }
    }
    const QByteArray saved = cds.SaveToBytes(ClientDataSet::Format::Xml);
    ClientDataSet again;
    again.LoadFromBytes(saved); // what the table writes it must read back
    if (again.RecordCount() != cds.RecordCount() || again.FieldCount() != cds.FieldCount())
        __builtin_trap();
    return 0;
}
