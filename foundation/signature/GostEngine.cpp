/*
 * Finds and initialises the OpenSSL engine on first use and answers later calls from the stored
 * result. Load() turns a null engine into the text of MissingText().
 */
#include "GostEngine.h"

#include <openssl/engine.h>
#include <openssl/err.h>

using namespace Qt::StringLiterals;

namespace {

ENGINE* engine()
{
    // The static is initialised once, even with several threads calling, and a failure is kept
    // too: an engine installed later is found only after a restart.
    static ENGINE* loaded = []() -> ENGINE* {
        ENGINE_load_builtin_engines();
        ENGINE* e = ENGINE_by_id("gost");
        if (!e) {
            ERR_clear_error();
            return nullptr;
        }
        if (!ENGINE_init(e)) {
            ENGINE_free(e);
            ERR_clear_error();
            return nullptr;
        }
        ENGINE_register_pkey_meths(e);
        ENGINE_register_pkey_asn1_meths(e);
        ENGINE_register_digests(e);
        return e;
    }();
    return loaded;
}

} // namespace

namespace GostEngine {

QString MissingText()
{
    return u"Не загружен модуль ГОСТ для OpenSSL (engine \"gost\", пакет libengine-gost-openssl): "
           u"подписи ГОСТ Р 34.10-2012 проверить нельзя"_s;
}

bool Load(QString& error)
{
    if (engine())
        return true;
    error = MissingText();
    return false;
}

} // namespace GostEngine
