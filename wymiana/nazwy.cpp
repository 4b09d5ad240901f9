/*
 * Finds the Polish name for an English exercise name and guesses the body-part group of a name.
 * polskaNazwa reduces the given name and the English names of the table to one key form with klucz
 * and compares the keys, so listed word variants and equipment put in front or in parentheses do
 * not matter. zgadnijRodzaj does not use that table: it searches the lower-cased name for fixed
 * phrases and then for word fragments, and the first hit decides. Nothing is kept between calls
 * beyond constant static tables.
 */
#include "wymiana/nazwy.h"

#include <cctype>
#include <vector>

namespace sztanga::wymiana {
namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which the bytes of UTF-8 letters can be. In the default C locale such bytes stay as
// they are, so only ASCII letters change.
std::string male(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Several English names may lead to one Polish name. polskaNazwa takes the first row whose key
// matches, so rows with the same key, such as "Pull Up" and "Pull-Up", must name the same
// exercise, or the later one has no effect. The table is built on the first call and lives until
// the program ends, so the returned reference stays valid.
const std::vector<std::pair<const char*, const char*>>& tablicaNazw() {
    static const std::vector<std::pair<const char*, const char*>> t = {
        {"Squat (Barbell)", "Przysiad ze sztangą"},
        {"Back Squat (Barbell)", "Przysiad ze sztangą"},
        {"Front Squat (Barbell)", "Przysiad przedni"},
        {"Front Squat", "Przysiad przedni"},
        {"Lunge (Dumbbell)", "Wykroki z hantlami"},
        {"Romanian Deadlift (Barbell)", "Rumuński martwy ciąg"},
        {"Hip Thrust (Barbell)", "Unoszenie bioder ze sztangą"},
        {"Standing Calf Raise (Dumbbell)", "Wspięcia na palce z hantlami"},
        {"Calf Raise (Dumbbell)", "Wspięcia na palce z hantlami"},
        {"Deadlift (Barbell)", "Martwy ciąg"},
        {"Deadlift", "Martwy ciąg"},
        {"Bent Over Row (Barbell)", "Wiosłowanie sztangą w opadzie tułowia"},
        {"Barbell Row", "Wiosłowanie sztangą w opadzie tułowia"},
        {"Dumbbell Row", "Wiosłowanie hantlem jednorącz"},
        {"Bent Over One Arm Row (Dumbbell)", "Wiosłowanie hantlem jednorącz"},
        {"Pull Up", "Podciąganie na drążku"},
        {"Pull-Up", "Podciąganie na drążku"},
        {"Shrug (Barbell)", "Szrugsy ze sztangą"},
        {"Good Morning (Barbell)", "Skłony ze sztangą na karku"},
        {"Bench Press (Barbell)", "Wyciskanie sztangi leżąc"},
        {"Bench Press", "Wyciskanie sztangi leżąc"},
        {"Incline Bench Press (Barbell)", "Wyciskanie sztangi na ławce skośnej"},
        {"Bench Press (Dumbbell)", "Wyciskanie hantli leżąc"},
        {"Push Up", "Pompki"},
        {"Push-Up", "Pompki"},
        {"Pullover (Dumbbell)", "Przenoszenie hantla za głowę leżąc"},
        {"Overhead Press (Barbell)", "Wyciskanie żołnierskie"},
        {"Strict Military Press (Barbell)", "Wyciskanie żołnierskie"},
        {"Military Press", "Wyciskanie żołnierskie"},
        {"Seated Overhead Press (Dumbbell)", "Wyciskanie hantli siedząc"},
        {"Shoulder Press (Dumbbell)", "Wyciskanie hantli siedząc"},
        {"Lateral Raise (Dumbbell)", "Unoszenie hantli bokiem"},
        {"Front Raise (Dumbbell)", "Unoszenie hantli w przód"},
        {"Upright Row (Barbell)", "Podciąganie sztangi wzdłuż tułowia"},
        {"Bicep Curl (Barbell)", "Uginanie ramion ze sztangą"},
        {"Curl (Barbell)", "Uginanie ramion ze sztangą"},
        {"Hammer Curl (Dumbbell)", "Uginanie ramion z hantlami chwytem młotkowym"},
        {"Skullcrusher (Barbell)", "Wyciskanie francuskie leżąc"},
        {"Lying Triceps Extension (Barbell)", "Wyciskanie francuskie leżąc"},
        {"Triceps Pushdown (Cable)", "Prostowanie ramion na wyciągu górnym"},
        {"Triceps Pushdown", "Prostowanie ramion na wyciągu górnym"},
        {"Overhead Triceps Extension (Dumbbell)", "Prostowanie ramion z hantlem zza głowy"},
        {"Triceps Extension (Dumbbell)", "Prostowanie ramion z hantlem zza głowy"},
        {"Crunch", "Brzuszki"},
        {"Plank", "Deska"},
        {"Side Plank", "Deska bokiem"},
        {"Hanging Leg Raise", "Unoszenie nóg w zwisie na drążku"},
        {"Russian Twist", "Rosyjskie skręty z obciążeniem"},
        {"Side Bend (Dumbbell)", "Skłony boczne z hantlem"},
        {"Ab Wheel", "Rolowanie kółka do ćwiczeń brzucha"},
        {"Overhead Press", "Wyciskanie żołnierskie"},
        {"Romanian Deadlift", "Rumuński martwy ciąg"},
        {"Skull Crusher (Barbell)", "Wyciskanie francuskie leżąc"},
        {"Hip Thrust", "Unoszenie bioder ze sztangą"},
        {"Lateral Raise", "Unoszenie hantli bokiem"},
        {"Hammer Curl", "Uginanie ramion z hantlami chwytem młotkowym"},
        {"Chest Press (Dumbbell)", "Wyciskanie hantli leżąc"},
    };
    return t;
}

namespace {

// A name's words as the table compares them: lower case, hyphens as
// spaces, the common variants of a word as one, and the equipment in
// parentheses or in front both at the end ("Barbell Bench Press" is "Bench
// Press (Barbell)", "Tricep Pressdown" is "Triceps Pushdown").
std::string klucz(std::string_view nazwa) {
    // Compared with whole words after lower-casing, so the left-hand entries must be lower case. A
    // replacement of two words stays one element of the list, but the joined key is the same as
    // for separate words: "Pullup" and "Pull-Up" both give "pull up".
    static const std::pair<const char*, const char*> odmiany[] = {
        {"tricep", "triceps"}, {"pressdown", "pushdown"}, {"biceps", "bicep"}, {"db", "dumbbell"},
        {"bb", "barbell"},     {"dumbbells", "dumbbell"}, {"pullup", "pull up"}, {"pushup", "push up"},
        {"situp", "sit up"},   {"chinup", "chin up"},     {"ohp", "overhead press"}, {"rdl", "romanian deadlift"},
    };
    static const char* const sprzet[] = {"barbell", "dumbbell", "cable", "machine", "kettlebell", "smith"};
    std::vector<std::string> slowa, naKoncu;
    std::string slowo;
    bool wNawiasie = false;
    // Closes the current word; an empty one, as between two spaces, is passed over.
    const auto dodaj = [&] {
        if (slowo.empty()) return;
        for (const auto& [z, na] : odmiany)
            if (slowo == z) slowo = na;
        (wNawiasie ? naKoncu : slowa).push_back(slowo);
        slowo.clear();
    };
    for (char c : male(nazwa)) {
        if (c == '(' || c == ')') {
            // The word must be stored before wNawiasie changes, so that it lands in the list of
            // the side it stood on: in "Squat (Barbell)" the ")" sends "barbell" to naKoncu.
            dodaj();
            wNawiasie = c == '(';
        } else if (c == ' ' || c == '-' || c == '_' || c == '\t') {
            dodaj();
        } else {
            slowo.push_back(c);
        }
    }
    dodaj();
    // Leading equipment moves only when the parentheses gave no word, and just one word moves: "DB
    // Bench Press" becomes "bench press dumbbell", which is also the key of "Bench Press
    // (Dumbbell)".
    if (naKoncu.empty() && slowa.size() > 1)
        for (const char* s : sprzet)
            if (slowa.front() == s) {
                naKoncu.push_back(slowa.front());
                slowa.erase(slowa.begin());
                break;
            }
    std::string out;
    for (const auto* lista : {&slowa, &naKoncu})
        for (const auto& w : *lista) out += (out.empty() ? "" : " ") + w;
    return out;
}

}  // namespace

// The keys must be equal as a whole: "Paused Bench Press" finds no row and gives nullopt, although
// "Bench Press" is in the table. The table's keys are computed anew during each search.
std::optional<std::string> polskaNazwa(std::string_view angielska) {
    const std::string szukana = klucz(angielska);
    for (const auto& [en, pl] : tablicaNazw())
        if (klucz(en) == szukana) return std::string(pl);
    return std::nullopt;
}

std::string zgadnijRodzaj(std::string_view nazwa) {
    // Fragments are searched in the lower-cased name, so they must be lower case themselves, and
    // they match inside words too: "wykrok" finds "Wykroki z hantlami". The space in "ab " keeps
    // "cable" from counting as abdominal.
    const std::string n = male(nazwa);
    // The first group with a word in the name; the order settles names with
    // words of two groups ("leg raise" is abdominal, "calf raise" legs).
    static const std::vector<std::pair<const char*, std::vector<const char*>>> grupy = {
        {"brzuch", {"crunch", "plank", "sit up", "sit-up", "ab ", "abs", "ab wheel", "twist", "leg raise", "brzu", "deska"}},
        {"ramiona", {"curl", "tricep", "bicep", "skull", "extension", "ramion", "biceps", "triceps"}},
        {"nogi", {"squat", "leg", "lunge", "calf", "hip", "glute", "przysiad", "wykrok", "nogi", "łyd"}},
        {"plecy", {"deadlift", "row", "pull", "chin", "lat ", "shrug", "back", "plecy", "martwy", "wiosł", "podciąg"}},
        {"klatka", {"bench", "chest", "fly", "push up", "push-up", "dip", "pec", "klat", "pompk"}},
        {"barki", {"shoulder", "overhead", "lateral", "raise", "military", "press", "bark", "wyciskanie"}},
    };
    // Machine and cable names whose single words point to another group
    // ("leg curl" is no arm curl, "reverse fly" no chest fly): checked first.
    static const std::vector<std::pair<const char*, const char*>> zwroty = {
        {"leg curl", "nogi"},          {"hamstring", "nogi"},      {"leg extension", "nogi"},
        {"leg press", "nogi"},         {"calf", "nogi"},           {"glute", "nogi"},
        {"abduct", "nogi"},            {"adduct", "nogi"},         {"back extension", "plecy"},
        {"reverse fly", "barki"},      {"rear delt", "barki"},     {"face pull", "barki"},
        {"upright row", "barki"},      {"shoulder press", "barki"}, {"lateral raise", "barki"},
        {"front raise", "barki"},      {"chest press", "klatka"},  {"chest fly", "klatka"},
        {"pec deck", "klatka"},        {"butterfly", "klatka"},    {"crossover", "klatka"},
        {"torso rotation", "brzuch"},  {"wrist curl", "ramiona"},  {"pushdown", "ramiona"},
    };
    // "Upright Row (Barbell)" stops here as barki, while the groups below would give plecy for its
    // "row".
    for (const auto& [zwrot, rodzaj] : zwroty)
        if (n.find(zwrot) != std::string::npos) return rodzaj;
    for (const auto& [rodzaj, slowa] : grupy)
        for (const char* s : slowa)
            if (n.find(s) != std::string::npos) return rodzaj;
    // A name with no known fragment, an empty one included, falls back to this group.
    return "nogi";
}

}  // namespace sztanga::wymiana
