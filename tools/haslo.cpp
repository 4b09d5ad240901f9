// haslo: reads a password on standard input (up to the end; one trailing
// newline is dropped) and prints its Argon2id hash, in the form the accounts
// table stores, on standard output.
//   printf '%s' "$PASSWORD" | haslo
#include <sodium.h>

#include <exception>
#include <iostream>
#include <iterator>
#include <string>

#include "accounts/haslo.h"

int main(int argc, char**) {
    if (argc > 1) {
        std::cerr << "usage: haslo < password  (prints the hash of the password read on stdin)\n";
        return 2;
    }
    if (sodium_init() < 0) {
        std::cerr << "haslo: libsodium could not be initialised\n";
        return 1;
    }
    std::string haslo{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    if (!haslo.empty() && haslo.back() == '\n') haslo.pop_back();
    if (haslo.empty()) {
        std::cerr << "haslo: the password is empty\n";
        return 2;
    }
    int status = 0;
    try {
        std::cout << sztanga::skrotHasla(haslo) << '\n';
    } catch (const std::exception& e) {
        std::cerr << "haslo: " << e.what() << '\n';
        status = 1;
    }
    sodium_memzero(haslo.data(), haslo.size());
    std::cout.flush();
    return std::cout ? status : 1;
}
