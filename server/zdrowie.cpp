#include "server/zdrowie.h"

#include "db/baza.h"
#include "db/schema_fit.h"

namespace sztanga {

void zdrowie(App& app, http::Response& w, http::Request&) {
    w.contentType = "text/plain; charset=utf-8";
    db::SchemaFit fit;
    {
        db::Baza b(app.db);
        fit = db::checkSchema(b);
    }
    if (fit.fits()) {
        w.write("ok\n");
        return;
    }
    w.status = 503;
    w.headers.emplace_back("Retry-After", "5");
    w.write(fit.state == db::SchemaFit::State::unreachable ? "baza danych nie odpowiada\n"
                                                           : "schemat bazy danych nie pasuje do tej wersji\n");
}

}  // namespace sztanga
