/*
 * Builds the console text of the progress records by appending to a single string. Both overloads
 * give lista a lambda that writes one record, and the group overload calls lista again for its
 * inner results. Texts are neither quoted nor escaped, so a name with spaces cannot be told apart
 * from separate fields.
 */
#include "progress/konsola.h"

namespace sztanga {

namespace {

template <class T, class F>
void lista(std::string& out, const std::vector<T>& elementy, F&& element) {
    out += '[';
    for (std::size_t i = 0; i < elementy.size(); ++i) {
        // The space goes before every element but the first, so an empty list gives "[]" with
        // nothing inside.
        if (i) out += ' ';
        element(out, elementy[i]);
    }
    out += ']';
}

}  // namespace

std::string naKonsole(const std::vector<ww>& grupy) {
    std::string out;
    lista(out, grupy, [](std::string& o, const ww& g) {
        o += '{';
        // An exercise without workouts still prints its brackets: {[] A 1 0}.
        lista(o, g.Wyniki, [](std::string& o2, const Wyniki& x) {
            o2 += '{';
            o2 += std::to_string(x.Ciezar_rzecz);
            o2 += ' ';
            o2 += std::to_string(x.Ciezar_cel);
            o2 += ' ';
            o2 += x.Nazwa;
            o2 += ' ';
            o2 += x.Data_t;
            o2 += '}';
        });
        o += ' ';
        o += g.Nazwa;
        o += ' ';
        o += std::to_string(g.NumerCwiczenia);
        o += ' ';
        o += std::to_string(g.Ilosc_cwiczen);
        o += '}';
    });
    return out;
}

std::string naKonsole(const std::vector<Wymiary>& wymiary) {
    std::string out;
    lista(out, wymiary, [](std::string& o, const Wymiary& x) {
        o += '{';
        o += std::to_string(x.Wymiar);
        o += ' ';
        o += x.Nazwa;
        o += ' ';
        o += x.Data;
        o += '}';
    });
    return out;
}

}  // namespace sztanga
