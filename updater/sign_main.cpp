// SPDX-License-Identifier: Apache-2.0
// novelta-sign: the publisher's side of installer signatures.
//   novelta-sign --generate KEYFILE     new secret key into KEYFILE; prints the PublicKey= line
//   novelta-sign --public KEYFILE       prints the PublicKey= line of a key file
//   novelta-sign KEYFILE INSTALLER      prints the SHA256= and Signature= lines for the version file
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "updater/signing.h"
#include "updater/utils.h"

namespace {

int Usage()
{
    std::cerr << "usage: novelta-sign --generate KEYFILE\n"
                 "       novelta-sign --public KEYFILE\n"
                 "       novelta-sign KEYFILE INSTALLER\n";
    return 2;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EUpdaterError("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The key file is created new and readable by its owner only; an existing file is never replaced.
void WriteKeyFile(const std::string& path, const std::string& key)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        throw EUpdaterError("cannot create " + path + " (it must not exist yet)");
    const std::string text = key + "\n";
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (::close(fd) != 0 || !ok)
        throw EUpdaterError("cannot write " + path);
}

} // namespace

int main(int argc, char* argv[])
{
    try {
        if (argc == 3 && std::string(argv[1]) == "--generate") {
            const std::string key = signing::GenerateSecretKey();
            WriteKeyFile(argv[2], key);
            std::cout << "PublicKey=" << signing::PublicKeyOf(key) << "\n";
            return 0;
        }
        if (argc == 3 && std::string(argv[1]) == "--public") {
            std::cout << "PublicKey=" << signing::PublicKeyOf(ReadAll(argv[2])) << "\n";
            return 0;
        }
        if (argc == 3 && argv[1][0] != '-') {
            const std::string key = ReadAll(argv[1]);
            const std::string installer = ReadAll(argv[2]);
            std::cout << "SHA256=" << signing::Sha256Hex(installer) << "\n"
                      << "Signature=" << signing::Sign(installer, key) << "\n";
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "novelta-sign: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
