// The decimal weights: whatever text comes, what is read writes back (with a
// comma and with a dot) as text that reads as the same value; the weight
// range holds; the rounding readers agree with the exact one where it
// accepts, and no reading overflows (UBSan).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pages/dziesietna.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sztanga;
    const std::string_view t(reinterpret_cast<const char*>(data), size);
    for (int miejsca = 0; miejsca <= 2; ++miejsca) {
        if (const auto d = czytajDziesietna(t, miejsca)) {
            check(czytajDziesietna(zPrzecinkiem(*d), miejsca) == d);
            check(czytajDziesietna(zKropka(*d), miejsca) == d);
            check(czytajZaokraglajac(t) == d);
            check(miejsca > 0 || d->calkowita());
        }
    }
    if (const auto c = czytajCiezar(t)) check(*c >= kCiezarMin && *c <= kCiezarMax && czytajDziesietna(t) == c);
    if (const auto f = zFuntow(t)) {
        check(czytajZaokraglajac(t).has_value());
        check(t[0] == '-' || f->setne >= 0);
    }
    return 0;
}
