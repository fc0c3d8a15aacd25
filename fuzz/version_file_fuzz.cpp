// SPDX-License-Identifier: Apache-2.0
// The update server's version file (an INI: Version, Comment, SHA256 and Signature of the
// installer) on untrusted bytes, read the way Novelta reads it after the download: the versions
// compared, the message to the user made, and the installer checked against the hash and the
// signature the file gives. No file makes a wrong installer pass.
// Seeds: fuzz/seeds/version_file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "updater/inifile.h"
#include "updater/signing.h"
#include "updater/updater.h"
#include "updater/utils.h"

namespace {

const std::string& PublicKey()
{
    // A key of its own: the file cannot know its secret, so no signature in it may pass.
    static const std::string key = signing::PublicKeyOf(signing::GenerateSecretKey());
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TIniFile ini(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string section;
    try {
        section = ini.FirstSection();
    } catch (const EUpdaterError&) {
        return 0; // a file without a section: Novelta says so and ends
    }
    const std::string latest = ini.ReadString(section, "Version", "");
    const std::string comments = ini.ReadString(section, "Comment", "");
    const std::string sha256 = ini.ReadString(section, "SHA256", "");
    const std::string signature = ini.ReadString(section, "Signature", "");
    try {
        (void)CompareVersions(latest, "1.0.0.9");
    } catch (const EUpdaterError&) {
        // A version that is not one: the update is not offered.
    }
    (void)UpgradeMessage(QString::fromStdString("1.0.0.9"), QString::fromStdString(latest),
                         QString::fromStdString(comments));
    const std::string_view installer = "an installer that nobody signed";
    // The hash may well match (the file can give the right one); the signature never can.
    (void)signing::SameSha256(signing::Sha256Hex(installer), sha256);
    if (signing::CheckInstaller(installer, sha256, signature, PublicKey()).empty()) {
        std::fprintf(stderr, "an installer passed with a signature made without the key\n");
        std::abort();
    }
    return 0;
}
