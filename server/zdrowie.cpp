/*
 * Answers health checks from a remembered schema check, repeating it once it is a second old.
 */
#include "server/zdrowie.h"

#include "db/baza.h"

namespace sztanga {

void Zdrowie::odpowiedz(App& app, http::Response& w) {
    db::SchemaFit fit;
    {
        std::lock_guard lock(m_);
        const auto teraz = app.now();
        // A clock set back also forces a new check; otherwise the old answer would hold until the
        // clock caught up.
        if (!sprawdzono_ || teraz < *sprawdzono_ || teraz - *sprawdzono_ >= kWaznosc) {
            db::Baza b(app.db);
            stan_ = db::checkSchema(b);
            sprawdzono_ = teraz;
        }
        // Copied under the lock, so the response is written without it.
        fit = stan_;
    }
    w.contentType = "text/plain; charset=utf-8";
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
